// The font service's caches, shared by its resolution and diagnostics sources.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "panel/kit/ZvFont.h"

namespace zvfont {

struct FontState {
  std::shared_ptr<ZvFontFacts> facts;
  ZvFontRef shared;
  bool sharedTried = false;
  std::map<std::string, ZvFontRef> byKey;
  std::optional<std::vector<std::string>> osFonts;
  std::map<std::string, ZvFontRef> embedded;  // hits and misses (null) alike
  std::set<const ZvFontFace*> embeddedSet;    // kept alive by `embedded`
  std::vector<std::string> emLines;
  std::map<std::tuple<uint64_t, int, int, char16_t>, ZvInkExtent> inkCh;
  std::set<std::string> logged;
};

FontState& State();
ZvFontFacts& Facts();
std::shared_ptr<ZvFontFacts> MakePlatformFontFacts();
std::string Lower(std::string_view text);

}  // namespace zvfont
