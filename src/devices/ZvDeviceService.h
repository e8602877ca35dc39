// The device calls of the run host: ZvDeviceControl answers them, tests record them, and a host
// without device control has the stand-in below.
#pragma once

#include <cstdint>
#include <string>

#include "devices/ZvDeviceTransport.h"
#include "platform/sys/Result.h"

class ZvDeviceService {
 public:
  virtual ~ZvDeviceService() = default;

  // Notes that a reply of the target is awaited. Any thread.
  virtual void RegisterBindWait(const std::string& targetId) = 0;
  // One blocking exchange with the target (up to the protocol's limits): workers only. Never
  // throws.
  virtual ZvSendResult SendToTarget(const std::string& targetId, const std::string& command,
                                    const std::string& format) = 0;
  // A reply of the target for every widget bound to it; bytes empty: the text's bytes. Any thread.
  virtual void OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes) = 0;
  // Results for the widget are dropped until untilMs (host time). Any thread.
  virtual void FreezeBind(const std::string& widgetId, int64_t untilMs) = 0;
  // UI thread, each frame, in this order.
  virtual void TickBindTimeout() = 0;
  virtual void TickTogglePoll() = 0;
  // The host stops: no poll starts any more and what can be woken (ping programs) ends now.
  virtual void Stop() = 0;

  // Projector power: the reply line; a failure carries the reply line, when one came, in its
  // `reply`. Blocking: workers only. The password is never logged.
  virtual platform::Result<std::string> PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on) = 0;
  // Magic packets to UDP 9090 of the broadcast, ip and its a.b.c.255; only logs. Workers only.
  virtual void WakeOnLan(const std::string& mac, const std::string& ip, const std::string& label) = 0;
  // One PC agent operation: the agent's message. Blocking: workers only.
  virtual platform::Result<std::string> SysCtlSend(const std::string& ip, const std::string& op, int step) = 0;
};

// Until device control is wired: every exchange, projector and agent call fails with
// "设备控制未接入"; the rest does nothing.
class ZvNullDeviceService : public ZvDeviceService {
 public:
  static constexpr const char* kNotWired = "设备控制未接入";

  void RegisterBindWait(const std::string&) override {}
  ZvSendResult SendToTarget(const std::string&, const std::string&, const std::string&) override;
  void OnDeviceData(const std::string&, const std::string&, const std::string&) override {}
  void FreezeBind(const std::string&, int64_t) override {}
  void TickBindTimeout() override {}
  void TickTogglePoll() override {}
  void Stop() override {}
  platform::Result<std::string> PjlinkSetPower(const std::string&, const std::string&, bool) override;
  void WakeOnLan(const std::string&, const std::string&, const std::string&) override {}
  platform::Result<std::string> SysCtlSend(const std::string&, const std::string&, int) override;
};
