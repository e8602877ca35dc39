// JSON helpers: the document type, compact writing and a parse bounded in nesting depth.
#include "model/ZvJson.h"

#include "platform/text/Utf8.h"

std::string ZvJson::Dump(const Json& value) {
  try {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (...) {
    return "null";
  }
}

int ZvJson::NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

std::optional<Json> ZvJson::Parse(std::string_view text, std::string* err) {
  try {
    // The JSON library takes a NUL byte for the end of the input, so "{...}\0junk" would read as
    // the object alone. A raw NUL is never part of JSON text (inside a string it must be escaped).
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
      if (err) *err = "not JSON: NUL byte at offset " + std::to_string(nul);
      return std::nullopt;
    }
    if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
      if (err) *err = "JSON nesting deeper than " + std::to_string(kMaxDepth);
      return std::nullopt;
    }
    if (!platform::IsValidUtf8(text)) {
      const std::string clean = platform::DecodeUtf8Lossy(text);
      return Json::parse(clean);
    }
    return Json::parse(text);
  } catch (const std::exception& e) {
    if (err) *err = e.what();
  } catch (...) {
    if (err) *err = "JSON parse failed";
  }
  return std::nullopt;
}
