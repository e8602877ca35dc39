// Clock templates, seconds as a clock, countdown texts and the local time read from the clock in force.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "panel/kit/ZvClockWidgets.h"
#include "panel/kit/ZvTime.h"
#include "platform/sys/Clock.h"

namespace {

struct FormatCase {
  const char* tmpl;
  ZvLocalTime at;
  const char* want;
};

TEST(ZvTimeFormat, Templates) {
  const ZvLocalTime morning{2026, 12, 18, 9, 5, 7};
  const ZvLocalTime midnight{2027, 1, 1, 0, 0, 0};
  const FormatCase cases[] = {
      {"", morning, "09:05:07"},
      {"", midnight, "00:00:00"},
      {"%Y-%m-%d %H:%M", morning, "2026-12-18 09:05"},
      {"%d/%m/%Y", midnight, "01/01/2027"},
      {"%H时%M分%S秒", morning, "09时05分07秒"},
      // Only the six placeholders change; other conversions and a lone '%' stay as written.
      {"%H%%M %x %", morning, "09%05 %x %"},
      {"%%H", morning, "%09"},
      {"%Y", {987, 3, 4, 23, 59, 59}, "0987"},
      {"%H:%M:%S", {2026, 12, 31, 23, 59, 59}, "23:59:59"},
      {"no placeholders", morning, "no placeholders"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(c.want, ZvTime::FormatAt(c.tmpl, c.at));
  }
}

TEST(ZvTimeFormat, SecondsAsClock) {
  const std::pair<int, const char*> cases[] = {
      {-5, "00:00"},
      {INT_MIN, "00:00"},
      {0, "00:00"},
      {5, "00:05"},
      {59, "00:59"},
      {60, "01:00"},
      {3599, "59:59"},
      {3600, "1:00:00"},
      {3725, "1:02:05"},
      {86400, "24:00:00"},
      {INT_MAX, "596523:14:07"},
  };
  for (const auto& [s, want] : cases) {
    SCOPED_TRACE(s);
    EXPECT_EQ(want, ZvTime::FormatSeconds(s));
  }
}

TEST(ZvCountdownText, TemplatesAndFormats) {
  struct Case {
    const char* tmpl;
    int left;
    const char* format;
    const char* want;
  } cases[] = {
      {"", 5, "mmss", "00:05"},
      {"", 5, "sec", "5"},
      {"{time} s", 5, "sec", "5 s"},
      {"{time}", 3725, "mmss", "1:02:05"},
      {"T-{time} ({value}/{v})", 65, "mmss", "T-01:05 (65/65)"},
      {"{v}{v}{time}{time}", 7, "sec", "7777"},
      {"剩余 {value} 秒", 0, "mmss", "剩余 0 秒"},
      {"plain", 9, "mmss", "plain"},
      // Replacement runs in order: "{value}" goes before "{v}" could match inside it.
      {"{value}", 12, "mmss", "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl);
    EXPECT_EQ(c.want, ZvClockWidgets::CountdownText(c.tmpl, c.left, c.format));
  }
}

// The local time now comes from the clock in force, read in one piece, across midnight and a year.
TEST(ZvTimeFormat, LocalTimeFromManualClock) {
  const char* oldTz = std::getenv("TZ");
  const std::string savedTz = oldTz ? oldTz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  platform::ManualClock clock;
  platform::SetClock(&clock);
  // 2026-12-31 23:59:59.600 UTC.
  clock.SetUtcMs(1798761599600LL);
  EXPECT_EQ("2026-12-31 23:59:59", ZvTime::Format("%Y-%m-%d %H:%M:%S"));
  EXPECT_EQ("23:59:59", ZvTime::Format(""));
  clock.Advance(0.5);
  EXPECT_EQ("2027-01-01 00:00:00", ZvTime::Format("%Y-%m-%d %H:%M:%S"));
  // Before 1970 the second still rounds down.
  clock.SetUtcMs(-1);
  EXPECT_EQ("1969-12-31 23:59:59", ZvTime::Format("%Y-%m-%d %H:%M:%S"));
  platform::SetClock(nullptr);
  if (oldTz) {
    ::setenv("TZ", savedTz.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
