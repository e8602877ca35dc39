// The system logger: numbered-placeholder formatting and the "[ZV] " lines.
#include "model/ZvLog.h"

#include <optional>

#include "platform/text/Number.h"
#include "platform/text/Utf8.h"

// Turns a numbered pattern and its arguments into text and passes tagged lines to the platform
// log. FormatArgs hands the pattern to TryFormat, which copies literal text and asks ArgText for
// each placeholder; when a step gives none, the raw pattern comes back instead. Write only adds
// the tag and does no filtering, so this flag takes effect in the header's I, before any
// formatting is done. It is atomic because one thread may switch it while others log.
std::atomic<bool> ZvLog::Verbose{true};

namespace {

std::string PlainText(const ZvLogArg& a) {
  switch (a.kind) {
    case ZvLogArg::Kind::Int:
      return std::to_string(a.i);
    case ZvLogArg::Kind::UInt:
      return std::to_string(a.u);
    case ZvLogArg::Kind::Double:
      return platform::FormatInvariant(a.d);
    case ZvLogArg::Kind::Float:
      // The argument holds the float widened to double; narrowing restores it exactly. As a
      // double, 0.1f would be 0.10000000149...
      return platform::FormatInvariantFloat(static_cast<float>(a.d));
    case ZvLogArg::Kind::Bool:
      return a.b ? "True" : "False";
    case ZvLogArg::Kind::Text:
      return std::string(a.text);
  }
  return {};
}

// Text of one argument with an optional number pattern; none when the pattern does not apply.
std::optional<std::string> ArgText(const ZvLogArg& a, std::string_view fmt) {
  // Texts and bools ignore a number pattern instead of failing, so "{0:0.00}" with "abc" gives
  // "abc".
  if (fmt.empty() || a.kind == ZvLogArg::Kind::Text || a.kind == ZvLogArg::Kind::Bool) return PlainText(a);
  if (!platform::IsNumberPattern(fmt)) return std::nullopt;
  switch (a.kind) {
    case ZvLogArg::Kind::Int:
      return platform::FormatInteger(a.i, fmt);
    case ZvLogArg::Kind::UInt:
      // Values above INT64_MAX do not fit the signed formatter and go through double, which keeps
      // 53 bits, so their last digits may be rounded.
      if (a.u <= static_cast<uint64_t>(INT64_MAX)) return platform::FormatInteger(static_cast<int64_t>(a.u), fmt);
      return platform::FormatNumber(static_cast<double>(a.u), fmt);
    case ZvLogArg::Kind::Double:
      return platform::FormatNumber(a.d, fmt, 15);
    case ZvLogArg::Kind::Float:
      return platform::FormatNumber(a.d, fmt, 7);
    default:
      return PlainText(a);
  }
}

// One pass from left to right; any malformed part drops the whole result, so no half-formatted
// text gets out. "{0,-5}|" with 42 gives "42   |".
std::optional<std::string> TryFormat(std::string_view p, const ZvLogArg* args, size_t count) {
  std::string out;
  out.reserve(p.size() + 16);
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '}') {
      if (i + 1 < p.size() && p[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      return std::nullopt;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < p.size() && p[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    ++i;
    size_t index = 0;
    size_t digits = 0;
    while (i < p.size() && p[i] >= '0' && p[i] <= '9') {
      // Tested before the multiplication, so index stays at or below 10000009 and cannot overflow
      // however many digits follow.
      if (index > 1000000) return std::nullopt;
      index = index * 10 + static_cast<size_t>(p[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    while (i < p.size() && p[i] == ' ') ++i;
    int align = 0;
    if (i < p.size() && p[i] == ',') {
      ++i;
      while (i < p.size() && p[i] == ' ') ++i;
      bool left = false;
      if (i < p.size() && p[i] == '-') {
        left = true;
        ++i;
      }
      size_t ad = 0;
      while (i < p.size() && p[i] >= '0' && p[i] <= '9') {
        if (align > 100000) return std::nullopt;
        align = align * 10 + (p[i] - '0');
        ++i;
        ++ad;
      }
      if (ad == 0) return std::nullopt;
      if (left) align = -align;
      while (i < p.size() && p[i] == ' ') ++i;
    }
    std::string_view fmt;
    if (i < p.size() && p[i] == ':') {
      const size_t start = ++i;
      while (i < p.size() && p[i] != '}' && p[i] != '{') ++i;
      // A '{' also ends the pattern and then fails the check for '}' below; "{0:}" leaves it
      // empty, which means plain text.
      fmt = p.substr(start, i - start);
    }
    if (i >= p.size() || p[i] != '}') return std::nullopt;
    ++i;
    if (index >= count) return std::nullopt;
    auto text = ArgText(args[index], fmt);
    if (!text) return std::nullopt;
    const size_t width = static_cast<size_t>(align < 0 ? -align : align);
    if (text->size() < width) {
      if (align > 0) out.append(width - text->size(), ' ');
      out += *text;
      if (align < 0) out.append(width - text->size(), ' ');
    } else {
      out += *text;
    }
  }
  return out;
}

}  // namespace

std::string ZvLog::FormatArgs(std::string_view pattern, const ZvLogArg* args, size_t count) noexcept {
  try {
    if (count == 0) return std::string(pattern);
    auto out = TryFormat(pattern, args, count);
    return out ? std::move(*out) : std::string(pattern);
  } catch (...) {
    // Copying the pattern could throw again, so an empty text is returned.
    return {};
  }
}

std::string ZvLog::Quote(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  return std::string(platform::Utf8Head(text, maxBytes)) + "…（共 " + std::to_string(text.size()) + " 字节）";
}

void ZvLog::Write(platform::LogLevel level, std::string_view message) noexcept {
  // Building the line may throw, which would end the program under noexcept; the line is dropped
  // instead.
  try {
    std::string line = "[ZV] ";
    line.append(message);
    platform::PlatformLog(level, line);
  } catch (...) {
  }
}
