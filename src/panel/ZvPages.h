// The page manager: adopts a project, picks the start page, shows and rebuilds pages, owns the
// page root and the popup layers over it, and rebuilds while uploaded assets are still arriving.
#pragma once

#include <memory>
#include <string>

#include "panel/ZvPopups.h"
#include "panel/kit/ZvHandle.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiCanvas;
class UiObject;
}  // namespace platform
struct ZvProject;
class ZvCanvasLayout;
class ZvEchoViews;
class ZvFling;
class ZvMediaViews;
class ZvPanelHost;
struct ZvPanelState;
class ZvScrollBoxes;
class ZvTabBars;
class ZvWidgetFactory;

class ZvPages {
 public:
  static constexpr double kAssetRecountSeconds = 0.6;
  static constexpr int kAssetRecountChecks = 100;
  static constexpr const char* kAssetRoutineKey = "ZvMissingAssets";

  ZvPages(platform::UiCanvas& canvas, ZvPanelState& state, ZvPanelHost& host, ZvWidgetFactory& widgets,
          ZvCanvasLayout& layout, ZvTabBars& tabs, ZvScrollBoxes& boxes, ZvFling& fling, ZvEchoViews& echo,
          ZvMediaViews& media);
  // Stops the missing-asset routine and destroys the page tree.
  ~ZvPages();
  ZvPages(const ZvPages&) = delete;
  ZvPages& operator=(const ZvPages&) = delete;

  // A project read successfully; jumpPageId may be empty. The one way a project reaches the panel.
  void OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& jumpPageId);
  // Shows a page (an overlay page opens as a popup over the page on screen).
  void ShowPage(const std::string& pageId, bool push = false);
  void RebuildPage();
  // Starts the missing-asset routine for the project shown, replacing the one of an earlier project.
  void RefreshAssetsSoon();
  int MissingAssetCount() const;

  // The root of the page on screen ("Page_" + id), none before the first page.
  platform::UiObject* PageRoot() const { return _pageRoot.Get(); }
  ZvPopups& Popups() { return _popups; }
  const ZvPopups& Popups() const { return _popups; }

  // The start page for a project and a jump page id: an overlay start page gives way to its parent.
  static std::string StartPageOf(const ZvProject& project, const std::string& jumpPageId);

 private:
  platform::UiCanvas& _canvas;
  ZvPanelState& _state;
  ZvPanelHost& _host;
  ZvWidgetFactory& _widgets;
  ZvCanvasLayout& _layout;
  ZvTabBars& _tabs;
  ZvScrollBoxes& _boxes;
  ZvFling& _fling;
  ZvEchoViews& _echo;
  ZvMediaViews& _media;
  platform::UiRef<platform::UiObject> _pageRoot;  // replaced by every rebuild
  ZvPopups _popups;
  ZvSelf<ZvPages> _self{this};
};
