// Time texts of the clock and countdown widgets: local time through a template, seconds as a clock.
#pragma once

#include <string>
#include <string_view>

// A local calendar time, month 1..12 and day 1..31.
struct ZvLocalTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class ZvTime {
 public:
  // The local time now, from the clock in force.
  static ZvLocalTime LocalNow();
  // Template at the local time now (see FormatAt).
  static std::string Format(std::string_view tmpl);
  // An empty template gives "HH:mm:ss". Otherwise "%H", "%M", "%S", "%Y", "%m" and "%d" become the
  // hour (00..23), minutes, seconds, four-digit year, month and day, zero-padded; every other
  // character stays as it is.
  static std::string FormatAt(std::string_view tmpl, const ZvLocalTime& t);
  // Negative counts as 0; below an hour "mm:ss", from an hour on "h:mm:ss" (hours not padded).
  static std::string FormatSeconds(int seconds);
};
