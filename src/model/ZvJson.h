// JSON helpers: the document type, compact writing and a parse bounded in nesting depth.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Keeps member order, tells integers from floats and writes 1.0 as "1.0".
using Json = nlohmann::ordered_json;

struct ZvJson {
  // Text nested deeper than this (objects and arrays) is refused by Parse.
  static constexpr int kMaxDepth = 256;

  // Compact JSON text: no white space, members in order, texts with only the quote, the
  // backslash and control characters escaped; invalid UTF-8 in a text is written as U+FFFD.
  static std::string Dump(const Json& value);

  // Parses JSON text. Ill-formed UTF-8 bytes are first decoded to U+FFFD. Of duplicate keys the
  // last value wins. Fails (none, with a reason in *err when given) on text that is not JSON
  // (a NUL byte anywhere included) or that nests deeper than kMaxDepth. Never throws.
  static std::optional<Json> Parse(std::string_view text, std::string* err);

  // The deepest nesting of objects and arrays in the text (strings skipped); stops counting
  // past limit.
  static int NestingDepth(std::string_view text, int limit);
};
