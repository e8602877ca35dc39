// Read-value evaluation: display cleaning, templates, plain keys, expressions, first numbers, mapping.
#include "devices/ZvReadValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "devices/ZvRegex.h"
#include "devices/detail/DevText.h"
#include "platform/text/Number.h"
#include "platform/text/Utf8.h"

using namespace zv_devices_detail;

namespace {

constexpr std::string_view kValueTag = "{value}";

bool IsFieldDelimiter(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ';' || c == '|';
}

bool IsRegexChar(char c) { return std::string_view("()[]\\|^$*+?").find(c) != std::string_view::npos; }

// Parses an optional sign, digits and at most one point (already checked) in the invariant form.
double ParseChecked(std::string_view t) {
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  double v = 0;
  std::string buf;
  if (!t.empty() && t[0] == '.') {  // from_chars wants a digit before the point
    buf = "0";
    buf.append(t);
    t = buf;
  }
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc::result_out_of_range) v = HUGE_VAL;
  return neg ? -v : v;
}

// The next position after the code point at i (one step of the template search).
size_t NextPos(std::string_view s, size_t i) {
  if (i >= s.size()) return i + 1;
  return i + std::min(Utf8SeqLen(static_cast<unsigned char>(s[i])), s.size() - i);
}

enum class Want { Number, Text };

struct TemplateHit {
  bool found = false;
  double number = 0;
  std::string text;
};

TemplateHit TemplateSearch(std::string_view s, std::string_view key, Want want) {
  TemplateHit hit;
  size_t tag = FindIgnoreCase(key, kValueTag);
  std::string_view prefix = key.substr(0, tag);
  std::string_view suffix = key.substr(tag + kValueTag.size());
  size_t pos = 0;
  // Candidates start further on each round, so the end found for one start serves every later
  // start up to it: an empty prefix costs one scan for the ends, not one per position.
  size_t knownEnd = std::string_view::npos;
  while (pos <= s.size()) {
    size_t m = FindIgnoreCase(s, prefix, pos);
    if (m == std::string_view::npos) return hit;
    size_t start = m + prefix.size();
    size_t end;
    if (knownEnd != std::string_view::npos && start <= knownEnd) {
      end = knownEnd;
    } else if (suffix.empty()) {
      end = knownEnd = ZvReadValue::FieldEnd(s, start);
    } else {
      end = knownEnd = FindIgnoreCase(s, suffix, start);
      // No suffix after start means none after any later start either: the search is over.
      if (end == std::string_view::npos) return hit;
    }
    if (start < end) {
      std::string_view cand = s.substr(start, end - start);
      if (want == Want::Number) {
        auto n = ZvReadValue::IsWholeNumber(cand);
        if (n.found) return {true, n.value, {}};
        if (ZvReadValue::IsNonFiniteToken(cand)) return {true, 0, {}};
      } else {
        std::string_view t = TrimWhite(cand);
        if (!t.empty()) return {true, 0, std::string(t)};
      }
    }
    pos = std::max(start, NextPos(s, m));
  }
  return hit;
}

// The plain-key read: the first number that starts at the first digit after the key.
ZvNumberFound PlainKey(std::string_view s, std::string_view key) {
  size_t k = FindIgnoreCase(s, key);
  if (k == std::string_view::npos) return {};
  size_t i = k + key.size();
  while (i < s.size() && !IsAsciiDigit(s[i])) ++i;
  if (i >= s.size()) return {};
  return ZvReadValue::ExtractFirstNumber(s.substr(i));
}

// The end of the run of bytes from i that the display copies unchanged: everything but control
// characters, DEL and the backslash. Eight bytes at a time while no such byte is among them.
size_t OrdinaryRunEnd(std::string_view s, size_t i) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto hasZero = [&](uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  while (i + 8 <= s.size()) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    uint64_t below20 = (w - kOnes * 0x20) & ~w & kHigh;
    if (below20 | hasZero(w ^ (kOnes * 0x7F)) | hasZero(w ^ (kOnes * '\\'))) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && s[i] != 0x7F && s[i] != '\\') ++i;
  return i;
}

bool HasValueTag(std::string_view key) { return FindIgnoreCase(key, kValueTag) != std::string_view::npos; }

}  // namespace

std::string ZvReadValue::ParseReadValue(bool hexConv, std::string_view text, std::string_view raw) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Copy a run of ordinary characters at once (the common case of long bodies).
    size_t run = OrdinaryRunEnd(text, i);
    if (run > i) {
      out.append(text.substr(i, run - i));
      i = run - 1;
      continue;
    }
    char c = text[i];
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n' || text[i + 1] == 't')) {
      out.push_back(' ');
      ++i;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      out.push_back(' ');
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      out.push_back(c);
    }
  }
  std::string_view trimmed = TrimWhite(out);
  std::string display = trimmed.size() == out.size() ? std::move(out) : std::string(trimmed);
  if (display.empty()) display = HexForm(raw, " ");
  if (!hexConv || display.empty()) return display;

  std::string bytes;
  int high = -1;
  for (char c : display) {
    if (c == '\t' || c == ' ' || c == ',' || c == '-' || c == ':') continue;
    if (!IsHexDigit(c)) return display;
    if (high < 0) {
      high = HexValue(c);
    } else {
      bytes.push_back(char(high * 16 + HexValue(c)));
      high = -1;
    }
  }
  if (high >= 0 || bytes.empty()) return display;
  bool control = std::any_of(bytes.begin(), bytes.end(), [](char b) {
    auto u = static_cast<unsigned char>(b);
    return u < 32 || u == 127;
  });
  if (!control) return platform::DecodeUtf8Lossy(bytes);
  std::string dec;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) dec.push_back(' ');
    dec += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return dec;
}

size_t ZvReadValue::FieldEnd(std::string_view s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (IsFieldDelimiter(s[i])) return i;
  return s.size();
}

ZvNumberFound ZvReadValue::IsWholeNumber(std::string_view t) {
  if (t.empty()) return {};
  size_t b = 0;
  while (b < t.size() && (t[b] == ' ' || t[b] == '\t' || t[b] == '=' || t[b] == ':')) ++b;
  t.remove_prefix(b);
  if (t.empty()) return {};
  // A long candidate can only pass when it starts like a number: fail early for the search loops.
  if (!(IsAsciiDigit(t[0]) || t[0] == '+' || t[0] == '-' || t[0] == '.')) return {};
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '%')) t.remove_suffix(1);
  if (t.empty()) return {};
  {
    // One trailing letter of any script (a unit) is dropped when something is before it.
    size_t start = t.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80) --start;
    size_t j = start;
    char32_t cp = DecodeAt(t, &j);
    if (start > 0 && j == t.size() && ZvRegex::IsLetter(cp)) {
      t.remove_suffix(t.size() - start);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
      if (t.empty()) return {};
    }
  }
  size_t i = 0, digits = 0;
  if (t[0] == '+' || t[0] == '-') ++i;
  while (i < t.size() && IsAsciiDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsAsciiDigit(t[i])) ++i, ++digits;
  }
  if (i != t.size() || digits == 0) return {};
  return {true, ParseChecked(t)};
}

bool ZvReadValue::IsNonFiniteToken(std::string_view t) {
  t = TrimWhite(t);
  if (t.size() > 16) return false;
  if (!t.empty() && t.back() == '%') {
    t.remove_suffix(1);
    t = TrimWhite(t);
  }
  std::string low = ToLowerAscii(t);
  return low == "nan" || low == "+nan" || low == "-nan" || low == "inf" || low == "+inf" || low == "-inf" ||
         low == "infinity";
}

ZvNumberFound ZvReadValue::ExtractFirstNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (!(c == '+' || c == '-' || c == '.' || IsAsciiDigit(c))) {
      ++i;
      continue;
    }
    size_t from = i, j = i, digits = 0;
    bool point = false;
    if (s[j] == '+' || s[j] == '-') ++j;
    while (j < s.size()) {
      if (IsAsciiDigit(s[j])) {
        ++digits;
      } else if (s[j] == '.' && !point) {
        point = true;
      } else {
        break;
      }
      ++j;
    }
    if (digits > 0) return {true, ParseChecked(s.substr(from, j - from))};
    i = j > from ? j : from + 1;
  }
  return {};
}

ZvNumberFound ZvReadValue::ParseByTemplateOnly(std::string_view s, std::string_view key) {
  if (s.empty() || key.empty()) return {};
  if (HasValueTag(key)) {
    auto hit = TemplateSearch(s, key, Want::Number);
    return {hit.found, hit.number};
  }
  return PlainKey(s, key);
}

ZvTextFound ZvReadValue::ParseTextByTemplateOnly(std::string_view s, std::string_view key) {
  if (s.empty() || key.empty() || !HasValueTag(key)) return {};
  auto hit = TemplateSearch(s, key, Want::Text);
  return {hit.found, std::move(hit.text)};
}

ZvNumberFound ZvReadValue::ParseReadNumber(std::string_view text, std::string_view raw, bool hexConv,
                                           std::string_view readKey, std::string_view readRegex) {
  return NumberInDisplay(ParseReadValue(hexConv, text, raw), readKey, readRegex);
}

ZvNumberFound ZvReadValue::NumberInDisplay(std::string_view s, std::string_view readKey, std::string_view readRegex) {
  if (s.empty()) return {};
  std::string_view regex = readRegex;
  if (!readKey.empty()) {
    if (HasValueTag(readKey)) {
      auto hit = TemplateSearch(s, readKey, Want::Number);
      return {hit.found, hit.number};
    }
    if (std::none_of(readKey.begin(), readKey.end(), IsRegexChar)) {
      auto n = PlainKey(s, readKey);
      if (n.found) return n;
    } else {
      regex = readKey;
    }
  }
  if (!regex.empty()) {
    ZvRegex::Match m;
    if (ZvRegex::Search(regex, s, ZvRegex::Case::Ignore, &m)) {
      std::string_view part =
          m.hasGroup1 ? s.substr(m.group1Begin, m.group1End - m.group1Begin) : s.substr(m.begin, m.end - m.begin);
      auto n = ExtractFirstNumber(part);
      if (n.found) return n;
    }
  }
  return ExtractFirstNumber(s);
}

float ZvReadValue::MapReadValue(double v, double readMin, double readMax, double ctlMin, double ctlMax, bool invert) {
  if (readMin != readMax) v = (v - readMin) / (readMax - readMin) * (ctlMax - ctlMin) + ctlMin;
  if (invert) v = ctlMax + ctlMin - v;
  double lo = std::min(ctlMin, ctlMax), hi = std::max(ctlMin, ctlMax);
  if (std::isnan(v)) return static_cast<float>(v);
  v = std::clamp(v, lo, hi);
  return static_cast<float>(v);
}

ZvReadResult ZvReadValue::ResolveReadValue(std::string_view text, std::string_view raw, const ZvReadSpec& how) {
  ZvReadResult out;
  // A reply that cleaning would leave as it is (the usual large HTTP body) is read in place.
  std::string cleaned;
  std::string_view display;
  if (!how.hexConv && !text.empty() && OrdinaryRunEnd(text, 0) == text.size() &&
      TrimWhite(text).size() == text.size()) {
    display = text;
  } else {
    cleaned = ParseReadValue(how.hexConv, text, raw);
    display = cleaned;
  }
  auto n = NumberInDisplay(display, how.readKey, how.readRegex);  // the number search reads the same display
  double v = n.value;
  if (n.found && how.readInt && v > -9e15 && v < 9e15) v = std::trunc(v);

  if (n.found && !how.readKey.empty()) {
    out.text = platform::FormatNumber(v, "0.###");
  } else if (auto t = how.readKey.empty() ? ZvTextFound{} : ParseTextByTemplateOnly(display, how.readKey); t.found) {
    out.text = std::move(t.text);
  } else {
    out.text = std::string(display);
  }

  if (!how.readSpanKey.empty()) {
    auto span = ParseByTemplateOnly(display, how.readSpanKey);
    // The plain-key retry serves templates that found nothing; a template that found 0 or a
    // negative span keeps "no span" (the retry cannot read a sign and would turn -5 into 5).
    if (!span.found) {
      size_t tag = how.readSpanKey.find(kValueTag);
      if (tag != std::string::npos && tag > 0)
        span = ParseByTemplateOnly(display, std::string_view(how.readSpanKey).substr(0, tag));
    }
    if (span.found && span.value > 0) {
      out.hasSpan = true;
      out.span = static_cast<float>(span.value);
    }
  }

  if (!how.wantNumber || !n.found) return out;
  double upper = out.hasSpan ? out.span : how.ctlMax;
  out.val = MapReadValue(v, how.readMin, how.readMax, how.ctlMin, upper, how.invert);
  out.hasVal = true;
  return out;
}

std::string ZvReadValue::SubstValue(std::string_view text, std::string_view value) {
  if (text.empty() || text.find('{') == std::string_view::npos) return std::string(text);
  std::string time;
  if (text.find("{time}") != std::string_view::npos) {
    double x = ParseFloatInvariant(value).value_or(0.0);
    if (!(x >= 0)) x = 0;  // negative and NaN
    // Far beyond any duration shown; keeps the conversion to an integer defined.
    x = std::min(x, 9.0e15);
    auto secs = static_cast<long long>(x + 0.5);
    char buf[64];
    if (secs < 3600)
      std::snprintf(buf, sizeof buf, "%02lld:%02lld", secs / 60, secs % 60);
    else
      std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", secs / 3600, (secs / 60) % 60, secs % 60);
    time = buf;
  }
  // One pass over the template: what is inserted is never searched again, so a value that
  // holds "{v}" stays as it is and the result grows only linearly with the value.
  std::string out;
  out.reserve(text.size() + value.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t brace = text.find('{', i);
    if (brace == std::string_view::npos) break;
    out.append(text.substr(i, brace - i));
    std::string_view rest = text.substr(brace);
    if (rest.starts_with("{time}")) {
      out += time;
      i = brace + 6;
    } else if (rest.starts_with("{value}")) {
      out.append(value);
      i = brace + 7;
    } else if (rest.starts_with("{v}")) {
      out.append(value);
      i = brace + 3;
    } else {
      out.push_back('{');
      i = brace + 1;
    }
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

bool ZvReadValue::ValueToPercent(std::string_view value, double ctlMin, double ctlMax, std::string* percentText) {
  if (percentText) percentText->clear();
  std::string_view t = TrimWhite(value);
  if (t.empty()) return false;
  size_t i = 0, digits = 0, points = 0;
  if (t[0] == '+' || t[0] == '-') ++i;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i) {
    if (IsAsciiDigit(t[i])) {
      ++digits;
    } else if (t[i] == '.' && points == 0) {
      ++points;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  double v = ParseChecked(t);
  double lo = std::min(ctlMin, ctlMax), hi = std::max(ctlMin, ctlMax);
  if (!(lo < hi)) return false;
  double p = (v - lo) / (hi - lo) * 100.0;
  if (!(p > 0)) p = 0;
  if (p > 100) p = 100;
  if (percentText) *percentText = std::to_string(static_cast<long long>(p + 0.5));
  return true;
}
