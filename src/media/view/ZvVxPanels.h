// The media views on the widget kit: the media-player panels (library panels, control bars and
// followers, their live state, boots, polls and requests) and the media grids. The shell owns it
// as its media views.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/stream/ZvVxCommands.h"
#include "media/view/ZvVxState.h"
#include "panel/kit/ZvHandle.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/sys/Clock.h"
#include "platform/ui/UiRef.h"

namespace platform {
class Scheduler;
class UiCanvas;
class UiText;
}  // namespace platform
class ZvMediaGrids;
class ZvThumbLoader;
class ZvThumbMarks;
class ZvVideoWidget;
class ZvVxBoot;
class ZvVxBridge;
class ZvVxCall;
class ZvVxCtlBar;
class ZvVxFollowers;
class ZvVxLibrary;
class ZvVxPolls;
struct ZvPanelState;

// UI thread only, but for WinOf. Requests run on the pool; their replies come back on the UI
// thread, polled once a frame, and only while this object lives.
class ZvVxPanels : public ZvMediaViews, public ZvVxPanelSide {
 public:
  using Handle = ZvHandle<ZvVxPanels>;
  using ReplyFn = std::function<void(ZvVxPanels& panels, const std::string& reply)>;
  // doc: the reply parsed as JSON, nullptr for a failure text or a reply that is not JSON.
  using JsonReplyFn = std::function<void(ZvVxPanels& panels, const std::string& reply, Json* doc)>;
  // Replies longer than this are parsed on the pool, so a huge body never stalls a frame.
  static constexpr size_t kParseOnUiBytes = 64 * 1024;

  // requestMs is the limit of each exchange (tests shorten it). Every argument outlives this.
  ZvVxPanels(platform::UiCanvas& canvas, const ZvPanelState& panel, platform::Scheduler& pool, int requestMs = 6000);
  ~ZvVxPanels() override;
  ZvVxPanels(const ZvVxPanels&) = delete;
  ZvVxPanels& operator=(const ZvVxPanels&) = delete;

  // The shell hands over its widget builder: "vexlo", "qzora", "vxctl" and "video" get their
  // builders, and a "group" with mediaGrid its grid.
  void RegisterBuilders(ZvWidgetFactory& factory);
  // The thumbnail pipeline of the file cards and grid cells, pumped once a frame; none loads
  // nothing.
  void SetThumbs(std::shared_ptr<ZvThumbLoader> thumbs);
  // The pipeline's marks that the grids' queries refresh; none does nothing.
  void SetThumbMarks(std::shared_ptr<ZvThumbMarks> marks);

  // The media views.
  void ClearForRebuild() override;
  // Asks the run host for the lists of the page's grids (the host reads its current page).
  void RequestMediaForPage(const ZvPage&) override;
  void OnMediaQuery(const std::string& targetId, bool manual) override;
  void OnMediaList(const std::string& gridId) override;
  void EnsureVxPollAll() override;
  void PumpThumbs() override;
  void LabelFollow(WidgetUI& label) override;
  void ProgressFollow(WidgetUI& slider) override;
  int WinOf(const std::string& panelId) const override { return _state.WinOf(panelId); }

  // What the command requests ask of the panels.
  const ZvProject* Project() const override;
  const ZvVxRt& VxRtOf(const ZvWidget& panel) override { return _state.VxRtOf(panel); }
  const ZvQzCache& QzCacheOf(const ZvWidget& panel) override { return _state.QzCacheOf(panel); }
  // Shows msg on the panel's status line (the shared one when oid is empty or its line is gone),
  // hidden when msg is empty; always logged.
  void VxStat(const std::string& msg, const std::string& oid) override;

  // One request through the bridge; done runs on the UI thread with the reply text, unless this
  // object is gone by then. An empty json means GET.
  void Request(const std::string& url, const std::string& json, const std::string& ownerId, ReplyFn done);
  // The same with the reply parsed; done runs on the UI thread, after a frame more for a long reply.
  void RequestJson(const std::string& url, const std::string& json, const std::string& ownerId, JsonReplyFn done);
  // The command requests of the bars and cards.
  void VxPlay(const std::string& baseUrl, const ZvWidget& w, const std::string& rel);
  void VxPlayGroup(const std::string& baseUrl, const ZvWidget& w, const std::string& group);
  void VxCtlOn(const ZvWidget& control, const std::string& act);
  void VxSeekTo(const ZvWidget& panel, double sec);

  // A panel's base address over the project on screen; "" when it has none.
  std::string VxBaseUrl(const ZvWidget& w) const;
  std::shared_ptr<const ZvProject> ProjectRef() const;
  // Real time since start-up, seconds, as the canvas's frame saw it.
  double Now() const;
  // A status line the library builder made for a panel; it also becomes the shared one.
  void SetStatusLine(const std::string& panelId, platform::UiText* text);

  ZvVxState& State() { return _state; }
  platform::UiCanvas& Canvas() { return _canvas; }
  ZvThumbLoader& Thumbs() { return *_thumbs; }
  ZvThumbMarks& ThumbMarks() { return *_marks; }
  ZvMediaGrids& Grids() { return *_grids; }
  ZvVxBoot& Boot() { return *_boot; }
  ZvVxPolls& Polls() { return *_polls; }
  ZvVxLibrary& Library() { return *_library; }
  ZvVxCtlBar& Ctl() { return *_ctl; }
  ZvVxFollowers& Followers() { return *_follow; }
  ZvVideoWidget& Video() { return *_video; }
  ZvWidgetFactory* Factory() const { return _factory.Get(); }
  Handle Self() const { return _self.Handle(); }
  // Requests whose replies (or their parse) are still awaited.
  size_t InFlight() const { return _inflight.size() + _parses.size(); }

 private:
  // The bridge's deadline counts the frame time the canvas saw.
  class CanvasClock : public platform::Clock {
   public:
    explicit CanvasClock(const platform::UiCanvas& canvas) : _canvas(canvas) {}
    double FrameTime() const override;
    double RealTime() const override;
    int64_t UtcMs() const override;

   private:
    const platform::UiCanvas& _canvas;
  };

  // A long reply being parsed on the pool.
  struct Parse {
    struct Slot {
      std::atomic<bool> finished{false};
      std::string text;
      std::optional<Json> doc;  // written before finished is set
    };
    std::shared_ptr<Slot> slot;
    JsonReplyFn done;
  };

  void Track(std::shared_ptr<ZvVxCall> call);
  void PumpCalls();

  platform::UiCanvas& _canvas;
  const ZvPanelState& _panel;
  platform::Scheduler& _pool;
  CanvasClock _clock;
  ZvVxState _state;
  std::unique_ptr<ZvVxBridge> _bridge;
  std::unique_ptr<ZvVxCommands> _cmds;
  std::shared_ptr<ZvThumbLoader> _thumbs;
  std::shared_ptr<ZvThumbMarks> _marks;
  ZvWidgetFactory::Handle _factory;
  std::map<std::string, platform::UiRef<platform::UiText>, std::less<>> _vxStatTxts;
  platform::UiRef<platform::UiText> _vxStatTxt;
  std::vector<std::shared_ptr<ZvVxCall>> _inflight;
  std::vector<Parse> _parses;
  uint64_t _pumpCo = 0;
  std::unique_ptr<ZvVxLibrary> _library;
  std::unique_ptr<ZvVxBoot> _boot;
  std::unique_ptr<ZvVxPolls> _polls;
  std::unique_ptr<ZvVxCtlBar> _ctl;
  std::unique_ptr<ZvVxFollowers> _follow;
  std::unique_ptr<ZvMediaGrids> _grids;
  std::unique_ptr<ZvVideoWidget> _video;
  ZvSelf<ZvVxPanels> _self{this};
};
