// Plugs the device control into the run host in both directions.
#include "host/ZvDeviceBridge.h"

#include "devices/ZvDeviceControl.h"
#include "devices/ZvDeviceHost.h"
#include "host/ZvDeviceSeam.h"
#include "host/ZvHost.h"
#include "host/ZvHostLife.h"
#include "model/ZvLog.h"
#include "platform/sys/DeviceFacts.h"

namespace {

// The host as device control sees it. Pool items may outlive the host, so every call goes
// through a lease and does nothing once the host has stopped.
class HostForDevices : public ZvDeviceHost {
 public:
  HostForDevices(std::shared_ptr<ZvHostLife> life, platform::Scheduler& pool) : _life(std::move(life)), _pool(pool) {}

  std::shared_ptr<const ZvProject> Project() override {
    auto lease = _life->Enter();
    return lease ? lease->Project() : nullptr;
  }

  void PostMain(std::function<void()> work) override {
    if (auto lease = _life->Enter()) lease->PostMain(std::move(work));
  }

  void ApplyStateOnMain(const std::string& ctl, bool on, const std::string& text, const std::string& fill,
                        const std::string& image) override {
    if (auto lease = _life->Enter()) lease->ApplyStateOnMain(ctl, on, text, fill, image);
  }

  void ApplyReadOnMain(const std::string& ctl, const std::string& text, const std::string& tc, bool hasVal, double val,
                       bool hasSpan, double span) override {
    if (auto lease = _life->Enter()) lease->ApplyReadOnMain(ctl, text, tc, hasVal, val, hasSpan, span);
  }

  void LogLine(const std::string& text) override {
    if (auto lease = _life->Enter()) {
      lease->LogLine(text);
    } else {
      ZvLog::I("{0}", text);
    }
  }

  void DiagRun(const std::string& text) override { ZvHost::DiagRun(text); }
  int64_t NowMs() override { return ZvHost::NowMs(); }
  platform::Scheduler& Pool() override { return _pool; }
  std::string PersistentDataDir() override { return platform::Device().persistentDataPath; }

 private:
  std::shared_ptr<ZvHostLife> _life;
  platform::Scheduler& _pool;
};

// The action engine's device seam, answered by the device control.
class DeviceSeam : public ZvDeviceSeam {
 public:
  explicit DeviceSeam(std::shared_ptr<ZvDeviceControl> devices) : _devices(std::move(devices)) {}

  std::string SubstValue(std::string_view text, std::string_view value) override {
    return ZvDeviceControl::SubstValue(text, value);
  }
  bool ValueToPercent(std::string_view value, double min, double max, std::string* percentText) override {
    return ZvDeviceControl::ValueToPercent(value, min, max, percentText);
  }
  void RegisterBindWait(const std::string& targetId) override { _devices->RegisterBindWait(targetId); }
  SendResult SendToTarget(const std::string& targetId, const std::string& command, const std::string& format) override {
    ZvSendResult r = _devices->SendToTarget(targetId, command, format);
    return SendResult{r.ok, std::move(r.text), std::move(r.bytes), std::move(r.error)};
  }
  void OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes) override {
    _devices->OnDeviceData(targetId, text, bytes);
  }
  void FreezeBind(const std::string& widgetId, int64_t untilMs) override { _devices->FreezeBind(widgetId, untilMs); }
  void TickBindTimeout() override { _devices->TickBindTimeout(); }
  void TickTogglePoll() override { _devices->TickTogglePoll(); }
  void Stop() override { _devices->Stop(); }
  std::string PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on, std::string* reply) override {
    return _devices->PjlinkSetPower(ip, pwd, on, reply);
  }
  void WakeOnLan(const std::string& mac, const std::string& ip, const std::string& label) override {
    _devices->WakeOnLan(mac, ip, label);
  }
  std::string SysCtlSend(const std::string& ip, const std::string& op, int step, std::string* msg) override {
    return _devices->SysCtlSend(ip, op, step, msg);
  }
  std::string SysOpName(const std::string& op) override { return ZvDeviceControl::SysOpName(op); }
  const std::vector<std::string>& SysOps() override { return ZvDeviceControl::kSysOps; }

 private:
  std::shared_ptr<ZvDeviceControl> _devices;
};

}  // namespace

std::shared_ptr<ZvDeviceSeam> MakeDeviceBridge(ZvHost& host) {
  auto side = std::make_shared<HostForDevices>(host.Lifetime(), host.Pool());
  return std::make_shared<DeviceSeam>(std::make_shared<ZvDeviceControl>(side));
}
