// The panel object: creation, start, the per-frame order and shut-down.
#include "panel/ZvClient.h"

#include "host/ZvDeviceBridge.h"
#include "host/ZvHost.h"
#include "host/ZvProto.h"
#include "host/ZvSoundPlayer.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "panel/ZvEmptyState.h"
#include "panel/ZvFling.h"
#include "panel/ZvPages.h"
#include "panel/ZvPanelContext.h"
#include "panel/ZvPanelEnv.h"
#include "panel/ZvPopups.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/ZvTabBars.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvEffects.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvToast.h"
#include "panel/kit/ZvWidgetFactory.h"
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
  _canvas.onBack = [this] { NoteBackKey(); };
  _host = std::make_unique<ZvHost>(pool);
  _host->hostName = platform::Device().deviceName + " Pad端";
  _host->SetDeviceSeam(MakeDeviceBridge(*_host));
  _host->SetSoundSeam(std::make_shared<ZvSoundPlayer>());
  WirePages();
  WireHostCallbacks();
}

ZvClient::~ZvClient() {
  // Echo streams stop here once they exist; then the host saves its settings and closes.
  _host->Stop();
  // Destroying the host waits for worker items still inside an action; they may ask the panel
  // (the slider maxima, for example), so the host goes before the panel's own parts.
  _host.reset();
  // The page tree outlives the panel on the canvas; its handlers call into the panel.
  if (_pageRoot) _pageRoot->Destroy();
}

void ZvClient::WireHostCallbacks() {
  ZvHost& h = *_host;
  h.onApplyProject = [this](std::shared_ptr<const ZvProject> p, const std::string& pageId) {
    OnApplyProject(std::move(p), pageId);
  };
  h.onGotoPage = [this](const std::string& pageId) { _pages->ShowPage(pageId); };
  h.onOpenPopup = [this](const std::string& pageId) { _popups->OpenPopup(pageId); };
  h.onClosePopup = [this] { _popups->ClosePopup(); };
  h.onApplyState = [this](const std::string& id, bool on, const std::string& text, const std::string& fill,
                          const std::string& image) { _widgets->Display().ApplyState(id, on, text, fill, image); };
  h.onApplyRead = [this](const std::string& id, const std::string& text, const std::string& textColor, bool hasValue,
                         float value, bool hasSpan, float span) {
    _widgets->Display().ApplyRead(id, text, textColor, hasValue, value, hasSpan, span);
  };
  h.onStatus = [this](const std::string& text) { statusText = text; };
  h.onToast = [this](const std::string& text) { Toast(text, 3); };
  h.onMediaList = [](const std::string&) {};
  h.onMediaQuery = [](const std::string&, bool) {};
  h.onEchoChanged = [](const std::string&) {};
  // Asked on the thread that runs a "send"; the slider maxima have their own lock.
  h.onGetMaxValue = [this](const std::string& id, float designMax) { return _widgets->MaxValueOf(id, designMax); };
  h.onSetWidget = [this](const std::string& id, int vis, int en) { _widgets->Skin().ApplySetWidget(id, vis, en); };
  h.onSetTab = [this](const std::string& barId, const std::string& tabId) { _tabs->ApplySetWidgetTab(barId, tabId); };
  h.onVxWin = [](const std::string&) { return 0; };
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
  if (_backPressed && HasPopup()) _host->UiBack();
  _backPressed = false;
  PumpThumbs();
  UpdateEmptyState();
  ApplyCanvasScale();
  _boxes->TickScrollFling(frameSeconds);
  UpdateButtonFade();
  ApplyFx();
  _diag.PerfTick(frameSeconds, now, ZvEchoFrameStats{});
  if (now - _echoVisT > kEchoSyncSeconds) {
    _echoVisT = now;
    SyncEchoViews();
  }
}

// The media grids' thumbnail downloads arrive with the media subsystem.
void ZvClient::PumpThumbs() {}

// Echo views keep their streams in step with their visibility once the echo subsystem exists.
void ZvClient::SyncEchoViews() {}

void ZvClient::Toast(const std::string& text, float seconds) {
  if (!_toast) _toast = std::make_unique<ZvToast>(_canvas.Root());
  _toast->Toast(text, seconds);
}

bool ZvClient::HasPopup() const { return _popups->HasPopup(); }

void ZvClient::UpdateEmptyState() {
  const bool noProject = !_proj;
  if (noProject && !_empty) _empty = std::make_unique<ZvEmptyState>(*_canvas.Root(), kEmptyTitle, kEmptyWait);
  if (!_empty) return;
  _empty->SetShown(noProject);
  if (_empty->Shown()) _empty->SetHostLine(statusText);
}

void ZvClient::OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& pageId) {
  _pages->OnApplyProject(std::move(project), pageId);
}

void ZvClient::UpdateButtonFade() { _widgets->Effects().UpdateButtonFade(); }
void ZvClient::ApplyFx() { _widgets->Effects().ApplyFx(); }
