// The panel object: creation, start, the per-frame order and shut-down.
#include "panel/ZvClient.h"

#include "host/ZvDeviceBridge.h"
#include "host/ZvHost.h"
#include "host/ZvProto.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "panel/ZvColor.h"
#include "panel/ZvEmptyState.h"
#include "panel/ZvFont.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiCanvas.h"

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
  WireHostCallbacks();
}

ZvClient::~ZvClient() {
  // Echo streams stop here once they exist; then the host saves its settings and closes.
  _host->Stop();
}

void ZvClient::WireHostCallbacks() {
  ZvHost& h = *_host;
  h.onApplyProject = [this](std::shared_ptr<const ZvProject> p, const std::string& pageId) {
    OnApplyProject(std::move(p), pageId);
  };
  h.onGotoPage = [](const std::string&) {};
  h.onOpenPopup = [](const std::string&) {};
  h.onClosePopup = [] {};
  h.onApplyState = [](const std::string&, bool, const std::string&, const std::string&, const std::string&) {};
  h.onApplyRead = [](const std::string&, const std::string&, const std::string&, bool, float, bool, float) {};
  h.onStatus = [this](const std::string& text) { statusText = text; };
  h.onToast = [](const std::string&) {};
  h.onMediaList = [](const std::string&) {};
  h.onMediaQuery = [](const std::string&, bool) {};
  h.onEchoChanged = [](const std::string&) {};
  h.onGetMaxValue = [](const std::string&, float designMax) { return designMax; };
  h.onSetWidget = [](const std::string&, int, int) {};
  h.onSetTab = [](const std::string&, const std::string&) {};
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
  UpdateEmptyState();
  ApplyCanvasScale();
  _diag.PerfTick(frameSeconds, now, ZvEchoFrameStats{});
  if (now - _echoVisT > kEchoSyncSeconds) _echoVisT = now;
}

bool ZvClient::HasPopup() const { return false; }

void ZvClient::UpdateEmptyState() {
  const bool noProject = !_proj;
  if (noProject && !_empty) _empty = std::make_unique<ZvEmptyState>(*_canvas.Root(), kEmptyTitle, kEmptyWait);
  if (!_empty) return;
  _empty->SetShown(noProject);
  if (_empty->Shown()) _empty->SetHostLine(statusText);
}

void ZvClient::OnApplyProject(std::shared_ptr<const ZvProject> project, const std::string& pageId) {
  (void)pageId;
  _proj = std::move(project);
  if (_proj->screenW > 0) designW = _proj->screenW;
  if (_proj->screenH > 0) designH = _proj->screenH;
  InvalidateScreenSize();
  ApplyCanvasScale();
}
