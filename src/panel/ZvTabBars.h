// Tab bars: segments, labels, underline, dividers, drag scrolling and switching of the active tab.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/ZvPage.h"
#include "panel/kit/ZvHandle.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiCanvas;
class UiImage;
class UiObject;
class UiText;
}  // namespace platform
class WidgetUI;
class ZvEchoViews;
class ZvFling;
class ZvPanelHost;
struct ZvPanelState;
class ZvScrollBoxes;
class ZvWidgetFactory;

class ZvTabBars {
 public:
  static constexpr double kTapAfterDrag = 0.25;  // a tap this soon after a drag step is no tap
  static constexpr float kVisibleMargin = 4;

  // One segment of a bar.
  struct TabSegUI {
    platform::UiRef<platform::UiImage> bg;  // background, also the button's target graphic
    platform::UiRef<platform::UiText> txt;
    platform::UiRef<platform::UiImage> ul;  // underline
    platform::UiRef<platform::UiObject> rt;
  };

  ZvTabBars(platform::UiCanvas& canvas, const ZvPanelState& state, ZvPanelHost& host, ZvWidgetFactory& widgets,
            ZvEchoViews& echo, ZvFling& fling)
      : _canvas(canvas), _state(state), _host(host), _widgets(widgets), _echo(echo), _fling(fling) {}
  // The tab boxes a bar drives are reset through this on a switch.
  void SetBoxes(ZvScrollBoxes& boxes) { _boxes = &boxes; }

  // The widget builder's "tabs" type: the bar, or only the label when it owns no tab here.
  void BuildTabsWidget(WidgetUI& rec);
  // Builds the bar on its object (the widget builder calls this for type "tabs"). False when the
  // bar owns no tab on the current page: then it is a plain widget and gets only its label.
  // keep, when given, is the record's own hold on the definition.
  bool BuildTabs(const ZvWidget& bar, platform::UiObject* go, std::shared_ptr<const ZvWidget> keep = {});
  // Bar id -> active tab id for the page; one map refilled on each call.
  const ZvTabChoice& BuildTabActives(const ZvPage* page);
  void ApplyTabVisibility(const ZvPage* page);
  void RefreshTabBar(const ZvPage* page);
  void RelayoutTabSegs(const ZvWidget& bar);
  void RefreshTabScrollLine(const ZvWidget& bar);
  void OnTabClicked(const std::string& barId, int index);
  void SwitchTabCore(const ZvPage* page, const std::string& barId, int index);
  // The host's set-tab; each outcome goes to the run log.
  void ApplySetWidgetTab(const std::string& barId, const std::string& tabId);
  // Design pixels per canvas pixel along the bar's axis.
  float PageScaleK(bool vertical) const;

  // A page rebuild: the segment lists, lines and bar records go with the old objects.
  void OnRebuild();
  // One fling frame of a bar; false stops it.
  bool StepFling(const std::string& barId, float& vel, double dt);

  int CurTab(const std::string& barId) const;
  float TabOff(const std::string& barId) const;
  const std::vector<TabSegUI>* SegsOf(const std::string& barId) const;

 private:
  struct Bar {
    std::shared_ptr<const ZvWidget> def;
    platform::UiRef<platform::UiObject> go;
  };
  static float AxisOf(const ZvWidget& bar);
  ZvPage::TabLayout LayoutOf(const ZvWidget& bar) const;
  void AddTabDivider(platform::UiObject* seg, const ZvWidget& bar, float shift, platform::Color color);
  void BuildTabScrollLine(const ZvWidget& bar, platform::UiObject* go);
  void EnsureTabScrollDrag(const ZvWidget& bar, platform::UiObject* go, int n);
  void BindTabScroll(platform::UiObject* o, const std::string& barId);
  void OnTabDrag(const std::string& barId, platform::Vec2 delta);
  void RefreshOneTabBar(const ZvPage& page, const ZvWidget& bar, const std::vector<TabSegUI>& segs,
                        const std::vector<int>& list, const std::string& activeTabId);

  platform::UiCanvas& _canvas;
  const ZvPanelState& _state;
  ZvPanelHost& _host;
  ZvWidgetFactory& _widgets;
  ZvEchoViews& _echo;
  ZvFling& _fling;
  ZvScrollBoxes* _boxes = nullptr;
  std::map<std::string, int> _curTabBar;  // the app's life
  ZvTabChoice _tabAct;
  std::map<std::string, std::vector<TabSegUI>> _tabSegsOf;
  std::map<std::string, platform::UiRef<platform::UiImage>> _tabLineOf;
  std::map<std::string, float> _tabOff;  // the app's life
  std::map<std::string, Bar> _bars;
  ZvSelf<ZvTabBars> _self{this};
};
