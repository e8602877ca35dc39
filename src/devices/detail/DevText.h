// Small text helpers shared by the device-control units (ASCII case folding, trims, hex forms).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zv_devices_detail {

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(char c) { return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string ToLowerAscii(std::string_view s);

// Removes white space at both ends: ASCII white space and the Unicode space characters. The left
// end is trimmed first (TrimWhiteLeft), then the right one of what is left (TrimWhiteRight); the
// right trim reads at most four bytes before where it stops.
std::string_view TrimWhite(std::string_view s);
std::string_view TrimWhiteLeft(std::string_view s);
std::string_view TrimWhiteRight(std::string_view s);

// Position of needle in hay at or after from, ASCII letters compared ignoring case; npos if none.
// Linear in the length of hay plus the length of needle, whatever they hold.
size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from = 0);

// Bytes as two upper-case hex digits each, joined by sep ("" or " ").
std::string HexForm(std::string_view bytes, std::string_view sep);

// Control characters and DEL as escapes (backslash-zero, -t, -n, -r, -x with two upper-case
// digits) and a backslash doubled; every other byte as it is.
std::string EscapeControlBytes(std::string_view text);
// The same for a log line, with ill-formed UTF-8 shown as U+FFFD first.
std::string EscapeControls(std::string_view text);

// Position of needle in hay at or after from, compared byte for byte; npos if none. Linear in
// the length of hay plus the length of needle, whatever they hold.
size_t FindOrdinal(std::string_view hay, std::string_view needle, size_t from = 0);

// Length of the UTF-8 sequence that starts with lead byte c (1 for stray bytes).
size_t Utf8SeqLen(unsigned char c);

// Decodes one code point at s[i] (advancing i); invalid sequences give U+FFFD and one byte.
char32_t DecodeAt(std::string_view s, size_t* i);

// A floating-point number as the invariant culture's float style reads it: surrounding white
// space, a sign, a point and an exponent; "Infinity" and "NaN" as well.
std::optional<double> ParseFloatInvariant(std::string_view s);

}  // namespace zv_devices_detail
