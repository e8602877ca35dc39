// The run host: lifecycle, stored files, main-thread queue, panel callbacks and the entry points
// of the action engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/ZvLooks.h"
#include "host/ZvDisplaySlots.h"
#include "host/ZvEchoRouter.h"
#include "host/ZvHostRecords.h"
#include "host/ZvHostStore.h"
#include "host/ZvMainQueue.h"

namespace platform {
class Scheduler;
}

struct ZvAction;
struct ZvPage;
struct ZvProject;
struct ZvWidget;
class ZvActionEngine;
class ZvCmdSetRunner;
class ZvDeviceService;
class ZvHostLife;
class ZvHostNet;
class ZvMediaSeam;
class ZvPeerSeam;
class ZvSoundSeam;

class ZvHost {
 public:
  using Client = ZvHostClient;
  using BindWait = ZvHostBindWait;
  using EchoOv = ZvHostEchoOv;
  using EchoEndpoint = ZvEchoEndpoint;
  using ActionList = std::vector<ZvAction>;

  static constexpr int ProtoVer = 1;
  static constexpr int kRunMaxDepth = 8;
  static constexpr int kCsMaxInflight = 4096;
  static constexpr size_t kMaxPopups = 3;
  // The longest text a state or read hand-off gives the panel (a label shows no more, and a
  // 16 MiB reply laid out as text would stall the UI thread for seconds).
  static constexpr size_t kMaxShownText = 4096;

  // The data folder; Start sets it to "Zelvane" in the persistent data folder when empty.
  std::string dataDir;
  // Announced in discovery and welcome messages; the panel sets it after construction.
  std::string hostName = "安卓 Pad Pad端";

  // Panel callbacks, set by the panel before Start; an unset one is skipped. Unless noted they
  // run on the UI thread from Tick.
  std::function<void(std::shared_ptr<const ZvProject> project, const std::string& pageId)> onApplyProject;
  std::function<void(const std::string& pageId)> onGotoPage;
  std::function<void(const std::string& pageId)> onOpenPopup;
  std::function<void()> onClosePopup;
  std::function<void(const std::string& widgetId, bool on, const std::string& text, const std::string& fill,
                     const std::string& image)>
      onApplyState;
  std::function<void(const std::string& widgetId, const std::string& text, const std::string& textColor, bool hasValue,
                     float value, bool hasSpan, float span)>
      onApplyRead;
  std::function<void(const std::string& text)> onStatus;
  std::function<void(const std::string& text)> onToast;
  std::function<void(const std::string& gridWidgetId)> onMediaList;
  std::function<void(const std::string& targetId, bool manual)> onMediaQuery;
  // Called directly on the thread that runs a "send" (may be a worker).
  std::function<float(const std::string& widgetId, float designMax)> onGetMaxValue;
  std::function<void(const std::string& widgetId, int visibility, int enabled)> onSetWidget;
  std::function<void(const std::string& tabBarId, const std::string& tabId)> onSetTab;
  // Called directly on the thread that asks (may be a worker).
  std::function<int(const std::string& playerWidgetId)> onVxWin;

  // Page shown underneath any popups. UI thread.
  std::string CurrentPageId;

  std::function<void(const std::string& echoWidgetId)> onEchoChanged;

  // Delays and worker items go to `pool`; tests pass a hand-driven scheduler.
  explicit ZvHost(platform::Scheduler& pool);
  ZvHost();
  ~ZvHost();
  ZvHost(const ZvHost&) = delete;
  ZvHost& operator=(const ZvHost&) = delete;

  // The device control, and the seams to media, link peers and click sounds; set before Start.
  void SetDevices(std::shared_ptr<ZvDeviceService> devices);
  void SetMediaSeam(std::shared_ptr<ZvMediaSeam> seam);
  void SetPeerSeam(std::shared_ptr<ZvPeerSeam> seam);
  void SetSoundSeam(std::shared_ptr<ZvSoundSeam> seam);
  ZvDeviceService& Devices() const { return *_devices; }
  ZvMediaSeam& Media() const { return *_media; }
  ZvPeerSeam& Peers() const { return *_peers; }
  // The checked handle that worker items hold instead of the host.
  std::shared_ptr<ZvHostLife> Lifetime() const { return _life; }
  // The worker pool (and timer) that device I/O, delays and command sets run on.
  platform::Scheduler& Pool() const { return _pool; }

  // Lifecycle, UI thread. Stop returns once the last settings are on disk.
  void Start();
  void Stop();
  void Tick();
  bool Running() const;

  // Host clock: UTC milliseconds from the installed platform clock.
  static int64_t NowMs();
  // Info line to the platform log, braces kept. Any thread.
  void LogLine(const std::string& text);
  // Info line plus a line in run.txt. Any thread.
  static void DiagRun(const std::string& text);
  // Hand a status line or a toast to the panel through the main-thread queue. Any thread.
  void Status(const std::string& text);
  void ToastMsg(const std::string& text);
  // Queues an item for the UI thread; dropped after Stop. Any thread.
  void PostMain(std::function<void()> item);
  // Queue the panel's onApplyState / onApplyRead with these values (no freeze test). A result
  // still waiting for the UI thread is replaced by a newer one for the same widget; a text is
  // cut to its first kMaxShownText bytes (at a character boundary). Any thread.
  void ApplyStateOnMain(const std::string& ctl, ZvStateLook look);
  void ApplyReadOnMain(const std::string& ctl, ZvReadLook look);

  // Files.
  bool LoadSettings();
  // Queues settings.json for the background writer; Stop waits for it.
  void SaveSettings();
  void LoadLocalProject();
  std::string ProjectJsonPath() const;
  std::string SettingsPath() const;
  std::string AssetsDir() const;
  std::string ProjectJson() const;
  // The upload handler stores the text it wrote to project.json. Any thread.
  void SetProjectJson(const std::string& text);

  // Project, pages and the popup stack.
  std::shared_ptr<const ZvProject> Project() const;
  // Any thread: queues the switch to a new project.
  void ApplyProjectOnMain(std::shared_ptr<const ZvProject> project, const std::string& pageId);
  // UI thread: the panel shows a (non-popup) page.
  void SetCurrentPage(const std::string& pageId);
  bool IsOverlayPage(const std::string& pageId) const;
  std::string HomePageId() const;
  // UI thread: the panel opened or closed a popup layer (any way it happened). The stack gains
  // an id only here; closing an id not on the stack does nothing.
  void NotePopupOpened(const std::string& pageId);
  void NotePopupClosed(const std::string& pageId);
  const std::vector<std::string>& PopupStack() const { return _popupStack; }
  const std::string& LastPage() const { return _lastPage; }
  // CurrentPageId as last set by the host, for other threads (the link's welcome).
  std::string CurrentPageSnapshot() const;
  // The echo switch, the per-view echo settings and the endpoint resolution of echo targets.
  ZvEchoRouter& Echo() const { return *_echo; }
  bool EchoViewOn() const { return _echo->EchoViewOn(); }

  // Widget events to actions (UI thread unless noted).
  void HandleLocalEvent(const std::string& widgetId, const std::string& eventName, const std::string& value);
  // Any thread. The trigger may be null.
  void RunActionsFrom(const ActionList& list, size_t start, int depth, const std::shared_ptr<const ZvWidget>& trigger,
                      const std::string& value);
  void RunActions(const ActionList* list, int depth, const std::shared_ptr<const ZvWidget>& trigger,
                  const std::string& value);
  void RunPageEnter(const ZvPage* page);
  void RunTabActs(const ZvPage* page, const std::string& tabId);
  void UiBack();
  void BackOnMain();
  // Any thread: one action.
  void RunOneAction(const ZvAction& action, int depth, const std::shared_ptr<const ZvWidget>& trigger,
                    const std::string& value);
  // Any thread: one command-set step (counted while it is in transit).
  void StepCmdSet(const std::string& setId, const std::string& nodeId, int depth, bool single,
                  const std::string& groupId);
  int CmdSetInflight() const;

  // Lookups (any thread). Results keep the project they come from alive.
  static const ZvWidget* FindWidget(const ZvProject& project, const std::string& widgetId);
  std::shared_ptr<const ZvWidget> FindWidgetById(const std::string& widgetId) const;
  std::shared_ptr<const ActionList> ClickActionsOf(const std::string& pageId, const std::string& widgetId) const;
  int CountRunActions() const;
  // Plays the widget's click sound if it is loaded (it starts loading otherwise). UI thread.
  void PlayWidgetSound(const ZvWidget* widget);
  std::shared_ptr<const ZvWidget> FirstVxPlayer() const;
  int VxWinOf(const ZvWidget* player) const;
  // Media grids: the current page's list queries after it was shown (UI thread), the list stored
  // for a grid widget (any thread; none before its first reply), a cell tap (UI thread).
  void RequestMediaForPage();
  std::shared_ptr<const std::vector<std::string>> MediaOf(const std::string& widgetId) const;
  void SendMedia(const std::string& widgetId, const std::string& mediaName);
  // Echo endpoint of a target. UI thread and link readers.
  EchoEndpoint ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps);

 private:
  friend class ZvActionEngine;
  friend class ZvCmdSetRunner;
  friend class ZvLinkBridge;

  void SetProject(std::shared_ptr<const ZvProject> project);
  // Sets CurrentPageId and its snapshot. UI thread.
  void SetCurrentPageId(const std::string& pageId);
  // The file of the widget's click sound in the asset folder, "" when it has none.
  std::string SoundPathOf(const ZvProject* project, const ZvWidget& widget) const;
  // Starts loading the click sounds of the page's widgets. UI thread.
  void PrepareSoundsOf(const std::string& pageId);
  // Sets dataDir to "Zelvane" in the persistent data folder when it is empty.
  void ResolveDataDir();
  const std::shared_ptr<ZvHostLife>& Life() const { return _life; }

  platform::Scheduler& _pool;
  std::vector<std::string> _popupStack;
  std::string _lastPage;
  bool _running = false;
  bool _stopped = false;
  ZvMainQueue _main;
  ZvDisplaySlots _display;
  mutable std::mutex _pageLock;
  std::string _pageSnapshot;
  mutable std::mutex _projLock;
  std::shared_ptr<const ZvProject> _proj;
  std::string _projJson;
  ZvHostStore _store;

  std::shared_ptr<ZvDeviceService> _devices;
  std::shared_ptr<ZvMediaSeam> _media;
  std::shared_ptr<ZvPeerSeam> _peers;
  std::shared_ptr<ZvSoundSeam> _sound;
  std::unique_ptr<ZvEchoRouter> _echo;
  std::unique_ptr<ZvHostNet> _net;
  std::unique_ptr<ZvActionEngine> _engine;
  std::unique_ptr<ZvCmdSetRunner> _cmdSets;
  std::shared_ptr<ZvHostLife> _life;
};
