// The per-frame poll schedule: the bound widgets of the project with their due times, silence
// reports, and the polls handed to the pool's bounded share.
#include "devices/ZvPoller.h"

#include <algorithm>
#include <unordered_set>

#include "devices/ZvDeviceCore.h"
#include "devices/ZvDeviceHost.h"
#include "devices/ZvPing.h"
#include "devices/ZvPollProbes.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/sys/Scheduler.h"

namespace {

// Clears the in-flight mark when the poll item ends or is refused, whatever happens in it.
class InFlightMark {
 public:
  InFlightMark(std::shared_ptr<ZvDeviceCore> core, std::string widgetId)
      : _core(std::move(core)), _widgetId(std::move(widgetId)) {}
  ~InFlightMark() { _core->_pollInFlight.Erase(_widgetId); }
  InFlightMark(const InFlightMark&) = delete;
  InFlightMark& operator=(const InFlightMark&) = delete;

 private:
  std::shared_ptr<ZvDeviceCore> _core;
  std::string _widgetId;
};

// A pool item never lets a failure escape its thread.
template <class F>
auto Guarded(F fn) {
  return [fn = std::move(fn)]() mutable {
    try {
      fn();
    } catch (const std::exception& e) {
      ZvLog::E("{0}", std::string("状态轮询失败: ") + e.what());
    } catch (...) {
      ZvLog::E("{0}", "状态轮询失败");
    }
  };
}

}  // namespace

ZvPoller::ZvPoller(std::shared_ptr<ZvDeviceCore> core) : _core(std::move(core)) {}

ZvPoller::~ZvPoller() = default;

void ZvPoller::TickBindTimeout() {
  ZvDeviceHost& host = _core->Host();
  auto project = host.Project();
  if (!project) return;
  std::vector<std::string> ids = _core->_bindWaits.TakeExpired(host.NowMs());
  for (const auto& id : ids) {
    const ZvWidget* w = project->FindWidget(id);
    if (!w || !w->bind.enable) continue;
    host.ApplyStateOnMain(id, ZvStateLook{false, w->bind.onFalseText, w->bind.onFalseFill, w->bind.onFalseImage});
  }
}

void ZvPoller::Rebuild(const std::shared_ptr<const ZvProject>& project, int64_t now) {
  ZvDeviceHost& host = _core->Host();
  _listed = project;
  _polls.clear();
  _due = {};
  // Ids are not unique: the first widget of an id that gets as far as its schedule owns it, and
  // later ones with that id are never due (they would always find it just renewed).
  std::unordered_set<std::string> scheduled;
  for (const auto& page : project->pages) {
    for (const auto& w : page.widgets) {
      const auto& b = w.bind;
      if (!b.enable) continue;
      const std::string& tid = b.sourceTargetId;
      Poll poll;
      int period = b.pollMs;
      if (b.mode == "read" && b.pollCmd.empty()) {  // watching only
        if (tid.empty()) continue;
        poll.kind = Kind::Watch;
      } else if (b.sourceKind == "ping") {
        poll.kind = Kind::Ping;
        period = b.pingMs;
        poll.probeHost = b.pingHost;
        if (poll.probeHost.empty())
          if (const ZvTarget* t = project->FindTarget(tid)) poll.probeHost = t->ip;
        if (poll.probeHost.empty()) {
          if (ZvDeviceCore::PingLast().InsertIfAbsent("@nohost:" + w.id, false))
            host.DiagRun("Ping 跳过：控件「" + w.id + "」没填 Ping 目标，通讯目标也没有 IP");
          continue;
        }
      } else if (b.sourceKind == "pjlink") {
        poll.kind = Kind::Pjlink;
        period = b.pjMs;
        poll.probeHost = b.pjIp;
        if (poll.probeHost.empty()) continue;
      } else if (tid.empty() || b.pollCmd.empty()) {
        continue;
      }
      if (!scheduled.insert(w.id).second) continue;
      poll.periodMs = std::max(kMinPeriodMs, period);
      poll.widget = std::shared_ptr<const ZvWidget>(project, &w);
      // A schedule outlives project uploads; a widget seen for the first time only gets one.
      auto due = _pollDue.try_emplace(w.id, now + poll.periodMs).first->second;
      _due.emplace(due, _polls.size());
      _polls.push_back(std::move(poll));
    }
  }
}

void ZvPoller::TickTogglePoll() {
  ZvDeviceHost& host = _core->Host();
  if (_core->Stopped()) return;
  auto project = host.Project();
  if (!project) return;
  const int64_t now = host.NowMs();
  if (project != _listed) Rebuild(project, now);
  if (_due.empty() || _due.top().first > now) return;
  // What is due now is handled in document order, as a walk over the pages would.
  _dueNow.clear();
  while (!_due.empty() && _due.top().first <= now) {
    _dueNow.push_back(_due.top().second);
    _due.pop();
  }
  std::sort(_dueNow.begin(), _dueNow.end());
  for (size_t index : _dueNow) {
    const Poll& poll = _polls[index];
    const int64_t next = now + poll.periodMs;
    _pollDue[poll.widget->id] = next;
    _due.emplace(next, index);
    Start(poll, now);
  }
}

void ZvPoller::Start(const Poll& poll, int64_t now) {
  const ZvWidget& w = *poll.widget;
  const auto& b = w.bind;
  const std::string& tid = b.sourceTargetId;
  if (poll.kind == Kind::Watch) {
    if (now >= _core->_devRecvAt.Get(tid, 0) + poll.periodMs) _core->ReportSilence(w);
    return;
  }
  // One poll per widget at a time: while it runs, its result is still to come, so nothing is
  // reported and nothing new is sent.
  if (_core->_pollInFlight.Has(w.id)) return;
  bool silent = false;
  if (poll.kind == Kind::Command) {
    int64_t sentAt = 0;
    silent = _core->_pollSentAt.TryGet(w.id, &sentAt) && _core->_pollAnsweredAt.Get(w.id, -1) != sentAt &&
             _core->_devRecvAt.Get(tid, 0) <= sentAt;
  }
  if (!_core->_pollInFlight.InsertIfAbsent(w.id, true)) return;
  auto mark = std::make_shared<InFlightMark>(_core, w.id);
  auto core = _core;
  auto widget = poll.widget;
  // A poll that finds no free worker of the share is dropped with its mark and waits for its
  // next due time.
  switch (poll.kind) {
    case Kind::Watch:
      break;
    case Kind::Ping: {
      int timeoutMs = std::max(kMinPeriodMs, b.pingTimeoutMs);
      _core->Host().Pool().TryPost(Guarded([core, mark, widgetId = w.id, host = poll.probeHost, timeoutMs] {
        bool up = core->Probes()->PingHost(host, timeoutMs);
        auto current = core->Host().Project();
        if (const ZvWidget* found = current ? current->FindWidget(widgetId) : nullptr) core->ApplyBindState(*found, up);
      }));
      break;
    }
    case Kind::Pjlink:
      _core->Host().Pool().TryPost(Guarded([core, mark, widgetId = w.id, host = poll.probeHost, pwd = b.pjPwd] {
        platform::Result<int> state = core->Probes()->PjlinkQueryPower(host, pwd);
        if (!state && !state.Err().text.empty())
          ZvLog::W("{0}", "PJLink 状态查询失败 " + host + "：" + state.Err().text);
        auto current = core->Host().Project();
        if (const ZvWidget* found = current ? current->FindWidget(widgetId) : nullptr)
          core->ApplyBindState(*found, state && *state == 1);
      }));
      break;
    case Kind::Command:
      // The silence of the last poll is reported on the worker, just before the next command
      // goes out, so it can never land after this poll's own result.
      if (_core->Host().Pool().TryPost(
              Guarded([core, mark, widget, tid, cmd = b.pollCmd, fmt = b.pollCmdHex ? "hex" : "ascii", silent, now] {
                if (silent) core->ReportSilence(*widget);
                ZvSendResult r = core->SendToTarget(tid, cmd, fmt);
                if (r.ok && !r.bytes.empty()) {
                  core->_pollAnsweredAt.Set(widget->id, now);
                  core->OnDeviceData(tid, r.text, r.bytes);
                }
              })))
        _core->_pollSentAt.Set(w.id, now);
      break;
  }
}
