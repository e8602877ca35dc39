// The font facility: installed families, platform aliases, font files loaded by path, metrics.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace platform {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

struct FontMetrics {
  float ascent = 0;      // above the baseline, pixels
  float descent = 0;     // below the baseline, pixels, positive
  float lineHeight = 0;  // baseline to baseline
};

struct LoadedFont {
  int id = -1;
  std::vector<std::string> families;
};

using AliasMatcher = std::function<std::optional<std::string>(std::string_view alias)>;

class Fonts {
 public:
  // The installed families, sorted by case-insensitive byte order (ASCII letters folded),
  // ties by exact bytes, without duplicates. Needs the GUI runtime.
  static std::vector<std::string> OsFamilies();
  // Whether name is one of OsFamilies(), ignoring ASCII case.
  static bool HasOsFamily(std::string_view name);
  // The installed family the platform uses for a generic alias ("sans-serif", "serif",
  // "monospace", "cursive", "fantasy"); other names match only when installed under that name.
  static std::optional<std::string> MatchAlias(std::string_view alias);
  // Replaces MatchAlias's answer, for tests; an empty function restores the platform's.
  static void SetAliasMatcher(AliasMatcher matcher);
  // Registers a font file (TTF/OTF) for this process; its families become usable by name.
  static std::optional<LoadedFont> LoadFile(const std::string& path, std::string* err);
  // Counts the font files loaded so far: what was laid out before a load may now map otherwise.
  static uint64_t Generation();
  static FontMetrics Metrics(const std::string& family, float pixelSize, FontStyle style);
  // Ink rectangle of one line drawn with its baseline origin at (0, 0), y growing upwards.
  static Rect InkBounds(const std::string& family, float pixelSize, FontStyle style, std::string_view text);
};

}  // namespace platform
