// Device control as the run host sees it: transport, reply matching, read values, polling, waits,
// projectors, the PC agent, Wake-on-LAN and reachability.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ZvDeviceService.h"
#include "devices/ZvLooks.h"

class ZvDeviceCore;
class ZvDeviceHost;
class ZvPoller;
class ZvPollProbes;
struct ZvWidget;

class ZvDeviceControl : public ZvDeviceService {
 public:
  explicit ZvDeviceControl(std::shared_ptr<ZvDeviceHost> host);
  ~ZvDeviceControl() override;
  ZvDeviceControl(const ZvDeviceControl&) = delete;
  ZvDeviceControl& operator=(const ZvDeviceControl&) = delete;

  static std::string SubstValue(std::string_view text, std::string_view value);
  static bool ValueToPercent(std::string_view value, double min, double max, std::string* percentText);

  // ZvDeviceService. Stop also ends running ping programs (their pool items then finish at once).
  void RegisterBindWait(const std::string& targetId) override;
  ZvSendResult SendToTarget(const std::string& targetId, const std::string& command,
                            const std::string& format) override;
  void OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes) override;
  void FreezeBind(const std::string& widgetId, int64_t untilMs) override;
  void TickBindTimeout() override;
  void TickTogglePoll() override;
  void Stop() override;
  platform::Result<std::string> PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on) override;
  void WakeOnLan(const std::string& mac, const std::string& ip, const std::string& label) override;
  platform::Result<std::string> SysCtlSend(const std::string& ip, const std::string& op, int step) override;

  // The freeze-tested hand-offs. Any thread.
  void ApplyBindState(const ZvWidget& widget, bool hit);
  void ApplyReadState(const ZvWidget& widget, ZvReadLook look);
  // The ping and PJLink probes of state polls (failing quietly until set).
  void SetProbes(std::shared_ptr<ZvPollProbes> probes);
  // Host time of the last reply of the target, 0 when none came.
  int64_t DevRecvAt(const std::string& targetId) const;

  static std::string SysOpName(const std::string& op);
  static const std::vector<std::string> kSysOps;
  // Reachability with the change-only "run.txt" line. Blocking: workers only.
  bool PingHost(const std::string& host, int timeoutMs);

 private:
  std::shared_ptr<ZvDeviceCore> _core;
  std::unique_ptr<ZvPoller> _poller;
};
