// The state polls of the media-player panels.
#include "media/view/ZvVxPolls.h"

#include <algorithm>
#include <set>
#include <utility>

#include "media/stream/ZvVxBridge.h"
#include "media/stream/ZvVxRequests.h"
#include "media/view/ZvVxCtlBar.h"
#include "media/view/ZvVxPanels.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"

using platform::UiWait;

namespace {

// The first match wins: a player panel owns itself, then comes the widget's own vxOwner, then the
// first control or seek action that names an owner. An action with an empty vxOwner is passed
// over, so actions naming "" and then "p1" give "p1". The result refers into w or to the static
// empty string, so it must not outlive w.
const std::string& OwnerOfWidget(const ZvWidget& w) {
  static const std::string kNone;
  if (w.type == ZvWidgetType::Vexlo || w.type == ZvWidgetType::Qzora) return w.id;
  if (!w.vxOwner.empty()) return w.vxOwner;
  for (const auto& [event, acts] : w.actions)
    for (const ZvAction& a : acts)
      if ((a.kind == ZvActionKind::VxCtl || a.kind == ZvActionKind::VxSeek) && !a.vxOwner.empty()) return a.vxOwner;
  return kNone;
}

}  // namespace

// The walk over the owners: one request at a time, then a second's pause. The owner list of a
// project is the same every pass, so it is collected once per project.
struct ZvVxPolls::PollAll {
  std::shared_ptr<const ZvProject> project;
  std::vector<std::string> owners;
  size_t next = 0;
  // The project is sampled only when a pass starts, so a switch of project takes effect with the
  // next pass.
  bool walking = false;
  bool busy = false;
};

ZvVxPolls::~ZvVxPolls() {
  if (_vxPollAllCo) _p.Canvas().Routines().Cancel(_vxPollAllCo);
}

std::vector<std::string> ZvVxPolls::OwnersOf(const ZvProject& project) {
  std::vector<std::string> out;
  std::set<std::string, std::less<>> seen;
  for (const ZvPage& page : project.pages)
    for (const ZvWidget& w : page.widgets) {
      const std::string& id = OwnerOfWidget(w);
      // Owners keep the order of their first appearance: widgets owned by a, b, a give a, b.
      if (!id.empty() && seen.insert(id).second) out.push_back(id);
    }
  return out;
}

// Repeated calls are harmless, as a stored id means the routine exists. It ends only when the
// panels are gone, so the id never needs clearing for a restart.
void ZvVxPolls::EnsureVxPollAll() {
  if (_vxPollAllCo) return;
  auto st = std::make_shared<PollAll>();
  const ZvVxPanels::Handle h = _p.Self();
  _vxPollAllCo = _p.Canvas().Root()->StartRoutine("", UiWait::NextFrame(), [h, st]() -> UiWait {
    ZvVxPanels* p = h.Get();
    if (!p) return UiWait::Done();
    if (st->busy) return UiWait::NextFrame();
    if (!st->walking) {
      std::shared_ptr<const ZvProject> project = p->ProjectRef();
      if (!project) return UiWait::Seconds(kPollSeconds);
      // Comparing addresses is enough: st->project keeps the old project alive, so a new one
      // cannot reuse its address.
      if (project != st->project) {
        st->project = project;
        st->owners = OwnersOf(*project);
      }
      st->next = 0;
      st->walking = true;
    }
    while (st->next < st->owners.size()) {
      // next moves on before the checks, so owners without a widget or an address are skipped
      // within the same step. With a, b, c and no address for b, the step after a's reply goes
      // straight to c.
      const ZvWidget* w = st->project->FindWidgetById(st->owners[st->next++]);
      if (!w || p->VxBaseUrl(*w).empty()) continue;
      // Must be set before the request starts: a poll with no address calls done at once, and
      // setting busy afterwards would leave the walk waiting forever.
      st->busy = true;
      // The pass holds its project, so the widget stays valid while its request runs.
      auto finished = [st] { st->busy = false; };
      if (w->IsQz())
        p->Polls().QzPollOne(*w, finished);
      else
        p->Polls().VxPollOne(*w, finished);
      return UiWait::NextFrame();
    }
    st->walking = false;
    return UiWait::Seconds(kPollSeconds);
  });
}

void ZvVxPolls::QzPollOne(const ZvWidget& panel, std::function<void()> done) {
  const std::string base = _p.VxBaseUrl(panel);
  if (base.empty()) {
    if (done) done();
    return;
  }
  // A record is never removed while the panels live, and replies arrive only while they do.
  ZvVxRt* rt = &_p.State().VxRtOf(panel);
  // The callback holds the record and not the panel, so the widget need not outlive this call.
  _p.RequestJson(base + ZvVxRequests::kQzStatePath, "", "",
                 [rt, done](ZvVxPanels& p, const std::string& reply, Json* doc) {
                   // An empty or failed reply leaves the record as it was, while one that arrived
                   // but is not a JSON object resets the live state.
                   if (!reply.empty() && !ZvVxReply::IsFailure(reply)) {
                     if (doc && doc->is_object())
                       ZvVxState::QzApplyState(*rt, *doc, p.Now());
                     else
                       ZvVxState::VxResetLive(*rt, p.Now());
                   }
                   if (done) done();
                 });
}

void ZvVxPolls::VxPollOne(const ZvWidget& panel, std::function<void()> done) {
  const std::string base = _p.VxBaseUrl(panel);
  if (base.empty()) {
    if (done) done();
    return;
  }
  ZvVxRt* rt = &_p.State().VxRtOf(panel);
  // The path uses rt->win as it is at sending; a later change shows in the next poll's request.
  _p.RequestJson(base + ZvVxRequests::VxStatePath(rt->win), "", panel.id,
                 [rt, done](ZvVxPanels& p, const std::string& reply, Json* doc) {
                   // Unlike the Qzora poll, failures are passed on too, with a null doc, and
                   // ApplyVxState sorts them out.
                   ZvVxState::ApplyVxState(*rt, reply, doc, p.Now());
                   if (done) done();
                 });
}

void ZvVxPolls::VxPollState(const std::shared_ptr<WidgetUI>& bar) {
  platform::UiObject* go = bar->go.Get();
  if (!go) return;
  struct Step {
    bool busy = false;
    // Set by the reply callback, which cannot make the routine wait itself; the next step turns it
    // into the pause.
    bool replied = false;
  };
  auto st = std::make_shared<Step>();
  const ZvVxPanels::Handle h = _p.Self();
  go->StartRoutine("VxPollState", UiWait::NextFrame(), [h, bar, st]() -> UiWait {
    ZvVxPanels* p = h.Get();
    if (!p) return UiWait::Done();
    if (st->busy) return UiWait::NextFrame();
    if (st->replied) {
      st->replied = false;
      return UiWait::Seconds(kPollSeconds);
    }
    p->Ctl().RefreshCtlText(*bar);
    // Looked up afresh each round, since the project may have changed during the pause.
    const ZvWidget* owner = ZvVxState::VxRtOwnerOf(p->Project(), *bar->def);
    if (!owner || p->VxBaseUrl(*owner).empty()) return UiWait::Seconds(kPollSeconds);
    st->busy = true;
    auto finished = [h, bar, st] {
      st->busy = false;
      st->replied = true;
      if (ZvVxPanels* q = h.Get()) q->Ctl().RefreshCtlText(*bar);
    };
    // A Qzora owner is polled the Qzora way, as the all-panels poll does.
    if (owner->IsQz())
      p->Polls().QzPollOne(*owner, finished);
    else
      p->Polls().VxPollOne(*owner, finished);
    return UiWait::NextFrame();
  });
}
