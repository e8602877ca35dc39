// The device-control facade: forwards to the shared core, the poller, the transport and clients.
#include "devices/ZvDeviceControl.h"

#include "devices/ZvDeviceCore.h"
#include "devices/ZvDeviceHost.h"
#include "devices/ZvPing.h"
#include "devices/ZvPjlink.h"
#include "devices/ZvPollProbes.h"
#include "devices/ZvPoller.h"
#include "devices/ZvReadValue.h"
#include "devices/ZvSysCtl.h"
#include "devices/ZvWakeOnLan.h"

namespace {

// The poller's probes: the real ping (its change lines go to the host) and the PJLink query.
class ZvClientProbes : public ZvPollProbes {
 public:
  // Shares ownership of both, so a poll still holding these probes keeps the host and the ping
  // programs alive.
  ZvClientProbes(std::shared_ptr<ZvDeviceHost> host, std::shared_ptr<ZvPingPrograms> programs)
      : _host(std::move(host)), _programs(std::move(programs)) {}
  bool PingHost(const std::string& host, int timeoutMs) override {
    // Has to be a named local: it must last until the ping returns, and a temporary would end at
    // this line.
    ZvPingPrograms::Scope scope(_programs.get());
    return ZvPing::PingHost(*_host, host, timeoutMs);
  }
  platform::Result<int> PjlinkQueryPower(const std::string& ip, const std::string& pwd) override {
    return ZvPjlink::PjlinkQueryPower(ip, pwd);
  }

 private:
  std::shared_ptr<ZvDeviceHost> _host;
  std::shared_ptr<ZvPingPrograms> _programs;
};

}  // namespace

const std::vector<std::string> ZvDeviceControl::kSysOps(ZvSysCtl::kAgentOps.begin(), ZvSysCtl::kAgentOps.end());

// The core is declared before the poller in the class, so it exists when the poller is built on
// it. It gets a copy of the host pointer, because the body still needs the original.
ZvDeviceControl::ZvDeviceControl(std::shared_ptr<ZvDeviceHost> host)
    : _core(std::make_shared<ZvDeviceCore>(host)), _poller(std::make_unique<ZvPoller>(_core)) {
  // The probes hold the host and the ping programs but not the core, so they add no reference back
  // to it.
  _core->SetProbes(std::make_shared<ZvClientProbes>(std::move(host), _core->PingPrograms()));
}

// Defaulted here rather than in the header because deleting the poller needs its full type. The
// poller goes first, then this object's share of the core.
ZvDeviceControl::~ZvDeviceControl() = default;

std::string ZvDeviceControl::SubstValue(std::string_view text, std::string_view value) {
  return ZvReadValue::SubstValue(text, value);
}

bool ZvDeviceControl::ValueToPercent(std::string_view value, double min, double max, std::string* percentText) {
  return ZvReadValue::ValueToPercent(value, min, max, percentText);
}

void ZvDeviceControl::RegisterBindWait(const std::string& targetId) {
  // The local pointer keeps this project alive while its widgets are walked, even if the host
  // changes to another one meanwhile. With no project the call does nothing.
  auto project = _core->Host().Project();
  _core->_bindWaits.RegisterBindWait(project.get(), targetId, _core->Host().NowMs());
}

ZvSendResult ZvDeviceControl::SendToTarget(const std::string& targetId, const std::string& command,
                                           const std::string& format) {
  return _core->SendToTarget(targetId, command, format);
}

void ZvDeviceControl::OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes) {
  _core->OnDeviceData(targetId, text, bytes);
}

void ZvDeviceControl::FreezeBind(const std::string& widgetId, int64_t untilMs) {
  // The time is stored as given and the current time is not added, so the caller passes the moment
  // the freeze ends, not its length.
  _core->_bindFreezeUntil.Set(widgetId, untilMs);
}

// Both ticks run on the poller, which shares this object's core and so sees the same state as the
// calls above.
void ZvDeviceControl::TickBindTimeout() { _poller->TickBindTimeout(); }
void ZvDeviceControl::TickTogglePoll() { _poller->TickTogglePoll(); }

void ZvDeviceControl::ApplyBindState(const ZvWidget& widget, bool hit) { _core->ApplyBindState(widget, hit); }

void ZvDeviceControl::ApplyReadState(const ZvWidget& widget, ZvReadLook look) {
  _core->ApplyReadState(widget, std::move(look));
}

// Takes the place of the probes set in the constructor. PingHost and PjlinkSetPower below do not
// go through them, so substitutes leave those two calls as they are.
void ZvDeviceControl::SetProbes(std::shared_ptr<ZvPollProbes> probes) { _core->SetProbes(std::move(probes)); }

// A target without an entry gives 0, so test for 0 before working out an age from the result.
int64_t ZvDeviceControl::DevRecvAt(const std::string& targetId) const { return _core->_devRecvAt.Get(targetId, 0); }

platform::Result<std::string> ZvDeviceControl::PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on) {
  return ZvPjlink::PjlinkSetPower(ip, pwd, on);
}

void ZvDeviceControl::WakeOnLan(const std::string& mac, const std::string& ip, const std::string& label) {
  ZvWakeOnLan::WakeOnLan(_core->Host(), mac, ip, label);
}

platform::Result<std::string> ZvDeviceControl::SysCtlSend(const std::string& ip, const std::string& op, int step) {
  return ZvSysCtl::SysCtlSend(ip, op, step);
}

std::string ZvDeviceControl::SysOpName(const std::string& op) { return ZvSysCtl::SysOpName(op); }

bool ZvDeviceControl::PingHost(const std::string& host, int timeoutMs) {
  // The scope gets a raw pointer, so the programs must stay alive until the ping returns. This is
  // the same pairing the poller's probes use, so direct pings and polled ones are tied to the same
  // set of programs.
  ZvPingPrograms::Scope scope(_core->PingPrograms().get());
  return ZvPing::PingHost(_core->Host(), host, timeoutMs);
}

// Only the core is told to stop; the poller object itself stays until the destructor.
void ZvDeviceControl::Stop() { _core->Stop(); }
