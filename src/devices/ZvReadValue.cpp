// Read-value evaluation: display cleaning, templates, plain keys, expressions, first numbers, mapping.
#include "devices/ZvReadValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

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

bool IsNumberLead(char c) { return IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The candidates of one template search that end at the same place: s[start, end) for starts
// that only grow. Each check of a candidate would rescan what it skips (the separators and white
// space before the value) and what it strips (a unit and white space after it, the digits up to
// the end); here those are measured once, so a field costs time linear in its length however many
// candidates start in it. The answers are IsWholeNumber, IsNonFiniteToken and TrimWhite of the
// candidate, exactly.
class CandidatesTo {
 public:
  CandidatesTo(std::string_view s, size_t firstStart, size_t end) : _s(s.substr(0, end)), _first(firstStart) {}

  size_t End() const { return _s.size(); }

  // IsWholeNumber, else IsNonFiniteToken (as 0), of the candidate from start.
  std::optional<double> Number(size_t start) {
    if (start >= _s.size()) return std::nullopt;
    const size_t b = SkipSeparators(start);
    if (b < _s.size() && IsNumberLead(_s[b])) {
      Measure();
      // The unit is dropped only when something is before it.
      const bool unit = _dropUnit && _unitAt > b;
      const size_t end = unit ? _beforeUnit : _beforeTail;
      const size_t from = unit ? _plainFromUnit : _plainFromTail;
      const size_t digitsFrom = b + ((_s[b] == '+' || _s[b] == '-') ? 1 : 0);
      if (digitsFrom < end && digitsFrom >= from && (end - digitsFrom >= 2 || IsAsciiDigit(_s[digitsFrom])))
        return ParseChecked(_s.substr(b, end - b));
    }
    // IsNonFiniteToken reads the trimmed candidate, which it trims again (a no-op but for
    // broken UTF-8, where the whole candidate is read as before).
    std::string_view t = Trimmed(start);
    if (t.size() > 16) return std::nullopt;
    const bool nonFinite = TrimWhite(t).size() == t.size() ? ZvReadValue::IsNonFiniteToken(t)
                                                           : ZvReadValue::IsNonFiniteToken(_s.substr(start));
    if (nonFinite) return 0.0;
    return std::nullopt;
  }

  // TrimWhite of the candidate from start.
  std::string_view Trimmed(size_t start) {
    const size_t a = SkipWhite(start);
    if (a >= _s.size()) return {};
    if (a != _trimFrom) {
      // The right trim reads at most four bytes before where it stops: one that stopped at least
      // that far from a and from where it began is the same for the candidate from a.
      if (_baseEnd != kNone && std::max(a, _baseFrom) + 4 <= _baseEnd) {
        _trimEnd = _baseEnd;
      } else {
        _trimEnd = a + TrimWhiteRight(_s.substr(a)).size();
        if (_baseEnd == kNone) _baseFrom = a, _baseEnd = _trimEnd;
      }
      _trimFrom = a;
    }
    return _s.substr(a, _trimEnd - a);
  }

 private:
  static constexpr size_t kNone = std::string_view::npos;

  static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '=' || c == ':'; }

  // The first byte from start that IsWholeNumber does not skip.
  size_t SkipSeparators(size_t start) {
    if (start > _sepTo || start < _sepFrom) {
      _sepFrom = _sepTo = start;
      while (_sepTo < _s.size() && IsSeparator(_s[_sepTo])) ++_sepTo;
    }
    return _sepTo;
  }

  // Where the left trim of the candidate from start stops. A run of white space read from one
  // start is read the same from each later start on one of its code points (the bytes of the run
  // that are not continuation bytes); a continuation byte is not white space itself.
  size_t SkipWhite(size_t start) {
    if (start >= _whiteFrom && start <= _whiteTo) return IsContinuation(_s[start]) ? start : _whiteTo;
    _whiteFrom = start;
    _whiteTo = _s.size() - TrimWhiteLeft(_s.substr(start)).size();
    return _whiteTo;
  }

  // The ends IsWholeNumber strips to, measured once from the end back (at most to the first
  // start): without trailing ' ', '\t' and '%' (_beforeTail); without a last letter of any
  // script and the ' ' and '\t' before it (_beforeUnit, used when _dropUnit); and for each, the
  // first byte from which everything up to it is digits with at most one point.
  void Measure() {
    if (_measured) return;
    _measured = true;
    size_t e = _s.size();
    while (e > _first && (_s[e - 1] == ' ' || _s[e - 1] == '\t' || _s[e - 1] == '%')) --e;
    _beforeTail = e;
    _plainFromTail = PlainFrom(e);
    if (e == _first) return;
    size_t u = e - 1;
    while (u > _first && IsContinuation(_s[u])) --u;
    _unitAt = u;
    size_t j = u;
    char32_t cp = DecodeAt(_s.substr(0, e), &j);
    _dropUnit = j == e && ZvRegex::IsLetter(cp);
    if (!_dropUnit) return;
    size_t w = u;
    while (w > _first && (_s[w - 1] == ' ' || _s[w - 1] == '\t')) --w;
    _beforeUnit = w;
    _plainFromUnit = PlainFrom(w);
  }

  size_t PlainFrom(size_t end) const {
    size_t i = end;
    bool point = false;
    while (i > _first) {
      char c = _s[i - 1];
      if (c == '.' && !point) {
        point = true;
      } else if (!IsAsciiDigit(c)) {
        break;
      }
      --i;
    }
    return i;
  }

  std::string_view _s;  // the text up to the common end
  size_t _first;        // no candidate starts before this
  size_t _sepFrom = 1, _sepTo = 0;
  size_t _whiteFrom = 1, _whiteTo = 0;
  bool _measured = false, _dropUnit = false;
  size_t _beforeTail = 0, _plainFromTail = 0, _unitAt = 0, _beforeUnit = 0, _plainFromUnit = 0;
  size_t _trimFrom = kNone, _trimEnd = 0;  // the last right trim
  size_t _baseFrom = 0, _baseEnd = kNone;  // the first one
};

TemplateHit TemplateSearch(std::string_view s, std::string_view key, Want want) {
  TemplateHit hit;
  size_t tag = FindIgnoreCase(key, kValueTag);
  std::string_view prefix = key.substr(0, tag);
  std::string_view suffix = key.substr(tag + kValueTag.size());
  size_t pos = 0;
  // Candidates start further on each round, so the end found for one start serves every later
  // start up to it: an empty prefix costs one scan for the ends, not one per position, and the
  // candidates that share an end are checked together.
  std::optional<CandidatesTo> field;
  while (pos <= s.size()) {
    size_t m = FindIgnoreCase(s, prefix, pos);
    if (m == std::string_view::npos) return hit;
    size_t start = m + prefix.size();
    if (!field || start > field->End()) {
      size_t end;
      if (suffix.empty()) {
        end = ZvReadValue::FieldEnd(s, start);
      } else {
        end = FindIgnoreCase(s, suffix, start);
        // No suffix after start means none after any later start either: the search is over.
        if (end == std::string_view::npos) return hit;
      }
      field.emplace(s, start, end);
    }
    if (start < field->End()) {
      if (want == Want::Number) {
        if (auto n = field->Number(start)) return {true, *n, {}};
      } else {
        std::string_view t = field->Trimmed(start);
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
