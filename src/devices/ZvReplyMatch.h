// Match rules that decide whether a device reply lights a widget in "state" use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// One reply in the forms the rules look at; the hex forms are built once, when first asked for,
// and then serve every widget bound to the target. Used by one thread.
class ZvReplyForms {
 public:
  ZvReplyForms(std::string_view text, std::string_view raw) : _text(text), _raw(raw) {}
  std::string_view Text() const { return _text; }
  std::string_view Raw() const { return _raw; }
  const std::string& HexCompact() const;  // "4F4B0D"
  const std::string& HexSpaced() const;   // "4F 4B 0D"

 private:
  std::string_view _text, _raw;
  mutable std::optional<std::string> _compact, _spaced;
};

class ZvReplyMatch {
 public:
  // mode: "contains" (also empty), "notcontains", "equals", "startswith", "endswith", "notempty",
  // "regex", "hex", "always", "never"; any other word never hits.
  static bool MatchRule(std::string_view mode, std::string_view value, std::string_view text, std::string_view raw);
  static bool MatchRule(std::string_view mode, std::string_view value, const ZvReplyForms& reply);
  static bool HexFormHit(std::string_view modeWord, std::string_view value, std::string_view raw);
  static bool HexFormHit(std::string_view modeWord, std::string_view value, const ZvReplyForms& reply);
  static bool MatchHexPattern(std::string_view pattern, std::string_view raw);
  static std::string NormHexStr(std::string_view text);
};
