// Colour texts of the project ("#RRGGBB", "RRGGBBAA") parsed into float colours, with fallbacks.
#pragma once

#include <string_view>

#include "platform/gfx/Color.h"

// Four floats in 0..1; the picture of an element is multiplied by it.
using ZvRgba = platform::Color;

class ZvColor {
 public:
  static const ZvRgba FallbackFill;
  static const ZvRgba FallbackPage;
  static const ZvRgba FallbackOn;
  static const ZvRgba Transparent;
  static const ZvRgba White;

  // Never fails: a missing, empty or malformed text gives the fallback.
  static ZvRgba Parse(std::string_view text, const ZvRgba& fallback);
  // As Parse, but a colour that comes out fully transparent also gives the fallback.
  static ZvRgba ParseOpaque(std::string_view text, const ZvRgba& fallback);
  // r, g and b multiplied by 1 - t, alpha kept.
  static ZvRgba Darken(const ZvRgba& c, float t);
  // Per channel a + (b - a) * t, alpha included.
  static ZvRgba Lerp(const ZvRgba& a, const ZvRgba& b, float t);
  static ZvRgba WithAlpha(ZvRgba c, float a) {
    c.a = a;
    return c;
  }
};
