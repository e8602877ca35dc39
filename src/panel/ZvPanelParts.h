// The panel's parts under the shell, made and wired in one place for the panel object and the
// tests alike: the widget builder, tab bars, scroll boxes, their kinetic scrolling, the canvas
// layout and the pages with their popups.
#pragma once

#include "panel/ZvCanvasLayout.h"
#include "panel/ZvFling.h"
#include "panel/ZvPages.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/ZvTabBars.h"
#include "panel/kit/ZvWidgetFactory.h"

namespace platform {
class UiCanvas;
}
class ZvEchoViews;
class ZvMediaViews;
class ZvPanelHost;
struct ZvPanelState;
class ZvPerfDiag;

class ZvPanelParts {
 public:
  // Every argument outlives the parts.
  ZvPanelParts(platform::UiCanvas& canvas, ZvPanelState& state, ZvPanelHost& host, ZvEchoViews& echo,
               ZvMediaViews& media, ZvPerfDiag& diag);
  ZvPanelParts(const ZvPanelParts&) = delete;
  ZvPanelParts& operator=(const ZvPanelParts&) = delete;

  ZvWidgetFactory& Widgets() { return _widgets; }
  ZvFling& Fling() { return _fling; }
  ZvTabBars& Tabs() { return _tabs; }
  ZvScrollBoxes& Boxes() { return _boxes; }
  ZvCanvasLayout& Layout() { return _layout; }
  ZvPages& Pages() { return _pages; }
  ZvPopups& Popups() { return _pages.Popups(); }

 private:
  ZvWidgetFactory _widgets;
  ZvFling _fling;
  ZvTabBars _tabs;
  ZvScrollBoxes _boxes;
  ZvCanvasLayout _layout;
  ZvPages _pages;
};
