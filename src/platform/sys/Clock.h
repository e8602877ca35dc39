// Injectable clocks: frame time, steady real time since start and UTC milliseconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Unscaled frame time in seconds, as the frame loop last set it.
  virtual double FrameTime() const = 0;
  // Steady seconds since the process started; never goes back.
  virtual double RealTime() const = 0;
  // Wall-clock milliseconds since 1970 UTC.
  virtual int64_t UtcMs() const = 0;
};

// The clock of a running app. Thread-safe.
class SystemClock : public Clock {
 public:
  double FrameTime() const override;
  double RealTime() const override;
  int64_t UtcMs() const override;
  void SetFrameTime(double seconds);

 private:
  std::atomic<double> _frameTime{0.0};
};

// A clock that moves only when told to; for tests. Thread-safe.
class ManualClock : public Clock {
 public:
  double FrameTime() const override;
  double RealTime() const override;
  int64_t UtcMs() const override;
  void SetFrameTime(double seconds);
  void SetRealTime(double seconds);
  void SetUtcMs(int64_t ms);
  // Moves all three clocks forward by `seconds` (UTC by the rounded milliseconds).
  void Advance(double seconds);

 private:
  std::atomic<double> _frameTime{0.0};
  std::atomic<double> _realTime{0.0};
  std::atomic<int64_t> _utcMs{0};
};

// The clock in force; the system clock unless a test installed another.
Clock& GetClock();
// Installs `clock` (not owned; must outlive its use); nullptr restores the system clock.
void SetClock(Clock* clock);

// Local time of `utcMs` formatted with strftime; empty when the format yields nothing.
std::string FormatLocalTime(int64_t utcMs, const char* strftimeFmt);

}  // namespace platform
