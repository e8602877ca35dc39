// Popup layers over the page on screen: up to three overlay pages, each with its dims and blocker.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panel/kit/ZvHandle.h"
#include "platform/gfx/Color.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
}
struct ZvPage;
class ZvEchoViews;
class ZvPages;
class ZvPanelHost;
struct ZvPanelState;
class ZvWidgetFactory;

// An integer rectangle in design pixels, origin top left, y down.
struct ZvIRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ZvIRect&) const = default;
};

class ZvPopups {
 public:
  static constexpr int kMaxPopups = 3;

  struct PopupLayer {
    std::string pageId;
    platform::UiRef<platform::UiObject> root;  // "Popup_" + page id
    std::vector<std::string> ids;              // widgets built for this layer, in build order
  };

  // pages: the owner, whose page root holds the layers.
  ZvPopups(const ZvPages& pages, const ZvPanelState& state, ZvPanelHost& host, ZvWidgetFactory& widgets,
           ZvEchoViews& echo)
      : _pages(pages), _state(state), _host(host), _widgets(widgets), _echo(echo) {}

  // Opens an overlay page as the top layer and runs its enter actions; ignores pages that do not
  // exist, are not overlays or are open already; a fourth layer is refused with a warning.
  void OpenPopup(const std::string& pageId);
  void BuildPopupLayer(const ZvPage& pg);
  // A dim rectangle (x, y, w, h in design pixels) under parent; nothing for an empty size. With
  // takesHits and a page that closes on dim, a press on it closes that page while it is on top.
  void MakeDim(platform::UiObject* parent, int x, int y, int w, int h, platform::Color color, bool takesHits,
               const ZvPage* page);
  // Closes the top layer: full screen of one of its echo views ends, its widgets leave the table,
  // the echo pool is swept, its objects go; the run host hears of it.
  void ClosePopup();
  void ClearPopups();
  // The page root and every layer with it are gone (a rebuild): the layers are forgotten without
  // closing them one by one; the run host hears of each.
  void ForgetAll();

  bool HasPopup() const { return !_popups.empty(); }
  bool IsPopupOpen(const std::string& pageId) const;
  const std::vector<PopupLayer>& Layers() const { return _popups; }

  // The overlay page's rectangle in the design size.
  static ZvIRect PopupRect(const ZvPage& pg, int dw, int dh);
  // The part of P that shows a background: a "contain" picture of tw x th texels keeps its aspect;
  // any other picture, or a visible colour, shows on the whole of P; else none.
  static std::optional<ZvIRect> ShownRect(const ZvIRect& p, bool picture, int tw, int th, bool contain,
                                          bool colourShows);
  // The dims over the dim area d around the shown rectangle v of popup p, in making order.
  static std::vector<ZvIRect> DimRects(const ZvIRect& d, const std::optional<ZvIRect>& v, const ZvIRect& p);

 private:
  const ZvPages& _pages;
  const ZvPanelState& _state;
  ZvPanelHost& _host;
  ZvWidgetFactory& _widgets;
  ZvEchoViews& _echo;
  std::vector<PopupLayer> _popups;  // bottom first
  ZvSelf<ZvPopups> _self{this};
};
