// The per-frame walk over every bound widget of the project: schedules, silence reports, polls.
#include "devices/ZvPoller.h"

#include <algorithm>

#include "devices/ZvDeviceCore.h"
#include "devices/ZvDeviceHost.h"
#include "devices/ZvPollProbes.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/sys/Scheduler.h"

namespace {

// Clears the in-flight mark when the poll item ends, whatever happens in it.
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

void ZvPoller::TickBindTimeout() {
  ZvDeviceHost& host = _core->Host();
  auto project = host.Project();
  if (!project) return;
  std::vector<std::string> ids = _core->_bindWaits.TakeExpired(host.NowMs());
  for (const auto& id : ids) {
    const ZvWidget* w = project->FindWidget(id);
    if (!w || !w->bind.enable) continue;
    host.ApplyStateOnMain(id, false, w->bind.onFalseText, w->bind.onFalseFill, w->bind.onFalseImage);
  }
}

bool ZvPoller::DueNow(const std::string& widgetId, int64_t now, int64_t periodMs) {
  auto due = _pollDue.find(widgetId);
  if (due == _pollDue.end()) {
    _pollDue.emplace(widgetId, now + periodMs);  // first sight only schedules
    return false;
  }
  if (now < due->second) return false;
  due->second = now + periodMs;
  return true;
}

void ZvPoller::TickTogglePoll() {
  ZvDeviceHost& host = _core->Host();
  auto project = host.Project();
  if (!project) return;
  const int64_t now = host.NowMs();
  for (const auto& page : project->pages) {
    for (const auto& w : page.widgets) {
      const auto& b = w.bind;
      if (!b.enable) continue;
      const std::string& tid = b.sourceTargetId;

      if (b.mode == "read" && b.pollCmd.empty()) {  // watching only
        if (tid.empty()) continue;
        const int64_t d = std::max(kMinPeriodMs, b.pollMs);
        if (!DueNow(w.id, now, d)) continue;
        if (now >= _core->_devRecvAt.Get(tid, 0) + d)
          _core->ApplyReadState(w, "", b.readNoReplyColor, false, 0, false, 0);
        continue;
      }

      enum class Kind { Ping, Pjlink, Command } kind = Kind::Command;
      std::string probeHost;
      int periodMs = b.pollMs;
      if (b.sourceKind == "ping") {
        kind = Kind::Ping;
        periodMs = b.pingMs;
        probeHost = b.pingHost;
        if (probeHost.empty())
          if (const ZvTarget* t = project->FindTarget(tid)) probeHost = t->ip;
        if (probeHost.empty()) {
          if (ZvDeviceCore::PingLast().InsertIfAbsent("@nohost:" + w.id, false))
            host.DiagRun("Ping 跳过：控件「" + w.id + "」没填 Ping 目标，通讯目标也没有 IP");
          continue;
        }
      } else if (b.sourceKind == "pjlink") {
        kind = Kind::Pjlink;
        periodMs = b.pjMs;
        probeHost = b.pjIp;
        if (probeHost.empty()) continue;
      } else if (tid.empty() || b.pollCmd.empty()) {
        continue;
      }

      const int64_t d = std::max(kMinPeriodMs, periodMs);
      if (!DueNow(w.id, now, d)) continue;

      if (kind == Kind::Command) {
        int64_t sentAt = 0;
        if (_core->_pollSentAt.TryGet(w.id, &sentAt) && _core->_devRecvAt.Get(tid, 0) <= sentAt) {
          if (b.mode == "read")
            _core->ApplyReadState(w, "", b.readNoReplyColor, false, 0, false, 0);
          else
            _core->ApplyBindState(w, false);
        }
      }
      // One poll per widget at a time: a silent device must not pile up pool items.
      if (!_core->_pollInFlight.InsertIfAbsent(w.id, true)) continue;
      auto mark = std::make_shared<InFlightMark>(_core, w.id);
      auto core = _core;
      std::string widgetId = w.id;
      switch (kind) {
        case Kind::Ping: {
          int timeoutMs = std::max(kMinPeriodMs, b.pingTimeoutMs);
          host.Pool().Post(Guarded([core, mark, widgetId, probeHost, timeoutMs] {
            bool up = core->Probes()->PingHost(probeHost, timeoutMs);
            auto current = core->Host().Project();
            if (const ZvWidget* found = current ? current->FindWidget(widgetId) : nullptr)
              core->ApplyBindState(*found, up);
          }));
          break;
        }
        case Kind::Pjlink: {
          std::string pwd = b.pjPwd;
          host.Pool().Post(Guarded([core, mark, widgetId, probeHost, pwd] {
            std::string err;
            int state = core->Probes()->PjlinkQueryPower(probeHost, pwd, &err);
            if (state < 0 && !err.empty()) ZvLog::W("{0}", "PJLink 状态查询失败 " + probeHost + "：" + err);
            auto current = core->Host().Project();
            if (const ZvWidget* found = current ? current->FindWidget(widgetId) : nullptr)
              core->ApplyBindState(*found, state == 1);
          }));
          break;
        }
        case Kind::Command: {
          _core->_pollSentAt.Set(w.id, now);
          std::string cmd = b.pollCmd;
          std::string fmt = b.pollCmdHex ? "hex" : "ascii";
          host.Pool().Post(Guarded([core, mark, tid, cmd, fmt] {
            ZvSendResult r = core->SendToTarget(tid, cmd, fmt);
            if (r.ok && !r.bytes.empty()) core->OnDeviceData(tid, r.text, r.bytes);
          }));
          break;
        }
      }
    }
  }
}
