// The time a video decode thread paces its frames by: steady real time, or a test's hand-moved clock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

// Thread-safe. Seconds never go back.
class VideoClock {
 public:
  virtual ~VideoClock() = default;
  virtual double Now() const = 0;
  // Returns once Now() >= t, or once `cancelled` is true; Interrupt() makes a waiter look again.
  virtual void WaitUntil(double t, const std::atomic<bool>& cancelled) = 0;
  // Wakes every waiter so it rechecks its `cancelled` flag (set the flag first).
  virtual void Interrupt() = 0;
};

// Steady real time.
std::shared_ptr<VideoClock> MakeSteadyVideoClock();

// Moves only when told to; for tests.
class ManualVideoClock : public VideoClock {
 public:
  double Now() const override;
  void WaitUntil(double t, const std::atomic<bool>& cancelled) override;
  void Interrupt() override;
  // Sets the time (never backwards) and wakes the waiters that it reaches.
  void Set(double seconds);

 private:
  mutable std::mutex _mu;
  std::condition_variable _cv;
  double _now = 0;
};

}  // namespace platform
