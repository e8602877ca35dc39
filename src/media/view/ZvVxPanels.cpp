// The media-player panels: requests polled once a frame, status lines and the builders' wiring.
#include "media/view/ZvVxPanels.h"

#include "media/stream/ZvVxBridge.h"
#include "media/stream/ZvVxRequests.h"
#include "media/view/ZvMediaGrids.h"
#include "media/view/ZvThumbLoader.h"
#include "media/view/ZvThumbMarks.h"
#include "media/view/ZvVideoWidget.h"
#include "media/view/ZvVxBoot.h"
#include "media/view/ZvVxCtlBar.h"
#include "media/view/ZvVxFollowers.h"
#include "media/view/ZvVxLibrary.h"
#include "media/view/ZvVxPolls.h"
#include "media/view/detail/ZvVxText.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

// Sends the panels' requests out and brings their replies back to the UI thread. Calls from the
// bridge and the commands go through Track into _inflight, which PumpCalls, a routine the
// constructor starts on the canvas root, polls each frame. RequestJson parses short replies at
// once and posts long ones to the pool, where they wait in _parses for the same pump. Callbacks
// reach this object through a Handle and do nothing once it is gone.
double ZvVxPanels::CanvasClock::FrameTime() const { return _canvas.FrameTime(); }
double ZvVxPanels::CanvasClock::RealTime() const { return _canvas.RealTime(); }
int64_t ZvVxPanels::CanvasClock::UtcMs() const { return platform::GetClock().UtcMs(); }

// The parts receive *this before _self exists, since _self is the last member declared. A part's
// constructor may therefore store the reference but must not call Self(); the body can, because
// every member is built by then.
ZvVxPanels::ZvVxPanels(platform::UiCanvas& canvas, const ZvPanelState& panel, platform::Scheduler& pool, int requestMs)
    : _canvas(canvas),
      _panel(panel),
      _pool(pool),
      _clock(canvas),
      _bridge(std::make_unique<ZvVxBridge>(pool, _clock, requestMs)),
      _cmds(std::make_unique<ZvVxCommands>(*_bridge, *this)),
      _thumbs(std::make_shared<ZvNullThumbLoader>()),
      _marks(std::make_shared<ZvNullThumbMarks>()),
      _library(std::make_unique<ZvVxLibrary>(*this)),
      _boot(std::make_unique<ZvVxBoot>(*this)),
      _polls(std::make_unique<ZvVxPolls>(*this)),
      _ctl(std::make_unique<ZvVxCtlBar>(*this)),
      _follow(std::make_unique<ZvVxFollowers>(*this)),
      _grids(std::make_unique<ZvMediaGrids>(*this)),
      _video(std::make_unique<ZvVideoWidget>()) {
  const Handle h = Self();
  _pumpCo = _canvas.Root()->StartRepeating("", platform::UiWait::NextFrame(), [h] {
    if (ZvVxPanels* p = h.Get()) p->PumpCalls();
  });
}

ZvVxPanels::~ZvVxPanels() {
  // The calls in flight hold this object's clock: none is polled again. Their workers run on and
  // drop their replies.
  _canvas.Routines().Cancel(_pumpCo);
  _inflight.clear();
  // A worker still parsing shares ownership of its slot, so dropping the entry here pulls nothing
  // from under it; its result is discarded and done never runs.
  _parses.clear();
}

// The builders capture the factory by reference and must not run after it is gone. The panels are
// reached through the handle, so a builder that outlives them builds nothing.
void ZvVxPanels::RegisterBuilders(ZvWidgetFactory& factory) {
  _factory = factory.Self();
  const Handle h = Self();
  auto player = [h, &factory](WidgetUI& rec) {
    if (ZvVxPanels* p = h.Get()) p->Library().BuildVxPlayer(factory, rec);
  };
  factory.RegisterBuilder(ZvWidgetType::Vexlo, player);
  factory.RegisterBuilder(ZvWidgetType::Qzora, player);
  factory.RegisterBuilder(ZvWidgetType::VxCtl, [h, &factory](WidgetUI& rec) {
    if (ZvVxPanels* p = h.Get()) p->Ctl().BuildVxCtl(factory, rec);
  });
  factory.RegisterBuilder(ZvWidgetType::Video, [h, &factory](WidgetUI& rec) {
    if (ZvVxPanels* p = h.Get()) p->Video().BuildVideo(factory, rec);
  });
  factory.RegisterMediaGrid([h](WidgetUI& rec) {
    if (ZvVxPanels* p = h.Get()) p->Grids().BuildMediaGrid(rec);
  });
}

// Null becomes a do-nothing loader, so Thumbs() and PumpThumbs can dereference _thumbs without a
// check.
void ZvVxPanels::SetThumbs(std::shared_ptr<ZvThumbLoader> thumbs) {
  _thumbs = thumbs ? std::move(thumbs) : std::make_shared<ZvNullThumbLoader>();
}

void ZvVxPanels::SetThumbMarks(std::shared_ptr<ZvThumbMarks> marks) {
  _marks = marks ? std::move(marks) : std::make_shared<ZvNullThumbMarks>();
}

void ZvVxPanels::ClearForRebuild() { _grids->Clear(); }

void ZvVxPanels::RequestMediaForPage(const ZvPage&) {
  if (ZvWidgetFactory* f = Factory()) f->Host().RequestMediaForPage();
}

void ZvVxPanels::OnMediaQuery(const std::string& targetId, bool manual) { _grids->OnMediaQuery(targetId, manual); }
void ZvVxPanels::OnMediaList(const std::string& gridId) { _grids->OnMediaList(gridId); }

void ZvVxPanels::EnsureVxPollAll() { _polls->EnsureVxPollAll(); }
void ZvVxPanels::PumpThumbs() { _thumbs->PumpThumbs(); }
void ZvVxPanels::LabelFollow(WidgetUI& label) { _follow->VxLabelFollow(label); }
void ZvVxPanels::ProgressFollow(WidgetUI& slider) { _follow->VxProgressFollow(slider); }

const ZvProject* ZvVxPanels::Project() const { return _panel.Project(); }
// Shares ownership, for work that spans frames: the walk in ZvVxPolls keeps its widgets valid this
// way even if the screen moves to another project.
std::shared_ptr<const ZvProject> ZvVxPanels::ProjectRef() const { return _panel.project; }
double ZvVxPanels::Now() const { return _canvas.RealTime(); }

std::string ZvVxPanels::VxBaseUrl(const ZvWidget& w) const { return ZvVxRequests::VxBaseUrl(Project(), &w); }

// The latest call wins the shared line: after lines for panels A and B are set in that order, a
// message with an empty oid shows on B's.
void ZvVxPanels::SetStatusLine(const std::string& panelId, platform::UiText* text) {
  _vxStatTxts[panelId] = text;
  _vxStatTxt = text;
}

void ZvVxPanels::VxStat(const std::string& msg, const std::string& oid) {
  platform::UiText* target = nullptr;
  // An entry stays in the map after its text object is destroyed; Get() then yields nullptr and
  // the shared line stands in, as it does for an unknown oid.
  if (!oid.empty())
    if (auto it = _vxStatTxts.find(oid); it != _vxStatTxts.end()) target = it->second.Get();
  if (!target) target = _vxStatTxt.Get();
  if (target) {
    target->SetText(ZvVxText::Shown(msg));
    target->Object()->SetActive(!msg.empty());
  }
  ZvLog::I("Vexlo 面板：{0}", ZvLog::Quote(msg));
}

void ZvVxPanels::Request(const std::string& url, const std::string& json, const std::string& ownerId, ReplyFn done) {
  const Handle h = Self();
  Track(_bridge->VxHttp(
      url, json,
      [h, done = std::move(done)](const std::string& reply) {
        // done is handed the live panels, so callers need not capture a pointer that could outlast
        // them.
        if (ZvVxPanels* p = h.Get()) done(*p, reply);
      },
      ownerId));
}

void ZvVxPanels::RequestJson(const std::string& url, const std::string& json, const std::string& ownerId,
                             JsonReplyFn done) {
  Request(url, json, ownerId, [done = std::move(done)](ZvVxPanels& p, const std::string& reply) {
    if (ZvVxReply::IsFailure(reply)) return done(p, reply, nullptr);
    // The limit is inclusive: a reply of 65536 bytes is parsed here, one of 65537 goes to the
    // pool.
    if (reply.size() <= kParseOnUiBytes) {
      auto doc = ZvJson::Parse(reply, nullptr);
      // doc points into a local that dies on return, so the callback must copy what it wants to
      // keep.
      return done(p, reply, doc ? &*doc : nullptr);
    }
    auto slot = std::make_shared<Parse::Slot>();
    slot->text = reply;
    // The worker holds only the slot; the reply is handed on once the pump finds it finished.
    p._pool.Post([slot] {
      slot->doc = ZvJson::Parse(slot->text, nullptr);
      // The release store pairs with the acquire load in PumpCalls: a pump that sees finished set
      // also sees the complete doc. Setting it before doc is written would break that.
      slot->finished.store(true, std::memory_order_release);
    });
    p._parses.push_back(Parse{std::move(slot), done});
  });
}

void ZvVxPanels::VxPlay(const std::string& baseUrl, const ZvWidget& w, const std::string& rel) {
  Track(_cmds->VxPlay(baseUrl, w, rel));
}

void ZvVxPanels::VxPlayGroup(const std::string& baseUrl, const ZvWidget& w, const std::string& group) {
  Track(_cmds->VxPlayGroup(baseUrl, w, group));
}

void ZvVxPanels::VxCtlOn(const ZvWidget& control, const std::string& act) { Track(_cmds->VxCtlOn(control, act)); }

void ZvVxPanels::VxSeekTo(const ZvWidget& panel, double sec) { Track(_cmds->VxSeekTo(panel, sec)); }

// Null calls are dropped here because PumpCalls dereferences its entries unchecked.
void ZvVxPanels::Track(std::shared_ptr<ZvVxCall> call) {
  if (call) _inflight.push_back(std::move(call));
}

void ZvVxPanels::PumpCalls() {
  // A reply may start the next request of its chain: it joins the lists for the next frame.
  if (!_inflight.empty()) {
    std::vector<std::shared_ptr<ZvVxCall>> calls;
    // Callbacks may push into _inflight during the loop, which would invalidate iterators over it,
    // so the loop runs on a local list. With calls 1, 2, 3 where only 2 finishes and starts call
    // 4, _inflight ends as 1, 4, 3. InFlight() read inside a callback leaves out the calls not yet
    // polled in this pass.
    calls.swap(_inflight);
    for (auto& call : calls)
      if (!call->Poll()) _inflight.push_back(std::move(call));
  }
  if (!_parses.empty()) {
    std::vector<Parse> parses;
    parses.swap(_parses);
    for (auto& job : parses) {
      if (!job.slot->finished.load(std::memory_order_acquire)) {
        _parses.push_back(std::move(job));
        continue;
      }
      // The job keeps the slot alive through the call below, so doc is valid only until done
      // returns; it is nullptr when the text was not JSON.
      Json* doc = job.slot->doc ? &*job.slot->doc : nullptr;
      job.done(*this, job.slot->text, doc);
    }
  }
}
