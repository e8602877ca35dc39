// The panel object: owns the run host, wires its callbacks, runs the per-frame order and keeps
// the canvas laid out over the screen.
#pragma once

#include <memory>
#include <string>

#include "panel/ZvPerfDiag.h"

namespace platform {
class Scheduler;
class Sprite;
class UiCanvas;
class UiObject;
class UiRawImage;
}  // namespace platform

class ZvEmptyState;
class ZvToast;
class ZvFling;
class ZvHost;
class ZvPages;
class ZvPopups;
class ZvScrollBoxes;
class ZvTabBars;
struct ZvPanelContext;
struct ZvPanelEnv;
class ZvWidgetFactory;
struct ZvPage;
struct ZvProject;

class ZvClient {
 public:
  static constexpr const char* kEmptyTitle = "Zelvane中控系统";
  static constexpr const char* kEmptyWait = "等待上传项目....";

  // Creation: font diagnostics, clear colour, the host named after the device, its callbacks.
  ZvClient(platform::UiCanvas& canvas, platform::Scheduler& pool);
  // Stop, then the host and the page tree go.
  ~ZvClient();
  ZvClient(const ZvClient&) = delete;
  ZvClient& operator=(const ZvClient&) = delete;

  // Before the first frame: pool minimum, host start (a stored project is applied inside it).
  void BeforeFirstFrame();
  // Once per frame on the UI thread, before the canvas runs its routines and paints.
  void Frame();
  // Shut-down: stops the echo streams, then the host (once; later calls do nothing).
  void Stop();
  // The back key went down; handled by the next frame.
  void NoteBackKey() { _backPressed = true; }

  ZvHost& Host() { return *_host; }
  platform::UiCanvas& Canvas() { return _canvas; }
  std::shared_ptr<const ZvProject> Project() const { return _proj; }
  const std::string& CurrentPageId() const { return _curPageId; }

  // The host status line shown on the empty state.
  std::string statusText = "启动中";
  // Design size: the last positive project size; 0 until a project sets it.
  int designW = 0;
  int designH = 0;
  // The design size in force: designW x designH, 1920 x 1200 where not set.
  int DesignW() const { return designW > 0 ? designW : 1920; }
  int DesignH() const { return designH > 0 ? designH : 1200; }

  // Re-layout after a screen-size change or a new project.
  void ApplyCanvasScale();
  void ApplyPageScale();
  void ApplyScreenBackground(const ZvPage* page);
  // Makes the next frame lay the canvas out again.
  void InvalidateScreenSize() { _lastSw = _lastSh = -1; }

  // Callback targets of the host.
  void OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& pageId);

  ZvPerfDiag& Diag() { return _diag; }
  // A short message at the bottom centre for `seconds`.
  void Toast(const std::string& text, float seconds);
  bool HasPopup() const;

  // Pages and popups, tab bars, scroll boxes and their kinetic scrolling.
  ZvPages& Pages() { return *_pages; }
  ZvPopups& Popups() { return *_popups; }
  ZvTabBars& Tabs() { return *_tabs; }
  ZvScrollBoxes& Boxes() { return *_boxes; }
  ZvWidgetFactory& Widgets() { return *_widgets; }

 private:
  void WireHostCallbacks();
  void WirePages();
  void UpdateEmptyState();
  void PumpThumbs();
  void UpdateButtonFade();
  void ApplyFx();
  void SyncEchoViews();
  std::shared_ptr<platform::Sprite> PageBackgroundSprite(const ZvPage* page) const;

  platform::UiCanvas& _canvas;
  std::unique_ptr<ZvHost> _host;
  std::unique_ptr<ZvEmptyState> _empty;
  std::unique_ptr<ZvToast> _toast;
  ZvPerfDiag _diag;
  std::shared_ptr<const ZvProject> _proj;
  std::string _curPageId;
  platform::UiObject* _pageRoot = nullptr;  // owned by the canvas tree; reset on every rebuild
  platform::UiRawImage* _bgFill = nullptr;  // "ZvBgFill", made once and kept
  int _lastSw = -1;
  int _lastSh = -1;
  double _echoVisT = 0;
  double _lastFrameTime = -1;
  bool _backPressed = false;
  bool _stopped = false;
  std::unique_ptr<ZvPanelEnv> _env;
  std::unique_ptr<ZvFling> _fling;
  std::unique_ptr<ZvTabBars> _tabs;
  std::unique_ptr<ZvScrollBoxes> _boxes;
  std::unique_ptr<ZvPopups> _popups;
  std::unique_ptr<ZvPages> _pages;
  std::unique_ptr<ZvPanelContext> _widgetCtx;
  std::unique_ptr<ZvWidgetFactory> _widgets;
};
