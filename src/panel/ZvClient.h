// The panel object: owns the run host, the panel state and parts and the later-subsystem seams,
// wires the host's callbacks, runs the per-frame order and keeps the canvas laid out.
#pragma once

#include <memory>
#include <string>

#include "panel/ZvPerfDiag.h"
#include "panel/kit/ZvHandle.h"
#include "panel/kit/ZvPanelState.h"

namespace platform {
class Scheduler;
class UiCanvas;
}  // namespace platform

class ZvEchoPanel;
class ZvEchoShellAdapter;
class ZvEchoViews;
class ZvEmptyState;
class ZvHost;
class ZvMediaViews;
class ZvPanelHostAdapter;
class ZvPanelParts;
class ZvPages;
class ZvPopups;
class ZvScrollBoxes;
class ZvTabBars;
class ZvThumbs;
class ZvToast;
class ZvWidgetFactory;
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
  // The project, the page on screen and the design size.
  const ZvPanelState& State() const { return _state; }

  // The host status line shown on the empty state.
  std::string statusText = "启动中";

  // Callback target of the host.
  void OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& pageId);

  ZvPerfDiag& Diag() { return _diag; }
  // A short message at the bottom centre for `seconds`.
  void Toast(const std::string& text, float seconds);
  bool HasPopup() const;

  // Pages and popups, tab bars, scroll boxes and the widget builder.
  ZvPages& Pages();
  ZvPopups& Popups();
  ZvTabBars& Tabs();
  ZvScrollBoxes& Boxes();
  ZvWidgetFactory& Widgets();
  // The echo and media views.
  ZvEchoViews& EchoViews() { return *_echo; }
  ZvEchoPanel& Echo() { return *_echoPanel; }
  ZvMediaViews& MediaViews() { return *_media; }

 private:
  void WireHostCallbacks();
  void UpdateEmptyState();

  platform::UiCanvas& _canvas;
  ZvPerfDiag _diag;
  ZvPanelState _state;
  std::unique_ptr<ZvHost> _host;
  std::unique_ptr<ZvPanelHostAdapter> _hostCalls;
  std::unique_ptr<ZvEchoShellAdapter> _echoShell;
  std::unique_ptr<ZvEchoViews> _echo;
  ZvEchoPanel* _echoPanel = nullptr;  // the object _echo holds
  std::unique_ptr<ZvMediaViews> _media;
  // The thumbnail pipeline of the library cards and media grids; pumped by the media views.
  std::shared_ptr<ZvThumbs> _thumbs;
  std::unique_ptr<ZvPanelParts> _parts;
  std::unique_ptr<ZvEmptyState> _empty;
  std::unique_ptr<ZvToast> _toast;
  double _echoVisT = 0;
  double _lastFrameTime = -1;
  bool _backPressed = false;
  bool _stopped = false;
  ZvSelf<ZvClient> _self{this};
};
