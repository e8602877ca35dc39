// Text helpers of device control: trims, ASCII case folding, hex forms, UTF-8 decoding.
#include "devices/detail/DevText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zv_devices_detail {
namespace {

bool IsUnicodeSpace(char32_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point that ends at s[end) and where it starts; U+FFFD for a broken tail.
char32_t LastCodePoint(std::string_view s, size_t* start) {
  size_t i = s.size() - 1;
  size_t back = 0;
  while (i > 0 && back < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i, ++back;
  size_t j = i;
  char32_t cp = DecodeAt(s, &j);
  if (j != s.size()) {  // not a whole sequence: take the last byte alone
    *start = s.size() - 1;
    return 0xFFFD;
  }
  *start = i;
  return cp;
}

}  // namespace

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = AsciiLower(c);
  return out;
}

std::string_view TrimWhite(std::string_view s) {
  while (!s.empty()) {
    size_t i = 0;
    char32_t cp = DecodeAt(s, &i);
    if (!IsUnicodeSpace(cp)) break;
    s.remove_prefix(i);
  }
  while (!s.empty()) {
    size_t start = 0;
    char32_t cp = LastCodePoint(s, &start);
    if (!IsUnicodeSpace(cp)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from) {
  if (from > hay.size()) return std::string_view::npos;
  if (needle.empty()) return from;
  if (needle.size() > hay.size() - from) return std::string_view::npos;
  const size_t last = hay.size() - needle.size();  // the last position a match may start at
  auto matchesAt = [&](size_t i) {
    for (size_t k = 1; k < needle.size(); ++k)
      if (AsciiLower(hay[i + k]) != AsciiLower(needle[k])) return false;
    return true;
  };
  // The next position at or after i that holds byte c (memchr runs far faster than a byte loop).
  auto next = [&](char c, size_t i) -> size_t {
    if (i > last) return std::string_view::npos;
    const void* p = std::memchr(hay.data() + i, c, last - i + 1);
    return p ? size_t(static_cast<const char*>(p) - hay.data()) : std::string_view::npos;
  };
  const char lo = AsciiLower(needle[0]), up = AsciiUpper(needle[0]);
  size_t pl = next(lo, from);
  size_t pu = lo == up ? std::string_view::npos : next(up, from);
  while (pl != std::string_view::npos || pu != std::string_view::npos) {
    size_t i = std::min(pl, pu);
    if (matchesAt(i)) return i;
    if (i == pl) pl = next(lo, i + 1);
    if (i == pu) pu = next(up, i + 1);
  }
  return std::string_view::npos;
}

std::string HexForm(std::string_view bytes, std::string_view sep) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * (2 + sep.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.append(sep);
    auto b = static_cast<unsigned char>(bytes[i]);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

size_t Utf8SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

char32_t DecodeAt(std::string_view s, size_t* i) {
  auto c = static_cast<unsigned char>(s[*i]);
  if (c < 0x80) {
    ++*i;
    return c;
  }
  size_t n = Utf8SeqLen(c);
  if (n == 1 || *i + n > s.size()) {
    ++*i;
    return 0xFFFD;
  }
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < n; ++k) {
    auto d = static_cast<unsigned char>(s[*i + k]);
    if ((d & 0xC0) != 0x80) {
      ++*i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++*i;
    return 0xFFFD;
  }
  *i += n;
  return cp;
}

void AppendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(char(cp));
  } else if (cp < 0x800) {
    out->push_back(char(0xC0 | (cp >> 6)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(char(0xE0 | (cp >> 12)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (cp >> 18)));
    out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::optional<double> ParseFloatInvariant(std::string_view s) {
  s = TrimWhite(s);
  if (s.empty()) return std::nullopt;
  bool neg = false;
  std::string_view body = s;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "Infinity" || body == "\xE2\x88\x9E")
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (body == "NaN") return std::numeric_limits<double>::quiet_NaN();
  // Mantissa: digits with at most one point and at least one digit; then an optional exponent.
  size_t i = 0, digits = 0;
  while (i < body.size() && IsAsciiDigit(body[i])) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && IsAsciiDigit(body[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < body.size() && IsAsciiDigit(body[j])) ++j, ++expDigits;
    if (expDigits == 0) return std::nullopt;
    i = j;
  }
  if (i != body.size()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small gives zero (as the float reader of the invariant culture).
    long long magnitude = 0;
    size_t k = 0;
    while (k < body.size() && body[k] == '0') ++k;
    while (k < body.size() && IsAsciiDigit(body[k])) ++k, ++magnitude;
    if (magnitude == 0 && k < body.size() && body[k] == '.') {
      ++k;
      while (k < body.size() && body[k] == '0') ++k, --magnitude;
    }
    size_t e = body.find_first_of("eE");
    if (e != std::string_view::npos) {
      long long exp = 0;
      std::from_chars(body.data() + e + 1 + (body[e + 1] == '+'), body.data() + body.size(), exp);
      magnitude += exp;
    }
    v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  return neg ? -v : v;
}

}  // namespace zv_devices_detail
