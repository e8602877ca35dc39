// Steady and manual video clocks.
#include "platform/video/VideoClock.h"

#include <algorithm>
#include <chrono>

namespace platform {
namespace {

class SteadyVideoClock : public VideoClock {
 public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  }

  void WaitUntil(double t, const std::atomic<bool>& cancelled) override {
    // Time zero is the clock's construction, so t = 1.5 is due 1.5 s after `_start`.
    const auto due =
        _start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(t));
    std::unique_lock lock(_mu);
    // The test runs before any sleep, so a time already past returns at once and a spurious wake
    // sleeps again.
    _cv.wait_until(lock, due, [&] { return cancelled.load() || std::chrono::steady_clock::now() >= due; });
  }

  void Interrupt() override {
    // A caller may set the flag without this mutex; taking it here keeps the notify from falling
    // between a waiter's test and its sleep, where it would be lost.
    std::lock_guard lock(_mu);
    _cv.notify_all();
  }

 private:
  const std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
  std::mutex _mu;
  std::condition_variable _cv;
};

}  // namespace

std::shared_ptr<VideoClock> MakeSteadyVideoClock() { return std::make_shared<SteadyVideoClock>(); }

double ManualVideoClock::Now() const {
  std::lock_guard lock(_mu);
  return _now;
}

void ManualVideoClock::WaitUntil(double t, const std::atomic<bool>& cancelled) {
  std::unique_lock lock(_mu);
  // There is no timeout: without Set() or Interrupt() this blocks for good.
  _cv.wait(lock, [&] { return cancelled.load() || _now >= t; });
}

void ManualVideoClock::Interrupt() {
  std::lock_guard lock(_mu);
  _cv.notify_all();
}

void ManualVideoClock::Set(double seconds) {
  std::lock_guard lock(_mu);
  // Set(3) after Set(5) leaves 5.
  _now = std::max(_now, seconds);
  _cv.notify_all();
}

}  // namespace platform
