// The page manager: adopts a project, picks the start page, shows and rebuilds pages, and rebuilds
// while uploaded assets are still arriving.
#pragma once

#include <memory>
#include <string>

struct ZvPanelEnv;
struct ZvProject;
class ZvFling;
class ZvPopups;
class ZvScrollBoxes;
class ZvTabBars;

class ZvPages {
 public:
  static constexpr double kAssetRecountSeconds = 0.6;
  static constexpr int kAssetRecountChecks = 100;
  static constexpr const char* kAssetRoutineKey = "ZvMissingAssets";

  ZvPages(ZvPanelEnv& env, ZvPopups& popups, ZvTabBars& tabs, ZvScrollBoxes& boxes, ZvFling& fling)
      : _env(env), _popups(popups), _tabs(tabs), _boxes(boxes), _fling(fling) {}
  // Stops the missing-asset routine, which calls back into this object.
  ~ZvPages();
  ZvPages(const ZvPages&) = delete;
  ZvPages& operator=(const ZvPages&) = delete;

  // A project read successfully; jumpPageId may be empty.
  void OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& jumpPageId);
  // Shows a page (an overlay page opens as a popup over the page on screen).
  void ShowPage(const std::string& pageId, bool push = false);
  void RebuildPage();
  // Starts the missing-asset routine for the project shown, replacing the one of an earlier project.
  void RefreshAssetsSoon();
  int MissingAssetCount() const;

  // The start page for a project and a jump page id: an overlay start page gives way to its parent.
  static std::string StartPageOf(const ZvProject& project, const std::string& jumpPageId);

 private:
  ZvPanelEnv& _env;
  ZvPopups& _popups;
  ZvTabBars& _tabs;
  ZvScrollBoxes& _boxes;
  ZvFling& _fling;
};
