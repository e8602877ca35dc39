// The device operations the action engine calls, as an interface so that tests record them and
// the device control plugs in behind it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZvDeviceSeam {
 public:
  // Outcome of one device exchange; never thrown, always returned.
  struct SendResult {
    bool ok = false;
    std::string text;   // reply as text
    std::string bytes;  // reply as received
    std::string error;  // why it failed
  };

  virtual ~ZvDeviceSeam() = default;

  // The command text with "{value}" and "{v}" (and "{time}") replaced by the value.
  virtual std::string SubstValue(std::string_view text, std::string_view value) = 0;
  // A control value and its range give a whole percent text "0".."100"; false when unusable.
  virtual bool ValueToPercent(std::string_view value, double min, double max, std::string* percentText) = 0;
  // Notes that a reply of the target is awaited; called on the thread that runs the action.
  virtual void RegisterBindWait(const std::string& targetId) = 0;
  // One blocking exchange with the target; called on workers only.
  virtual SendResult SendToTarget(const std::string& targetId, const std::string& command,
                                  const std::string& format) = 0;
  // Applies a reply to the widgets bound to the target.
  virtual void OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes) = 0;
  // Ignores poll and reply results for the widget until the host time untilMs.
  virtual void FreezeBind(const std::string& widgetId, int64_t untilMs) = 0;
  // Per-frame upkeep on the UI thread.
  virtual void TickBindTimeout() = 0;
  virtual void TickTogglePoll() = 0;
  // The host stops: nothing new starts, and what can be woken (ping programs) ends now.
  virtual void Stop() = 0;

  // Projector power; returns the error text, empty on success. Workers only.
  virtual std::string PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on, std::string* reply) = 0;
  // Magic packets for the MAC address and the address. Workers only.
  virtual void WakeOnLan(const std::string& mac, const std::string& ip, const std::string& label) = 0;
  // One PC agent operation; returns the error text, empty on success. Workers only.
  virtual std::string SysCtlSend(const std::string& ip, const std::string& op, int step, std::string* msg) = 0;
  // Display name of an agent operation.
  virtual std::string SysOpName(const std::string& op) = 0;
  // The agent operations an action may name.
  virtual const std::vector<std::string>& SysOps() = 0;
};

// Stands in until the device control is wired: plain value substitution and percent conversion,
// freezes kept in a map, and every exchange failing with an error text.
class ZvDefaultDeviceSeam : public ZvDeviceSeam {
 public:
  std::string SubstValue(std::string_view text, std::string_view value) override;
  bool ValueToPercent(std::string_view value, double min, double max, std::string* percentText) override;
  void RegisterBindWait(const std::string&) override {}
  SendResult SendToTarget(const std::string& targetId, const std::string& command, const std::string& format) override;
  void OnDeviceData(const std::string&, const std::string&, const std::string&) override {}
  void FreezeBind(const std::string&, int64_t) override {}
  void TickBindTimeout() override {}
  void TickTogglePoll() override {}
  void Stop() override {}
  std::string PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on, std::string* reply) override;
  void WakeOnLan(const std::string&, const std::string&, const std::string&) override {}
  std::string SysCtlSend(const std::string& ip, const std::string& op, int step, std::string* msg) override;
  std::string SysOpName(const std::string& op) override { return op; }
  const std::vector<std::string>& SysOps() override;
};
