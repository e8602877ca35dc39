// Time texts of the clock and countdown widgets: local time through a template, seconds as a clock.
#include "panel/kit/ZvTime.h"

#include <charconv>
#include <cstdio>

#include "platform/sys/Clock.h"

namespace {

void AppendPadded(std::string& out, int value, int width) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "%0*d", width, value);
  if (n > 0) out.append(buf, static_cast<size_t>(n));
}

}  // namespace

ZvLocalTime ZvTime::LocalNow() {
  // One conversion for all six fields, so they belong to the same second.
  const std::string text = platform::FormatLocalTime(platform::GetClock().UtcMs(), "%Y %m %d %H %M %S");
  ZvLocalTime t;
  int* fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int* field : fields) {
    while (p < end && *p == ' ') ++p;
    const auto res = std::from_chars(p, end, *field);
    if (res.ec != std::errc()) break;
    p = res.ptr;
  }
  return t;
}

std::string ZvTime::Format(std::string_view tmpl) { return FormatAt(tmpl, LocalNow()); }

std::string ZvTime::FormatAt(std::string_view tmpl, const ZvLocalTime& t) {
  if (tmpl.empty()) tmpl = "%H:%M:%S";
  std::string out;
  out.reserve(tmpl.size() + 8);
  // One pass equals replacing the placeholders one after another: the digits put in never form
  // a placeholder, and two placeholders cannot overlap.
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == '%' && i + 1 < tmpl.size()) {
      int value = 0, width = 2;
      bool known = true;
      switch (tmpl[i + 1]) {
        case 'H':
          value = t.hour;
          break;
        case 'M':
          value = t.minute;
          break;
        case 'S':
          value = t.second;
          break;
        case 'Y':
          value = t.year, width = 4;
          break;
        case 'm':
          value = t.month;
          break;
        case 'd':
          value = t.day;
          break;
        default:
          known = false;
          break;
      }
      if (known) {
        AppendPadded(out, value, width);
        ++i;
        continue;
      }
    }
    out.push_back(tmpl[i]);
  }
  return out;
}

std::string ZvTime::FormatSeconds(int seconds) {
  const int s = seconds < 0 ? 0 : seconds;
  std::string out;
  if (s < 3600) {
    AppendPadded(out, s / 60, 2);
  } else {
    out = std::to_string(s / 3600);
    out.push_back(':');
    AppendPadded(out, s % 3600 / 60, 2);
  }
  out.push_back(':');
  AppendPadded(out, s % 60, 2);
  return out;
}
