// The system logger: info, warning and error lines "[ZV] " + a message formatted from numbered
// placeholders ("{0}", "{1:0.00}"), written to the platform log from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/sys/PlatformLog.h"

// One argument of a log pattern; holds a view of text arguments for the duration of the call.
struct ZvLogArg {
  enum class Kind { Int, UInt, Double, Float, Bool, Text };
  Kind kind = Kind::Text;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  bool b = false;
  std::string_view text;

  ZvLogArg(bool v) : kind(Kind::Bool), b(v) {}
  ZvLogArg(char c) : kind(Kind::Text), text(&_one, 1), _one(c) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                          std::is_signed_v<T>,
                                      int> = 0>
  ZvLogArg(T v) : kind(Kind::Int), i(v) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                                          std::is_unsigned_v<T>,
                                      int> = 0>
  ZvLogArg(T v) : kind(Kind::UInt), u(v) {}
  ZvLogArg(float v) : kind(Kind::Float), d(v) {}
  ZvLogArg(double v) : kind(Kind::Double), d(v) {}
  ZvLogArg(long double v) : kind(Kind::Double), d(static_cast<double>(v)) {}
  ZvLogArg(std::string_view v) : kind(Kind::Text), text(v) {}
  ZvLogArg(const std::string& v) : kind(Kind::Text), text(v) {}
  ZvLogArg(const char* v) : kind(Kind::Text), text(v ? std::string_view(v) : std::string_view()) {}
  ZvLogArg(const ZvLogArg& o) : kind(o.kind), i(o.i), u(o.u), d(o.d), b(o.b), text(o.text), _one(o._one) {
    if (o.text.data() == &o._one) text = std::string_view(&_one, 1);
  }
  ZvLogArg& operator=(const ZvLogArg&) = delete;

 private:
  char _one = 0;
};

struct ZvLog {
  // Info lines are written only while this is on; it is on from start-up.
  static std::atomic<bool> Verbose;

  template <class... A>
  static void I(std::string_view pattern, const A&... args) {
    if (!Verbose.load(std::memory_order_relaxed)) return;
    Write(platform::LogLevel::Info, Format(pattern, args...));
  }
  template <class... A>
  static void W(std::string_view pattern, const A&... args) {
    Write(platform::LogLevel::Warning, Format(pattern, args...));
  }
  template <class... A>
  static void E(std::string_view pattern, const A&... args) {
    Write(platform::LogLevel::Error, Format(pattern, args...));
  }

  // The message without the "[ZV] " tag. No arguments: the pattern unchanged. A pattern that
  // cannot be formatted (lone brace, index beyond the arguments, bad number pattern) is
  // returned unformatted. Never throws.
  template <class... A>
  static std::string Format(std::string_view pattern, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
      return std::string(pattern);
    } else {
      const ZvLogArg list[] = {ZvLogArg(args)...};
      return FormatArgs(pattern, list, sizeof...(A));
    }
  }

  static std::string FormatArgs(std::string_view pattern, const ZvLogArg* args, size_t count) noexcept;

  static constexpr size_t kQuoteBytes = 512;
  // A long text (a device reply) for a log line: at most its first maxBytes, cut before a
  // character that would not fit whole, then its whole length ("…（共 N 字节）") when cut.
  static std::string Quote(std::string_view text, size_t maxBytes = kQuoteBytes);

  // Writes "[ZV] " + message at the level (info is not filtered here).
  static void Write(platform::LogLevel level, std::string_view message) noexcept;
};
