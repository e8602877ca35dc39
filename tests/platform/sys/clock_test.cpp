// Clocks: the manual clock moves all three times, the installed clock switch, local formatting.
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace platform;

// Checks the clocks in small steps: a manual clock is set, advanced, put behind GetClock and taken
// out again, a system clock returns the frame time it was given, and times are formatted under a
// fixed zone. The installed clock and TZ outlive a test body, so both are put back before it ends;
// the installed clock is a local.
TEST(ManualClock, AdvanceMovesAllThreeAndInstallSwitchesBack) {
  ManualClock manual;
  manual.SetFrameTime(1.5);
  manual.SetRealTime(10.0);
  manual.SetUtcMs(1700000000000);
  manual.Advance(0.25);
  manual.Advance(0.0004);  // rounds to 0 ms
  EXPECT_DOUBLE_EQ(manual.FrameTime(), 1.7504);
  EXPECT_DOUBLE_EQ(manual.RealTime(), 10.2504);
  EXPECT_EQ(manual.UtcMs(), 1700000000250);

  SetClock(&manual);
  EXPECT_EQ(&GetClock(), &manual);
  SetClock(nullptr);
  EXPECT_NE(&GetClock(), &manual);
  double a = GetClock().RealTime();
  double b = GetClock().RealTime();
  EXPECT_LE(a, b);
  EXPECT_GT(GetClock().UtcMs(), 1600000000000);
}

TEST(SystemClock, FrameTimeIsWhatTheLoopSet) {
  SystemClock clock;
  EXPECT_EQ(clock.FrameTime(), 0.0);
  clock.SetFrameTime(3.25);
  EXPECT_EQ(clock.FrameTime(), 3.25);
}

TEST(FormatLocalTime, FormatsInTheLocalZone) {
  const char* savedTz = std::getenv("TZ");
  // Copied because the pointer from getenv may not survive the setenv below.
  std::string saved = savedTz ? savedTz : "";
  ::setenv("TZ", "UTC-8", 1);  // eight hours east of UTC
  ::tzset();
  struct Case {
    int64_t utcMs;
    const char* fmt;
    const char* text;
  };
  // The -1 case must round down to second -1, giving 07:59:59; rounding towards zero would print
  // 08:00:00.
  const Case cases[] = {
      {0, "%m-%d %H:%M:%S", "01-01 08:00:00"},
      {1700000000999, "%Y-%m-%d %H:%M:%S", "2023-11-15 06:13:20"},
      {-1, "%Y-%m-%d %H:%M:%S", "1970-01-01 07:59:59"},
      {0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utcMs);
    EXPECT_EQ(FormatLocalTime(c.utcMs, c.fmt), c.text);
  }
  if (savedTz) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}
