// Locale-free number texts: custom digit patterns, shortest round-trip text and strict parsing.
#include "platform/text/Number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

// Turns numbers into text by a custom pattern or in shortest form, and reads them back strictly,
// without using the locale. ParsePattern reduces a pattern to literal text around the digits plus
// digit counts, and Render applies these. Both the pattern and the shortest path work on decimal
// digits with a scale, where the value is 0.digits times 10 to the scale: 12.5 is "125" with scale
// 2. A pattern that ParsePattern refuses makes the formatters fall back to plain text.
struct Pattern {
  std::string prefix, suffix;
  int minInt = 0;   // integer digits always written (leading zeros)
  int minFrac = 0;  // fraction digits always written
  int maxFrac = 0;  // fraction digits written at most
};

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// One letter with up to two digits, such as "F2", is a format name and not a pattern. "N100" has
// four characters and is read as a pattern.
bool IsStandardFormat(std::string_view p) {
  if (p.empty() || p.size() > 3) return false;
  const char c = p[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  for (size_t i = 1; i < p.size(); ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// Reads in three stages that never go back: prefix, digits, suffix. Digit places after suffix
// text, as in "0-0", refuse the whole pattern.
std::optional<Pattern> ParsePattern(std::string_view p) {
  if (p.empty() || IsStandardFormat(p)) return std::nullopt;
  Pattern out;
  enum class Stage { Prefix, Digits, Suffix } stage = Stage::Prefix;
  bool seenPoint = false;
  int intCount = 0, intFirstZero = -1, fracCount = 0, fracLastZero = -1;
  std::string* lit = &out.prefix;
  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '0' || c == '#' || c == '.') {
      if (stage == Stage::Suffix) return std::nullopt;  // literal text between digits
      stage = Stage::Digits;
      if (c == '.') {
        if (seenPoint) return std::nullopt;
        seenPoint = true;
      } else if (!seenPoint) {
        if (c == '0' && intFirstZero < 0) intFirstZero = intCount;
        ++intCount;
      } else {
        if (c == '0') fracLastZero = fracCount;
        ++fracCount;
      }
      continue;
    }
    if (c == ',' || c == ';' || c == '%') return std::nullopt;
    // Only an "E" that would begin an exponent, as in "0E+0", is refused; any other "E" is literal
    // text.
    if ((c == 'E' || c == 'e') && i + 1 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-' || p[i + 1] == '0'))
      return std::nullopt;
    if (p.substr(i, 3) == "\xE2\x80\xB0") return std::nullopt;  // per-mille sign
    if (stage == Stage::Digits) {
      stage = Stage::Suffix;
      lit = &out.suffix;
    }
    if (c == '\\') {
      if (i + 1 >= p.size()) return std::nullopt;
      *lit += p[++i];
    } else if (c == '\'' || c == '"') {
      // The quoted text is copied as it stands, so a '0' or '#' in it is no digit place. The index
      // stops on the closing quote and the loop steps past it.
      const size_t end = p.find(c, i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      lit->append(p.substr(i + 1, end - i - 1));
      i = end;
    } else {
      *lit += c;
    }
  }
  if (intCount + fracCount == 0) return std::nullopt;
  // From the first '0' on, every integer place is compulsory: "#0#" gives 2. In the fraction it is
  // every place up to the last '0': "0.0#0#" gives minFrac 3 and maxFrac 4.
  out.minInt = intFirstZero < 0 ? 0 : intCount - intFirstZero;
  out.minFrac = fracLastZero + 1;
  out.maxFrac = fracCount;
  return out;
}

// digits: significant digits without leading zeros ("" for zero); the value is 0.digits * 10^scale.
std::string Render(const Pattern& pat, bool negative, std::string digits, int scale) {
  // Round half away from zero to maxFrac decimals.
  const long keep = static_cast<long>(scale) + pat.maxFrac;
  // `keep` is how many significant digits survive. Below 0 the value is under half of the last
  // place: 0.004 with one decimal has scale -2 and keep -1, so it becomes zero.
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<long>(digits.size())) {
    // 1.995 with two decimals is "1995", scale 1, keep 3: the dropped '5' rounds up, the nines in
    // "199" turn to zeros and the result is "200", written 2.00.
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      long i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        // The carry ran off the front, so the number gains a place: 9.99 with one decimal goes
        // from "99" to "100" and scale 2, giving 10.0. With keep 0 the digits are empty and 0.06
        // becomes 0.1 the same way.
        digits.insert(digits.begin(), '1');
        ++scale;
      }
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) scale = 0;

  std::string intPart;
  // Places beyond the known digits are zeros, so "12" with scale 4 gives 1200. A scale of 0 or
  // less gives no integer digits, and minInt alone decides whether a '0' appears.
  for (int i = 0; i < scale; ++i) intPart += i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  if (static_cast<int>(intPart.size()) < pat.minInt)
    intPart.insert(0, static_cast<size_t>(pat.minInt) - intPart.size(), '0');

  std::string frac;
  for (int i = 0; i < pat.maxFrac; ++i) {
    // Negative positions are the zeros right after the point: 0.05 is "5" with scale -1, so the
    // first decimal is '0' and the second '5'.
    const int pos = scale + i;
    frac += (pos >= 0 && pos < static_cast<int>(digits.size())) ? digits[static_cast<size_t>(pos)] : '0';
  }
  while (static_cast<int>(frac.size()) > pat.minFrac && frac.back() == '0') frac.pop_back();

  std::string out;
  // The sign stands before the prefix, and a value that rounded to zero loses it: -0.004 with
  // "0.00" gives "0.00".
  if (negative && !digits.empty()) out += '-';
  out += pat.prefix;
  out += intPart;
  if (!frac.empty()) {
    out += '.';
    out += frac;
  }
  out += pat.suffix;
  return out;
}

// Splits "d.ddde+XX" (from to_chars scientific) into significant digits and scale.
void SplitScientific(std::string_view sci, std::string* digits, int* scale) {
  const size_t e = sci.find('e');
  std::string d;
  for (size_t i = 0; i < e; ++i)
    if (sci[i] != '.') d += sci[i];
  int exp = 0;
  std::string_view es = sci.substr(e + 1);
  // from_chars accepts a minus but no plus. "1.25e+03" ends as digits "125" and scale 4, one more
  // than the exponent because the point moves before the first digit.
  if (!es.empty() && es[0] == '+') es.remove_prefix(1);
  std::from_chars(es.data(), es.data() + es.size(), exp);
  size_t lead = 0;
  while (lead < d.size() && d[lead] == '0') ++lead;
  d.erase(0, lead);
  while (!d.empty() && d.back() == '0') d.pop_back();
  *digits = d;
  *scale = d.empty() ? 0 : exp + 1;
}

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Infinity" : "Infinity";
}

// Shortest digits in the layout of FormatInvariant; plainLimit is the first exponent written
// in scientific form.
std::string LayoutShortest(std::string_view sci, bool negative, int plainLimit) {
  std::string digits;
  int scale = 0;
  SplitScientific(sci, &digits, &scale);
  if (digits.empty()) return "0";
  std::string out = negative ? "-" : "";
  const int exp = scale - 1;
  // With a limit of 15, 1e14 is written out in full and 1e15 becomes "1E+15"; 0.0001 stays plain
  // and 0.00001 becomes "1E-05".
  if (exp >= -4 && exp < plainLimit) {
    if (scale <= 0) {
      out += "0.";
      out.append(static_cast<size_t>(-scale), '0');
      out += digits;
    } else if (scale >= static_cast<int>(digits.size())) {
      out += digits;
      out.append(static_cast<size_t>(scale) - digits.size(), '0');
    } else {
      out += digits.substr(0, static_cast<size_t>(scale));
      out += '.';
      out += digits.substr(static_cast<size_t>(scale));
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += exp < 0 ? "E-" : "E+";
  const int a = std::abs(exp);
  if (a < 10) out += '0';
  out += std::to_string(a);
  return out;
}

}  // namespace

bool IsNumberPattern(std::string_view pattern) { return ParsePattern(pattern).has_value(); }

std::string FormatNumber(double value, std::string_view pattern, int sigDigits) {
  const auto pat = ParsePattern(pattern);
  if (!pat) return FormatInvariant(value);
  if (!std::isfinite(value)) return NonFinite(value);
  if (sigDigits < 1) sigDigits = 1;
  if (sigDigits > 17) sigDigits = 17;
  char buf[64];
  // Rounds to sigDigits here and to the pattern's decimals in Render, which hides binary noise:
  // 2.675 is stored slightly low, yet 15 digits give "2.675" and then 2.68 with "0.00", while 17
  // digits give 2.67. The precision is one less because one digit stands before the point.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, sigDigits - 1);
  std::string digits;
  int scale = 0;
  SplitScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), &digits, &scale);
  return Render(*pat, std::signbit(value), digits, scale);
}

std::string FormatInteger(int64_t value, std::string_view pattern) {
  const auto pat = ParsePattern(pattern);
  if (!pat) return std::to_string(value);
  // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit the
  // signed type.
  const uint64_t mag = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = mag == 0 ? "" : std::to_string(mag);
  // Taken before the trailing zeros go, so 1200 keeps scale 4 with digits "12".
  const int scale = static_cast<int>(digits.size());
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return Render(*pat, value < 0, digits, scale);
}

std::string FormatInvariant(double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  return LayoutShortest(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), std::signbit(value) && value != 0, 15);
}

std::string FormatInvariantFloat(float value) {
  if (!std::isfinite(value)) return NonFinite(value);
  char buf[64];
  // Stays in float, so 0.1f gives "0.1" and not the longer digits of its double value.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  return LayoutShortest(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), std::signbit(value) && value != 0, 7);
}

std::optional<double> ParseDouble(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    // Without this, "+-5" would pass as -5 once the plus is removed.
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // Only digits, one point, sign and exponent: from_chars alone would also take "inf" and "nan".
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  }
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // The whole text must be used up: "1e" and "1.5.2" leave characters over and are refused, as is
  // "1e999", which is out of range.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int64_t> ParseInt(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // "12.0" is refused for the characters left over, and 9223372036854775808 because it exceeds
  // int64_t.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace platform
