// What device control needs from the run host that owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/ZvLooks.h"

struct ZvProject;
namespace platform {
class Scheduler;
}

// Called from the UI thread and from pool threads alike, so every method must be thread-safe.
// Pool items keep the host alive through the shared_ptr that ZvDeviceControl was given, so an
// implementation must stay callable after the run host stopped (dropping what it is asked).
class ZvDeviceHost {
 public:
  virtual ~ZvDeviceHost() = default;
  // The current project (swapped whole), or nullptr.
  virtual std::shared_ptr<const ZvProject> Project() = 0;
  // Queues work for the UI thread (the host's main-thread queue).
  virtual void PostMain(std::function<void()> work) = 0;
  // Queue the panel's onApplyState / onApplyRead with these looks (no freeze test).
  virtual void ApplyStateOnMain(const std::string& ctl, ZvStateLook look) = 0;
  virtual void ApplyReadOnMain(const std::string& ctl, ZvReadLook look) = 0;
  // The host's log line and its "run.txt" diagnostics line.
  virtual void LogLine(const std::string& text) = 0;
  virtual void DiagRun(const std::string& text) = 0;
  // Host time: milliseconds since 1970 UTC.
  virtual int64_t NowMs() = 0;
  // The worker pool that runs device exchanges and polls.
  virtual platform::Scheduler& Pool() = 0;
  // The folder of the diagnostics files ("wol.txt").
  virtual std::string PersistentDataDir() = 0;
};
