// Timed routines owned by UI objects: waits of frame time, real time or one frame, cancellable.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/UiRef.h"

namespace platform {

class UiObject;

// What a routine waits for before its next step.
struct UiWait {
  enum class Kind { NextFrame, FrameSeconds, RealSeconds, Done };
  Kind kind = Kind::NextFrame;
  double seconds = 0;
  static UiWait NextFrame() { return {Kind::NextFrame, 0}; }
  static UiWait Seconds(double s) { return {Kind::FrameSeconds, s}; }  // unscaled frame time
  static UiWait Realtime(double s) { return {Kind::RealSeconds, s}; }
  static UiWait Done() { return {Kind::Done, 0}; }
};

// One step of a routine; returns what to wait for before the next step, or UiWait::Done().
using UiRoutineStep = std::function<UiWait()>;

class UiRoutines {
 public:
  // Starts a routine owned by owner: waits `first`, then calls step until it returns Done.
  // A non-empty key replaces (cancels) the owner's running routine of the same key.
  uint64_t Start(UiObject* owner, std::string key, UiWait first, UiRoutineStep step);
  void Cancel(uint64_t id);
  void Cancel(const UiObject* owner, std::string_view key);
  void CancelAll(const UiObject* owner);
  bool IsRunning(uint64_t id) const { return _routines.count(id) != 0; }
  bool IsRunning(const UiObject* owner, std::string_view key) const;
  size_t Count() const { return _routines.size(); }

  // The current times, used as the start of waits begun before the next Run.
  void SetNow(double frameTime, double realTime) {
    _frameTime = frameTime;
    _realTime = realTime;
  }
  // Called once per frame by the canvas with the frame's times; runs due steps in start order.
  // Routines started or rescheduled during this call wait at least until the next one.
  void Run(uint64_t frame, double frameTime, double realTime);

 private:
  struct Routine {
    const UiObject* owner = nullptr;
    UiRef<UiObject> ownerRef;
    std::string key;
    UiRoutineStep step;
    UiWait::Kind kind = UiWait::Kind::NextFrame;
    double due = 0;  // seconds, for the timed kinds
    uint64_t dueFrame = 0;
  };
  void Schedule(Routine& r, UiWait wait);
  std::map<uint64_t, Routine> _routines;
  uint64_t _nextId = 1;
  uint64_t _frame = 0;
  double _frameTime = 0, _realTime = 0;
};

}  // namespace platform
