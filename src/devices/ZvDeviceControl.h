// Device control as the run host sees it: transport, reply matching, read values, polling, waits,
// projectors, the PC agent, Wake-on-LAN and reachability.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ZvDeviceTransport.h"

class ZvDeviceCore;
class ZvDeviceHost;
class ZvPoller;
class ZvPollProbes;
struct ZvWidget;

class ZvDeviceControl {
 public:
  explicit ZvDeviceControl(std::shared_ptr<ZvDeviceHost> host);
  ~ZvDeviceControl();
  ZvDeviceControl(const ZvDeviceControl&) = delete;
  ZvDeviceControl& operator=(const ZvDeviceControl&) = delete;

  static std::string SubstValue(std::string_view text, std::string_view value);
  static bool ValueToPercent(std::string_view value, double min, double max, std::string* percentText);

  // Any thread.
  void RegisterBindWait(const std::string& targetId);
  // Blocking (up to the protocol's limits): workers only. Never throws.
  ZvSendResult SendToTarget(const std::string& targetId, const std::string& command, const std::string& format);
  // A reply of targetId for every widget bound to it; bytes empty: the text's bytes. Any thread.
  void OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes);
  // Results for the widget are dropped until untilMs (host time). Any thread.
  void FreezeBind(const std::string& widgetId, int64_t untilMs);
  // UI thread, each frame, in this order.
  void TickBindTimeout();
  void TickTogglePoll();
  // When the host stops: no poll starts any more and running ping programs are ended (their
  // pool items then finish at once). Any thread.
  void Stop();

  // The freeze-tested hand-offs. Any thread.
  void ApplyBindState(const ZvWidget& widget, bool hit);
  void ApplyReadState(const ZvWidget& widget, const std::string& text, const std::string& textColor, bool hasVal,
                      float val, bool hasSpan, float span);
  // The ping and PJLink probes of state polls (failing quietly until set).
  void SetProbes(std::shared_ptr<ZvPollProbes> probes);
  // Host time of the last reply of the target, 0 when none came.
  int64_t DevRecvAt(const std::string& targetId) const;

  // Projector power; returns the error text, empty on success; *reply gets the reply line.
  // Blocking: workers only. The password is never logged.
  std::string PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on, std::string* reply);
  // Magic packets to UDP 9090 of the broadcast, ip and its a.b.c.255; only logs. Workers only.
  void WakeOnLan(const std::string& mac, const std::string& ip, const std::string& label);
  // One PC agent operation; returns the error text, empty on success; *msg gets the agent's
  // message. Blocking: workers only.
  std::string SysCtlSend(const std::string& ip, const std::string& op, int step, std::string* msg);
  static std::string SysOpName(const std::string& op);
  static const std::vector<std::string> kSysOps;
  // Reachability with the change-only "run.txt" line. Blocking: workers only.
  bool PingHost(const std::string& host, int timeoutMs);

 private:
  std::shared_ptr<ZvDeviceCore> _core;
  std::unique_ptr<ZvPoller> _poller;
};
