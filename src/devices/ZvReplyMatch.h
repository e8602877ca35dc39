// Match rules that decide whether a device reply lights a widget in "state" use.
#pragma once

#include <string>
#include <string_view>

class ZvReplyMatch {
 public:
  // mode: "contains" (also empty), "notcontains", "equals", "startswith", "endswith", "notempty",
  // "regex", "hex", "always", "never"; any other word never hits.
  static bool MatchRule(std::string_view mode, std::string_view value, std::string_view text,
                        std::string_view raw);
  static bool HexFormHit(std::string_view modeWord, std::string_view value, std::string_view raw);
  static bool MatchHexPattern(std::string_view pattern, std::string_view raw);
  static std::string NormHexStr(std::string_view text);
};
