// Text helpers of device control: trims, ASCII case folding, hex forms, UTF-8 decoding.
#include "devices/detail/DevText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/text/Utf8.h"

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

std::string_view TrimWhiteLeft(std::string_view s) {
  while (!s.empty()) {
    size_t i = 0;
    char32_t cp = DecodeAt(s, &i);
    if (!IsUnicodeSpace(cp)) break;
    s.remove_prefix(i);
  }
  return s;
}

std::string_view TrimWhiteRight(std::string_view s) {
  while (!s.empty()) {
    size_t start = 0;
    char32_t cp = LastCodePoint(s, &start);
    if (!IsUnicodeSpace(cp)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

std::string_view TrimWhite(std::string_view s) { return TrimWhiteRight(TrimWhiteLeft(s)); }

namespace {

// Knuth-Morris-Pratt over bytes mapped by fold, with memchr jumping to the next possible first
// byte while no partial match is open: linear in |hay| + |needle| whatever they hold (a naive
// search costs |hay| x |needle| on replies such as "aaaa...").
template <class Fold>
size_t FoldedFind(std::string_view hay, std::string_view needle, size_t from, Fold fold) {
  if (from > hay.size()) return std::string_view::npos;
  if (needle.empty()) return from;
  if (needle.size() > hay.size() - from) return std::string_view::npos;
  const size_t m = needle.size();
  std::string pat(m, '\0');
  for (size_t k = 0; k < m; ++k) pat[k] = fold(needle[k]);
  std::vector<size_t> fail(m, 0);  // fail[k]: longest proper border of pat[0..k]
  for (size_t k = 1, q = 0; k < m; ++k) {
    while (q > 0 && pat[k] != pat[q]) q = fail[q - 1];
    if (pat[k] == pat[q]) ++q;
    fail[k] = q;
  }
  // The bytes that fold to the first pattern byte: at most two (an ASCII letter's two cases).
  const char first = pat[0];
  const char other = AsciiUpper(first) != first ? AsciiUpper(first) : AsciiLower(first);
  const bool two = other != first && fold(other) == first;
  const size_t n = hay.size();
  // The next occurrence of either first byte from i. Both are looked for in windows that double,
  // so the bytes read are proportional to how far the occurrence is, not to the rest of the text:
  // a search repeated from each match on ("aaaa..." for "a") stays linear over all its calls.
  auto next = [&](size_t i) -> size_t {
    for (size_t w = 64; i < n; i += w, w = std::min(w * 2, size_t{1} << 20)) {
      const size_t len = std::min(w, n - i);
      const char* at = static_cast<const char*>(std::memchr(hay.data() + i, first, len));
      if (two) {
        const char* at2 =
            static_cast<const char*>(std::memchr(hay.data() + i, other, at ? size_t(at - hay.data()) - i : len));
        if (at2) at = at2;
      }
      if (at) return size_t(at - hay.data());
    }
    return std::string_view::npos;
  };
  size_t q = 0;
  for (size_t i = from; i < n; ++i) {
    if (q == 0) {
      i = next(i);
      if (i == std::string_view::npos) return std::string_view::npos;
    }
    const char c = fold(hay[i]);
    while (q > 0 && c != pat[q]) q = fail[q - 1];
    if (c == pat[q]) ++q;
    if (q == m) return i + 1 - m;
  }
  return std::string_view::npos;
}

}  // namespace

size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from) {
  return FoldedFind(hay, needle, from, AsciiLower);
}

size_t FindOrdinal(std::string_view hay, std::string_view needle, size_t from) {
  return FoldedFind(hay, needle, from, [](char c) { return c; });
}

std::string EscapeControlBytes(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\x";
          out.push_back(kHex[u >> 4]);
          out.push_back(kHex[u & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

std::string EscapeControls(std::string_view text) {
  if (platform::IsValidUtf8(text)) return EscapeControlBytes(text);
  return EscapeControlBytes(platform::DecodeUtf8Lossy(text));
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
