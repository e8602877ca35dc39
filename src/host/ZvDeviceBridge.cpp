// Makes the device control of a run host, with the host side it calls.
#include "host/ZvDeviceBridge.h"

#include "devices/ZvDeviceControl.h"
#include "devices/ZvDeviceHost.h"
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

  void ApplyStateOnMain(const std::string& ctl, ZvStateLook look) override {
    if (auto lease = _life->Enter()) lease->ApplyStateOnMain(ctl, std::move(look));
  }

  void ApplyReadOnMain(const std::string& ctl, ZvReadLook look) override {
    if (auto lease = _life->Enter()) lease->ApplyReadOnMain(ctl, std::move(look));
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

}  // namespace

std::shared_ptr<ZvDeviceService> MakeDeviceControl(ZvHost& host) {
  return std::make_shared<ZvDeviceControl>(std::make_shared<HostForDevices>(host.Lifetime(), host.Pool()));
}
