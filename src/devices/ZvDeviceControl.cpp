// The device-control facade: forwards to the shared core, the poller and the transport.
#include "devices/ZvDeviceControl.h"

#include "devices/ZvDeviceCore.h"
#include "devices/ZvDeviceHost.h"
#include "devices/ZvPoller.h"
#include "devices/ZvReadValue.h"

ZvDeviceControl::ZvDeviceControl(std::shared_ptr<ZvDeviceHost> host)
    : _core(std::make_shared<ZvDeviceCore>(std::move(host))), _poller(std::make_unique<ZvPoller>(_core)) {}

ZvDeviceControl::~ZvDeviceControl() = default;

std::string ZvDeviceControl::SubstValue(std::string_view text, std::string_view value) {
  return ZvReadValue::SubstValue(text, value);
}

bool ZvDeviceControl::ValueToPercent(std::string_view value, double min, double max, std::string* percentText) {
  return ZvReadValue::ValueToPercent(value, min, max, percentText);
}

void ZvDeviceControl::RegisterBindWait(const std::string& targetId) {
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
  _core->_bindFreezeUntil.Set(widgetId, untilMs);
}

void ZvDeviceControl::TickBindTimeout() { _poller->TickBindTimeout(); }
void ZvDeviceControl::TickTogglePoll() { _poller->TickTogglePoll(); }

void ZvDeviceControl::ApplyBindState(const ZvWidget& widget, bool hit) { _core->ApplyBindState(widget, hit); }

void ZvDeviceControl::ApplyReadState(const ZvWidget& widget, const std::string& text, const std::string& textColor,
                                     bool hasVal, float val, bool hasSpan, float span) {
  _core->ApplyReadState(widget, text, textColor, hasVal, val, hasSpan, span);
}

void ZvDeviceControl::SetProbes(std::shared_ptr<ZvPollProbes> probes) { _core->SetProbes(std::move(probes)); }

int64_t ZvDeviceControl::DevRecvAt(const std::string& targetId) const { return _core->_devRecvAt.Get(targetId, 0); }
