// Reply match rules on the reply text, with fallbacks on the reply bytes written in hex.
#include "devices/ZvReplyMatch.h"

#include <vector>

#include "devices/ZvRegex.h"
#include "devices/detail/DevText.h"

using namespace zv_devices_detail;

std::string ZvReplyMatch::NormHexStr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t':
      case '\n':
      case '\r':
      case ' ':
      case ',':
      case '-':
      case ':':
        break;
      case 'x':
      case 'X':
        if (!out.empty() && out.back() == '0') out.pop_back();  // "0x" prefixes vanish
        break;
      default:
        out.push_back(AsciiUpper(c));
    }
  }
  return out;
}

const std::string& ZvReplyForms::HexCompact() const {
  if (!_compact) _compact = HexForm(_raw, "");
  return *_compact;
}

const std::string& ZvReplyForms::HexSpaced() const {
  if (!_spaced) _spaced = HexForm(_raw, " ");
  return *_spaced;
}

bool ZvReplyMatch::HexFormHit(std::string_view modeWord, std::string_view value, std::string_view raw) {
  return HexFormHit(modeWord, value, ZvReplyForms(raw, raw));
}

bool ZvReplyMatch::HexFormHit(std::string_view modeWord, std::string_view value, const ZvReplyForms& reply) {
  if (reply.Raw().empty() || value.empty()) return false;
  std::string v = NormHexStr(value);
  if (v.empty()) return false;
  const std::string& r = reply.HexCompact();  // already upper case with nothing between the digits
  if (r.size() < v.size()) return false;
  if (modeWord == "equals") return r == v;
  if (modeWord == "startswith") return r.compare(0, v.size(), v) == 0;
  if (modeWord == "endswith") return r.compare(r.size() - v.size(), v.size(), v) == 0;
  return FindOrdinal(r, v) != std::string::npos;
}

bool ZvReplyMatch::MatchHexPattern(std::string_view pattern, std::string_view raw) {
  if (pattern.empty()) return false;
  std::vector<int> entries;  // byte values, -1 for a wildcard
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '?') {
      entries.push_back(-1);
      if (i + 1 < pattern.size() && pattern[i + 1] == '?') ++i;
    } else if (IsHexDigit(c)) {
      if (i + 1 < pattern.size() && IsHexDigit(pattern[i + 1])) {
        entries.push_back(HexValue(c) * 16 + HexValue(pattern[i + 1]));
        ++i;
      } else {
        entries.push_back(HexValue(c));
      }
    }
  }
  if (entries.empty() || raw.size() < entries.size()) return false;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] >= 0 && entries[i] != static_cast<unsigned char>(raw[i])) return false;
  return true;
}

bool ZvReplyMatch::MatchRule(std::string_view mode, std::string_view value, std::string_view text,
                             std::string_view raw) {
  return MatchRule(mode, value, ZvReplyForms(text, raw));
}

bool ZvReplyMatch::MatchRule(std::string_view mode, std::string_view value, const ZvReplyForms& reply) {
  const std::string_view text = reply.Text();
  const std::string_view raw = reply.Raw();
  std::string m = ToLowerAscii(TrimWhite(mode));
  if (m.empty()) m = "contains";
  if (m == "contains") {
    if (!value.empty() && FindOrdinal(text, value) != std::string_view::npos) return true;
    return HexFormHit("contains", value, reply);
  }
  if (m == "notcontains") return !value.empty() && FindOrdinal(text, value) == std::string_view::npos;
  if (m == "equals") {
    if (TrimWhite(text) == TrimWhite(value)) return true;
    return HexFormHit("equals", value, reply);
  }
  if (m == "startswith") {
    if (!value.empty() && text.substr(0, value.size()) == value) return true;
    return HexFormHit("startswith", value, reply);
  }
  if (m == "endswith") {
    if (!value.empty() && text.size() >= value.size() && text.substr(text.size() - value.size()) == value) return true;
    return HexFormHit("endswith", value, reply);
  }
  if (m == "notempty") return !text.empty() || !raw.empty();
  if (m == "regex") {
    if (ZvRegex::Search(value, text, ZvRegex::Case::Sensitive)) return true;
    return !raw.empty() && ZvRegex::Search(value, reply.HexSpaced(), ZvRegex::Case::Sensitive);
  }
  if (m == "hex") return MatchHexPattern(value, raw);
  if (m == "always") return true;
  return false;  // "never" and unknown words
}
