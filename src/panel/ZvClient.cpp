// The panel object: creation, start, the per-frame order and shut-down.
#include "panel/ZvClient.h"

#include "echo/view/ZvEchoPanel.h"
#include "host/ZvDeviceBridge.h"
#include "host/ZvHost.h"
#include "host/ZvMediaBridge.h"
#include "host/ZvProto.h"
#include "host/ZvSoundPlayer.h"
#include "media/view/ZvThumbs.h"
#include "media/view/ZvVxPanels.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "panel/ZvEchoShellAdapter.h"
#include "panel/ZvEmptyState.h"
#include "panel/ZvPanelHostAdapter.h"
#include "panel/ZvPanelParts.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvEchoViews.h"
#include "panel/kit/ZvEffects.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvToast.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"

namespace {
constexpr double kEchoSyncSeconds = 0.3;
}

ZvClient::ZvClient(platform::UiCanvas& canvas, platform::Scheduler& pool)
    : _canvas(canvas), _diag(platform::Device().persistentDataPath) {
  ZvFont::StartupDiagnostics(platform::Device().persistentDataPath);
  _canvas.Root()->SetName("ZvCanvas");
  _canvas.SetScaleFactor(1);
  _canvas.SetClearColor(ZvColor::FallbackPage);
  _canvas.onBack = [self = _self.Handle()] {
    if (ZvClient* c = self.Get()) c->NoteBackKey();
  };
  _host = std::make_unique<ZvHost>(pool);
  _host->hostName = platform::Device().deviceName + " Pad端";
  _host->SetDevices(MakeDeviceControl(*_host));
  _host->SetSoundSeam(std::make_shared<ZvSoundPlayer>());
  _host->SetMediaSeam(MakeMediaBridge(*_host));
  _hostCalls = std::make_unique<ZvPanelHostAdapter>(*_host);
  _echoShell = std::make_unique<ZvEchoShellAdapter>(*this);
  auto echo = std::make_unique<ZvEchoPanel>(_canvas, _state, *_echoShell);
  _echoPanel = echo.get();
  _echo = std::move(echo);
  auto players = std::make_unique<ZvVxPanels>(_canvas, _state, pool);
  ZvVxPanels& vx = *players;
  _media = std::move(players);
  _parts = std::make_unique<ZvPanelParts>(_canvas, _state, *_hostCalls, *_echo, *_media, _diag);
  vx.RegisterBuilders(_parts->Widgets());
  _echoPanel->RegisterBuilders(_parts->Widgets());
  _thumbs = std::make_shared<ZvThumbs>(pool);
  vx.SetThumbs(_thumbs);
  vx.SetThumbMarks(_thumbs);
  WireHostCallbacks();
}

void ZvClient::Stop() {
  if (_stopped) return;
  _stopped = true;
  _echo->StopStreams();
  // Then the host saves its settings and closes.
  _host->Stop();
}

ZvClient::~ZvClient() {
  Stop();
  // Destroying the host waits for worker items still inside an action; they may ask the panel
  // (the slider maxima, for example), so the host goes before the panel's own parts.
  _host.reset();
  // The parts next, while the seams and the host calls they hold still exist; the page tree goes
  // with the pages.
  _parts.reset();
}

ZvPages& ZvClient::Pages() { return _parts->Pages(); }
ZvPopups& ZvClient::Popups() { return _parts->Popups(); }
ZvTabBars& ZvClient::Tabs() { return _parts->Tabs(); }
ZvScrollBoxes& ZvClient::Boxes() { return _parts->Boxes(); }
ZvWidgetFactory& ZvClient::Widgets() { return _parts->Widgets(); }

void ZvClient::WireHostCallbacks() {
  ZvHost& h = *_host;
  h.onApplyProject = [this](std::shared_ptr<const ZvProject> p, const std::string& pageId) {
    OnApplyProject(std::move(p), pageId);
  };
  h.onGotoPage = [this](const std::string& pageId) { Pages().ShowPage(pageId); };
  h.onOpenPopup = [this](const std::string& pageId) { Popups().OpenPopup(pageId); };
  h.onClosePopup = [this] { Popups().ClosePopup(); };
  h.onApplyState = [this](const std::string& id, bool on, const std::string& text, const std::string& fill,
                          const std::string& image) { Widgets().Display().ApplyState(id, on, text, fill, image); };
  h.onApplyRead = [this](const std::string& id, const std::string& text, const std::string& textColor, bool hasValue,
                         float value, bool hasSpan, float span) {
    Widgets().Display().ApplyRead(id, text, textColor, hasValue, value, hasSpan, span);
  };
  h.onStatus = [this](const std::string& text) { statusText = text; };
  h.onToast = [this](const std::string& text) { Toast(text, 3); };
  h.onMediaList = [this](const std::string& gid) { _media->OnMediaList(gid); };
  h.onMediaQuery = [this](const std::string& tid, bool manual) { _media->OnMediaQuery(tid, manual); };
  h.onEchoChanged = [this](const std::string& id) { _echoPanel->OnEchoChanged(id); };
  // Asked on the thread that runs a "send"; the slider maxima have their own lock.
  h.onGetMaxValue = [this](const std::string& id, float designMax) { return Widgets().MaxValueOf(id, designMax); };
  h.onSetWidget = [this](const std::string& id, int vis, int en) { Widgets().Skin().ApplySetWidget(id, vis, en); };
  h.onSetTab = [this](const std::string& barId, const std::string& tabId) { Tabs().ApplySetWidgetTab(barId, tabId); };
  // Asked on the thread that runs a media action; the live states' windows are under the panel lock.
  h.onVxWin = [this](const std::string& id) { return _media->WinOf(id); };
}

void ZvClient::BeforeFirstFrame() {
  platform::SharedPool().SetMinThreads(16, 16);
  statusText = "正在启动运行宿主…";
  _host->Start();
  ZvLog::I("Pad 端启动：内置运行宿主，监听 {0}，工程目录 {1}", ZvProto::PortControl, _host->dataDir);
}

void ZvClient::Frame() {
  const double now = platform::GetClock().FrameTime();
  const double frameSeconds = _lastFrameTime < 0 ? 0 : now - _lastFrameTime;
  _lastFrameTime = now;

  _host->Tick();
  _echo->FrameStep();
  if (_backPressed && HasPopup()) _host->UiBack();
  _backPressed = false;
  _media->PumpThumbs();
  UpdateEmptyState();
  _parts->Layout().ApplyCanvasScale(Pages().PageRoot());
  Boxes().TickScrollFling(frameSeconds);
  Widgets().Effects().UpdateButtonFade();
  Widgets().Effects().ApplyFx();
  _diag.PerfTick(frameSeconds, now, *_echo);
  if (now - _echoVisT > kEchoSyncSeconds) {
    _echoVisT = now;
    _echo->SyncEchoViews();
  }
}

void ZvClient::Toast(const std::string& text, float seconds) {
  if (!_toast) _toast = std::make_unique<ZvToast>(_canvas.Root());
  _toast->Toast(text, seconds);
}

bool ZvClient::HasPopup() const { return _parts->Popups().HasPopup(); }

void ZvClient::UpdateEmptyState() {
  const bool noProject = !_state.project;
  if (noProject && !_empty) _empty = std::make_unique<ZvEmptyState>(*_canvas.Root(), kEmptyTitle, kEmptyWait);
  if (!_empty) return;
  _empty->SetShown(noProject);
  if (_empty->Shown()) _empty->SetHostLine(statusText);
}

void ZvClient::OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& pageId) {
  Pages().OnApplyProject(std::move(project), pageId);
}
