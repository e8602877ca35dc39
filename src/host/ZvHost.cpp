// The run host facade: start-up and shut-down, stored settings and project, the main-thread
// queue, the panel hand-offs, and the entry points it forwards to the engine and runner.
#include "host/ZvHost.h"

#include <algorithm>
#include <exception>

#include "devices/ZvDeviceService.h"
#include "host/ZvActionEngine.h"
#include "host/ZvAssetUpload.h"
#include "host/ZvCmdSetRunner.h"
#include "host/ZvDiag.h"
#include "host/ZvHostLife.h"
#include "host/ZvHostNet.h"
#include "host/ZvLookup.h"
#include "host/ZvMediaSeam.h"
#include "host/ZvPeerSeam.h"
#include "host/ZvProto.h"
#include "host/ZvSoundSeam.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/Files.h"
#include "platform/sys/WorkerPool.h"
#include "platform/text/Utf8.h"

namespace {
constexpr int kListenBacklog = 16;

// Cuts a text to its first kMaxShownText bytes, at a character boundary.
void CutShownText(std::string& text) { text.resize(platform::Utf8Head(text, ZvHost::kMaxShownText).size()); }

}  // namespace

ZvHost::ZvHost() : ZvHost(platform::SharedPool()) {}

// The null objects fill each seam first, so calls through these pointers need no null check. The
// helpers get a reference to a host still under construction.
ZvHost::ZvHost(platform::Scheduler& pool)
    : _pool(pool),
      _devices(std::make_shared<ZvNullDeviceService>()),
      _media(std::make_shared<ZvNullMediaSeam>()),
      _peers(std::make_shared<ZvNullPeerSeam>()),
      _sound(std::make_shared<ZvNullSoundSeam>()),
      _echo(std::make_unique<ZvEchoRouter>(*this)),
      _net(std::make_unique<ZvHostNet>(*this)),
      _engine(std::make_unique<ZvActionEngine>(*this)),
      _cmdSets(std::make_unique<ZvCmdSetRunner>(*this)),
      _life(std::make_shared<ZvHostLife>(this)) {
  // Needs _net, which is built after _peers in this list, so the real peer seam replaces the null
  // one here.
  _peers = _net->PeerSeam();
}

ZvHost::~ZvHost() {
  // After Stop these steps are already done. Without it the queue and network are closed here, but
  // the settings are not saved.
  if (!_stopped) {
    _life->Stop();
    _main.Close();
    _net->Shutdown();
  }
  // Waits for worker items that are still using the host; later ones find it gone.
  _life->Detach();
}

// A null argument leaves the present object in place, as in the three setters below, so the
// pointers stay usable.
void ZvHost::SetDevices(std::shared_ptr<ZvDeviceService> devices) {
  if (devices) _devices = std::move(devices);
}
void ZvHost::SetMediaSeam(std::shared_ptr<ZvMediaSeam> seam) {
  if (seam) _media = std::move(seam);
}
void ZvHost::SetPeerSeam(std::shared_ptr<ZvPeerSeam> seam) {
  if (seam) _peers = std::move(seam);
}
void ZvHost::SetSoundSeam(std::shared_ptr<ZvSoundSeam> seam) {
  if (seam) _sound = std::move(seam);
}

// ---- lifecycle -------------------------------------------------------------------------------

void ZvHost::Start() {
  // A stopped host cannot be started again. After a failed listen neither flag is set, so a later
  // call tries once more.
  if (_running || _stopped) return;
  ResolveDataDir();
  std::string err;
  if (!_store.EnsureFolders(&err)) ZvLog::W("{0}", "数据目录创建失败: " + err);
  // Left behind by uploads that a crash or a kill interrupted; this process's own come later.
  const platform::Clock& clock = platform::GetClock();
  // The cutoff is about the moment the process started: the current UTC time minus the running
  // time, which is in seconds. At UTC 1000000 ms after 2.5 s it is 997500.
  ZvAssetUpload::RemoveStaleParts(AssetsDir(), clock.UtcMs() - static_cast<int64_t>(clock.RealTime() * 1000));

  // Settings and project load before the sockets open, so the local project is shown even when the
  // control port turns out to be taken.
  LoadSettings();
  LoadLocalProject();

  err.clear();
  // Without the control port the start is given up; a failure of the discovery port below is only
  // logged.
  if (!_net->OpenListener(ZvProto::PortControl, kListenBacklog, &err)) {
    LogLine("控制端口 " + std::to_string(ZvProto::PortControl) + " 监听失败：" + err);
    Status("运行宿主启动失败：控制端口被占用");
    return;
  }
  err.clear();
  if (!_net->OpenUdp(ZvProto::PortControl, &err)) LogLine("UDP 发现端口打开失败：" + err);
  _running = true;
  _net->StartThreads();
  LogLine("安卓 Pad 运行宿主启动：监听 " + std::to_string(ZvProto::PortControl) + "，可被编辑器发现并上传");
  Status("运行宿主就绪，等待编辑器上传工程");
}

// Works on a host that never started, too: the settings are still written and the queue closed,
// and only the network part depends on _running.
void ZvHost::Stop() {
  SaveSettings();
  // SaveSettings only queues the write, so it is flushed here before the process may end.
  _store.FlushSettings();
  // Delays, run targets and command-set steps still queued are dropped from here on.
  _life->Stop();
  _main.Close();
  // Polls stop starting and ping programs end now; other exchanges still running finish on
  // their own within their time limits, and nothing waits for them.
  _devices->Stop();
  // Blocks any later Start and tells the destructor that the shutdown steps are done.
  _stopped = true;
  if (_running) {
    _running = false;
    _net->Shutdown();
    LogLine("运行宿主已停止");
  }
  // The run log's queued lines reach run.txt before the process may end without its destructors.
  ZvDiag::Flush();
}

bool ZvHost::Running() const { return _running; }

// Runs once per frame on the UI thread. The queued items go first, so the device upkeep sees what
// they changed.
void ZvHost::Tick() {
  _main.Drain([](const std::string& message) { ZvLog::E("{0}", "主线程任务异常: " + message); });
  _devices->TickBindTimeout();
  _devices->TickTogglePoll();
}

void ZvHost::PostMain(std::function<void()> item) { _main.Post(std::move(item)); }

// Stores the look and queues an item that carries only the ticket. If two looks for a widget
// arrive before the next Tick, the first item finds its ticket outdated and does nothing, and the
// second shows the newer look.
void ZvHost::ApplyStateOnMain(const std::string& ctl, ZvStateLook look) {
  // Cut before it is stored, so a long reply does not wait in the slot at full size.
  CutShownText(look.text);
  uint64_t ticket = _display.PutState(ctl, std::move(look));
  // The queue dies with the host, so the item may hold the host itself.
  PostMain([this, ctl, ticket] {
    auto s = _display.TakeState(ctl, ticket);
    // The result has left its slot by now, so it is dropped when no callback is set.
    if (s && onApplyState) onApplyState(ctl, s->on, s->text, s->fill, s->image);
  });
}

void ZvHost::ApplyReadOnMain(const std::string& ctl, ZvReadLook look) {
  CutShownText(look.text);
  uint64_t ticket = _display.PutRead(ctl, std::move(look));
  // Reads have slots of their own, so a read does not displace a waiting state of the same widget.
  PostMain([this, ctl, ticket] {
    auto r = _display.TakeRead(ctl, ticket);
    if (r && onApplyRead)
      onApplyRead(ctl, r->text, r->textColor, r->hasVal, static_cast<float>(r->val), r->hasSpan,
                  static_cast<float>(r->span));
  });
}

int64_t ZvHost::NowMs() { return platform::GetClock().UtcMs(); }

void ZvHost::LogLine(const std::string& text) { ZvLog::I("{0}", text); }

void ZvHost::DiagRun(const std::string& text) { ZvDiag::Run(text); }

// The first check avoids queueing an item nobody would receive; the second is needed because the
// callback may have been cleared before the item runs.
void ZvHost::Status(const std::string& text) {
  if (!onStatus) return;
  PostMain([this, text] {
    if (onStatus) onStatus(text);
  });
}

void ZvHost::ToastMsg(const std::string& text) {
  if (!onToast) return;
  PostMain([this, text] {
    if (onToast) onToast(text);
  });
}

// ---- stored files ----------------------------------------------------------------------------

std::string ZvHost::ProjectJsonPath() const { return platform::JoinPath(dataDir, "project.json"); }
std::string ZvHost::SettingsPath() const { return platform::JoinPath(dataDir, "settings.json"); }
std::string ZvHost::AssetsDir() const { return platform::JoinPath(dataDir, "assets"); }

// Returns a copy made under the lock, so the text stays whole while another thread stores a new
// one.
std::string ZvHost::ProjectJson() const {
  std::lock_guard lock(_projLock);
  return _projJson;
}

// A folder set beforehand is kept; only an empty one gets the default. Repeated calls change
// nothing, so each entry point that touches the store calls it first.
void ZvHost::ResolveDataDir() {
  if (dataDir.empty()) dataDir = platform::JoinPath(platform::Device().persistentDataPath, "Zelvane");
  _store.SetDataDir(dataDir);
}

void ZvHost::SetProjectJson(const std::string& text) {
  std::lock_guard lock(_projLock);
  _projJson = text;
}

// False means nothing was restored, either because no file exists or because it could not be read;
// the fields then keep their values.
bool ZvHost::LoadSettings() {
  ResolveDataDir();
  if (!_store.HasSettings()) return false;
  std::string err;
  auto settings = _store.ReadSettings(&err);
  if (!settings) {
    ZvLog::W("{0}", "设置读取失败（忽略）: " + err);
    return false;
  }
  // Does not choose the page shown at start. It goes into the log and lets SetCurrentPage skip a
  // save when that page is opened again.
  _lastPage = settings->lastPage;
  // A file without this entry leaves the switch as it is.
  if (settings->echoView) _echo->SetEchoViewOn(*settings->echoView);
  LogLine("已恢复上次设置：页面 " + (_lastPage.empty() ? std::string("（默认首页）") : _lastPage) + " / 回显 " +
          (_echo->EchoViewOn() ? "开" : "关"));
  return true;
}

void ZvHost::SaveSettings() {
  // Also before Start (a host stopped without starting): never the working folder.
  ResolveDataDir();
  // The UI thread never waits on the disk: the writer keeps only the latest settings.
  _store.QueueSettings(CurrentPageId, _echo->EchoViewOn());
}

void ZvHost::LoadLocalProject() {
  ResolveDataDir();
  if (!_store.HasProject()) {
    LogLine("本机暂无工程，等待编辑器上传…");
    return;
  }
  try {
    ZvHostStore::StoredProject stored;
    std::string err;
    bool ok = _store.ReadProject(&stored, &err);
    // The text is kept even when it could not be turned into a project, so ProjectJson still
    // returns what is stored. The lock ends with this block because SetProject takes it again.
    if (!stored.json.empty()) {
      std::lock_guard lock(_projLock);
      _projJson = std::move(stored.json);
    }
    if (!ok) {
      LogLine("载入本机工程失败: " + err);
    } else {
      std::shared_ptr<const ZvProject> project = std::move(stored.project);
      SetProject(project);
      LogLine("已载入本机工程: " + project->name + "（" + std::to_string(project->pages.size()) +
              " 页面），冷启动回首页" + (_lastPage.empty() ? std::string() : "（忽略上次页面 " + _lastPage + "）"));
      // Called directly and not through the queue, so this must run on the UI thread. The empty
      // page id stands for the home page.
      if (onApplyProject) onApplyProject(project, std::string());
    }
  } catch (const std::exception& e) {
    // Also catches what the callback throws; the project is already set by then.
    LogLine(std::string("载入本机工程失败: ") + e.what());
  }
  DiagRun("工程动作统计：执行按钮序列 " + std::to_string(CountRunActions()) + " 个");
}

// ---- project and pages -----------------------------------------------------------------------

std::shared_ptr<const ZvProject> ZvHost::Project() const {
  std::lock_guard lock(_projLock);
  return _proj;
}

void ZvHost::SetProject(std::shared_ptr<const ZvProject> project) {
  std::lock_guard lock(_projLock);
  _proj = std::move(project);
}

// The project is set inside the queued item, just before the callback, so UI code does not see the
// new project before its turn to rebuild the pages.
void ZvHost::ApplyProjectOnMain(std::shared_ptr<const ZvProject> project, const std::string& pageId) {
  PostMain([this, project = std::move(project), pageId] {
    SetProject(project);
    if (onApplyProject) onApplyProject(project, pageId);
  });
}

void ZvHost::SetCurrentPage(const std::string& pageId) {
  SetCurrentPageId(pageId);
  // Its buttons can be clicked from now on: their sounds load off the UI thread.
  PrepareSoundsOf(pageId);
  // Overlay pages are not remembered as the last page. Opening the remembered page again causes no
  // write: going from A to B, then B again, saves once.
  if (pageId.empty() || IsOverlayPage(pageId) || pageId == _lastPage) return;
  _lastPage = pageId;
  SaveSettings();
}

// Keeps two copies: CurrentPageId for the UI thread without a lock, and the snapshot for other
// threads behind _pageLock.
void ZvHost::SetCurrentPageId(const std::string& pageId) {
  CurrentPageId = pageId;
  std::lock_guard lock(_pageLock);
  _pageSnapshot = pageId;
}

std::string ZvHost::CurrentPageSnapshot() const {
  std::lock_guard lock(_pageLock);
  return _pageSnapshot;
}

// An unknown page, an empty id or no project counts as not an overlay.
bool ZvHost::IsOverlayPage(const std::string& pageId) const {
  auto project = Project();
  if (!project || pageId.empty()) return false;
  const ZvPage* page = ZvLookup::FindPage(*project, pageId);
  return page && page->isOverlay;
}

std::string ZvHost::HomePageId() const {
  auto project = Project();
  return project ? project->HomePageId() : std::string();
}

void ZvHost::NotePopupOpened(const std::string& pageId) {
  PrepareSoundsOf(pageId);
  // Each page stands in the stack once; opening it again leaves it at its old place.
  if (std::find(_popupStack.begin(), _popupStack.end(), pageId) == _popupStack.end()) _popupStack.push_back(pageId);
}

// Removes the page wherever it stands, since popups need not close in the order they opened. A
// page not listed is ignored.
void ZvHost::NotePopupClosed(const std::string& pageId) {
  auto it = std::find(_popupStack.begin(), _popupStack.end(), pageId);
  if (it != _popupStack.end()) _popupStack.erase(it);
}

// ---- events and actions ----------------------------------------------------------------------

void ZvHost::HandleLocalEvent(const std::string& widgetId, const std::string& eventName, const std::string& value) {
  _engine->HandleLocalEvent(widgetId, eventName, value);
}

void ZvHost::RunActionsFrom(const ActionList& list, size_t start, int depth,
                            const std::shared_ptr<const ZvWidget>& trigger, const std::string& value) {
  _engine->RunActionsFrom(list, start, depth, trigger, value);
}

// A null list means the event has no actions and is ignored; otherwise the list runs from its
// first entry.
void ZvHost::RunActions(const ActionList* list, int depth, const std::shared_ptr<const ZvWidget>& trigger,
                        const std::string& value) {
  if (list) _engine->RunActionsFrom(*list, 0, depth, trigger, value);
}

void ZvHost::RunPageEnter(const ZvPage* page) { _engine->RunPageEnter(page); }
void ZvHost::RunTabActs(const ZvPage* page, const std::string& tabId) { _engine->RunTabActs(page, tabId); }
void ZvHost::UiBack() { _engine->UiBack(); }
void ZvHost::BackOnMain() { _engine->BackOnMain(); }

void ZvHost::RunOneAction(const ZvAction& action, int depth, const std::shared_ptr<const ZvWidget>& trigger,
                          const std::string& value) {
  _engine->RunOneAction(action, depth, trigger, value);
}

void ZvHost::StepCmdSet(const std::string& setId, const std::string& nodeId, int depth, bool single,
                        const std::string& groupId) {
  _cmdSets->StepCmdSet(setId, nodeId, depth, single, groupId);
}

int ZvHost::CmdSetInflight() const { return _cmdSets->Inflight(); }

// ---- lookups ---------------------------------------------------------------------------------

const ZvWidget* ZvHost::FindWidget(const ZvProject& project, const std::string& widgetId) {
  return ZvLookup::FindWidget(project, widgetId);
}

std::shared_ptr<const ZvWidget> ZvHost::FindWidgetById(const std::string& widgetId) const {
  auto project = Project();
  if (!project || widgetId.empty()) return nullptr;
  const ZvWidget* w = ZvLookup::FindWidget(*project, widgetId);
  // The pointer refers to the widget but shares ownership of the whole project, so the widget
  // stays valid after a new project is set. Null when there is no such widget.
  return w ? std::shared_ptr<const ZvWidget>(project, w) : nullptr;
}

void ZvHost::RequestMediaForPage() { _media->RequestMediaForPage(); }

std::shared_ptr<const std::vector<std::string>> ZvHost::MediaOf(const std::string& widgetId) const {
  return _media->MediaOf(widgetId);
}

void ZvHost::SendMedia(const std::string& widgetId, const std::string& mediaName) {
  _media->SendMedia(widgetId, mediaName);
}

std::shared_ptr<const ZvHost::ActionList> ZvHost::ClickActionsOf(const std::string& pageId,
                                                                 const std::string& widgetId) const {
  auto project = Project();
  if (!project) return nullptr;
  const ActionList* list = ZvLookup::ClickActionsOf(*project, pageId, widgetId);
  // Shares ownership of the project in the same way, so a list still running outlives a replaced
  // project.
  return list ? std::shared_ptr<const ActionList>(project, list) : nullptr;
}

int ZvHost::CountRunActions() const {
  auto project = Project();
  return project ? ZvLookup::CountRunActions(*project) : 0;
}

// An empty result means there is nothing to play. A sound "ding" without a stored extension gives
// ding.wav in the asset folder; the project may be null, which also leaves wav.
std::string ZvHost::SoundPathOf(const ZvProject* project, const ZvWidget& widget) const {
  if (widget.sound.empty()) return {};
  std::string ext = "wav";
  if (const ZvAssetMeta* meta = project ? project->AssetOf(widget.sound) : nullptr; meta && !meta->ext.empty())
    ext = meta->ext;
  // Only a plain file name may name a file in the asset folder.
  std::string file = widget.sound + "." + ext;
  // A name such as "../ding" would lead out of the asset folder and gives no path.
  if (!platform::IsPlainFileName(file)) return {};
  return platform::JoinPath(AssetsDir(), file);
}

void ZvHost::PlayWidgetSound(const ZvWidget* widget) {
  if (!widget || widget->sound.empty()) return;
  // The temporary pointer from Project() lives to the end of this statement, long enough for the
  // lookup; the path is a string of its own.
  const std::string path = SoundPathOf(Project().get(), *widget);
  if (!path.empty()) _sound->PlayFile(path, widget->soundVolume);
}

// Goes through the widgets of one page and skips those without a usable sound. Widgets that share
// a sound ask for it once each.
void ZvHost::PrepareSoundsOf(const std::string& pageId) {
  auto project = Project();
  const ZvPage* page = project && !pageId.empty() ? project->PageById(pageId) : nullptr;
  if (!page) return;
  for (const ZvWidget& w : page->widgets)
    if (!w.sound.empty())
      if (const std::string path = SoundPathOf(project.get(), w); !path.empty()) _sound->Prepare(path);
}

std::shared_ptr<const ZvWidget> ZvHost::FirstVxPlayer() const {
  auto project = Project();
  if (!project) return nullptr;
  const ZvWidget* w = ZvLookup::FirstVxPlayer(*project);
  return w ? std::shared_ptr<const ZvWidget>(project, w) : nullptr;
}

// Prefers the window the callback reports and falls back to the one stored in the widget. The
// result is at least 1: a stored 0 gives 1, a stored 3 stays 3.
int ZvHost::VxWinOf(const ZvWidget* player) const {
  if (!player) return 1;
  if (onVxWin) {
    try {
      int win = onVxWin(player->id);
      // Zero or less means the callback knows no window. An exception from it is swallowed and
      // leads to the stored value as well.
      if (win > 0) return win;
    } catch (...) {
    }
  }
  return player->vxWin < 2 ? 1 : player->vxWin;
}

ZvHost::EchoEndpoint ZvHost::ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) {
  return _echo->ResolveEcho(target, on, quality, maxW, fps);
}
