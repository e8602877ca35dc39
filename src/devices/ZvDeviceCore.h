// The state of device control that pool items share: device maps, bind waits, reply hand-off.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "devices/ZvBindWaits.h"
#include "devices/ZvDeviceTransport.h"
#include "devices/ZvLooks.h"
#include "devices/detail/ConcurrentMap.h"

class ZvDeviceHost;
class ZvPingPrograms;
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
  void ApplyReadState(const ZvWidget& widget, ZvReadLook look);

  // The silence report of a widget whose target did not answer its poll (or, watching, for a
  // whole period): the off side, or the empty text with the no-reply colour for "read". The
  // first report after an answer also writes one log line.
  void ReportSilence(const ZvWidget& widget);

  void SetProbes(std::shared_ptr<ZvPollProbes> probes);
  std::shared_ptr<ZvPollProbes> Probes() const;

  // After Stop no poll starts and the ping programs of this device control are ended.
  void Stop();
  bool Stopped() const { return _stopped.load(); }
  // The group of the ping programs that polls and pings of this device control start.
  const std::shared_ptr<ZvPingPrograms>& PingPrograms() const { return _pingPrograms; }

  // Widget id -> host time of its last command poll start.
  zv_devices_detail::ConcurrentMap<int64_t> _pollSentAt;
  // Target id -> host time of its last reply.
  zv_devices_detail::ConcurrentMap<int64_t> _devRecvAt;
  // Widget id -> host time until which results for it are dropped.
  zv_devices_detail::ConcurrentMap<int64_t> _bindFreezeUntil;
  // Widget ids whose poll (command, ping or PJLink) has not finished yet.
  zv_devices_detail::ConcurrentMap<bool> _pollInFlight;
  // Widget id -> the start time of its last command poll whose own exchange got a reply (a reply
  // within the millisecond of the start is not later than it, yet it answered that poll).
  zv_devices_detail::ConcurrentMap<int64_t> _pollAnsweredAt;
  // Widget ids whose silence was logged and that have not heard from their target since.
  zv_devices_detail::ConcurrentMap<bool> _silenceLogged;
  ZvBindWaits _bindWaits;

  // Ping memory shared by every host object: host -> last result, and "@nohost:" + widget id.
  static zv_devices_detail::ConcurrentMap<bool>& PingLast();

 private:
  std::shared_ptr<ZvDeviceHost> _host;
  std::shared_ptr<ZvPingPrograms> _pingPrograms;
  std::atomic<bool> _stopped{false};
  mutable std::mutex _probesLock;
  std::shared_ptr<ZvPollProbes> _probes;
};
