// The state of device control that pool items share: device maps, bind waits, reply hand-off.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "devices/ZvBindWaits.h"
#include "devices/ZvDeviceTransport.h"
#include "devices/detail/ConcurrentMap.h"

class ZvDeviceHost;
class ZvPollProbes;
struct ZvWidget;

// Held by shared_ptr: every pool item captures it, so a late item never touches freed state.
// Every method may run on any thread.
class ZvDeviceCore {
 public:
  explicit ZvDeviceCore(std::shared_ptr<ZvDeviceHost> host);

  ZvDeviceHost& Host() const { return *_host; }

  ZvSendResult SendToTarget(const std::string& targetId, const std::string& command, const std::string& format);
  void OnDeviceData(const std::string& targetId, const std::string& text, const std::string& bytes);
  // The hand-offs with the freeze test.
  void ApplyBindState(const ZvWidget& widget, bool hit);
  void ApplyReadState(const ZvWidget& widget, const std::string& text, const std::string& textColor, bool hasVal,
                      float val, bool hasSpan, float span);

  void SetProbes(std::shared_ptr<ZvPollProbes> probes);
  std::shared_ptr<ZvPollProbes> Probes() const;

  // Widget id -> host time of its last command poll start.
  zv_devices_detail::ConcurrentMap<int64_t> _pollSentAt;
  // Target id -> host time of its last reply.
  zv_devices_detail::ConcurrentMap<int64_t> _devRecvAt;
  // Widget id -> host time until which results for it are dropped.
  zv_devices_detail::ConcurrentMap<int64_t> _bindFreezeUntil;
  // Widget ids whose poll (command, ping or PJLink) has not finished yet.
  zv_devices_detail::ConcurrentMap<bool> _pollInFlight;
  ZvBindWaits _bindWaits;

  // Ping memory shared by every host object: host -> last result, and "@nohost:" + widget id.
  static zv_devices_detail::ConcurrentMap<bool>& PingLast();

 private:
  std::shared_ptr<ZvDeviceHost> _host;
  mutable std::mutex _probesLock;
  std::shared_ptr<ZvPollProbes> _probes;
};
