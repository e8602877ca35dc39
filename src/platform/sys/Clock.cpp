// System and manual clocks, the installed-clock switch and local time formatting.
#include "platform/sys/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {
namespace {

// Taken at static initialisation, so real time counts from (about) process start.
const std::chrono::steady_clock::time_point kStart = std::chrono::steady_clock::now();

SystemClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

std::atomic<Clock*> gInstalled{nullptr};

void AddDouble(std::atomic<double>& value, double delta) {
  double old = value.load();
  while (!value.compare_exchange_weak(old, old + delta)) {
  }
}

}  // namespace

double SystemClock::FrameTime() const { return _frameTime.load(std::memory_order_relaxed); }

double SystemClock::RealTime() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

int64_t SystemClock::UtcMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void SystemClock::SetFrameTime(double seconds) { _frameTime.store(seconds, std::memory_order_relaxed); }

double ManualClock::FrameTime() const { return _frameTime.load(); }
double ManualClock::RealTime() const { return _realTime.load(); }
int64_t ManualClock::UtcMs() const { return _utcMs.load(); }
void ManualClock::SetFrameTime(double seconds) { _frameTime.store(seconds); }
void ManualClock::SetRealTime(double seconds) { _realTime.store(seconds); }
void ManualClock::SetUtcMs(int64_t ms) { _utcMs.store(ms); }

void ManualClock::Advance(double seconds) {
  AddDouble(_frameTime, seconds);
  AddDouble(_realTime, seconds);
  _utcMs.fetch_add(std::llround(seconds * 1000.0));
}

Clock& GetClock() {
  Clock* installed = gInstalled.load(std::memory_order_acquire);
  return installed ? *installed : TheSystemClock();
}

void SetClock(Clock* clock) { gInstalled.store(clock, std::memory_order_release); }

std::string FormatLocalTime(int64_t utcMs, const char* strftimeFmt) {
  if (!strftimeFmt || !*strftimeFmt) return {};
  // Floor division so that times before 1970 land in the right second.
  int64_t secs = utcMs / 1000;
  if (utcMs % 1000 < 0) --secs;
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  char buf[256];
  size_t n = std::strftime(buf, sizeof buf, strftimeFmt, &local);
  return std::string(buf, n);
}

}  // namespace platform
