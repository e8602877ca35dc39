// Colour texts of the project parsed into float colours, with fallbacks.
#include "panel/kit/ZvColor.h"

// Turns hex colour texts into float colours and does per-channel arithmetic on them. Text that
// does not fit gives the caller's fallback instead of an error, and no call leaves state behind.
const ZvRgba ZvColor::FallbackFill{0.137f, 0.173f, 0.22f, 1.f};
const ZvRgba ZvColor::FallbackPage{0.071f, 0.086f, 0.11f, 1.f};
const ZvRgba ZvColor::FallbackOn{0.192f, 0.769f, 0.553f, 1.f};
const ZvRgba ZvColor::Transparent{0.f, 0.f, 0.f, 0.f};
const ZvRgba ZvColor::White{1.f, 1.f, 1.f, 1.f};

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Blanks at both ends go first, then every leading '#', so " #FF8000" is read as FF8000.
ZvRgba ZvColor::Parse(std::string_view text, const ZvRgba& fallback) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return fallback;
  // Alpha starts at 1: six digits fill only r, g and b and stay opaque.
  float comp[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return fallback;
    // "80" is 8 * 16 + 0 = 128, which gives 0.502.
    comp[i] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  return ZvRgba{comp[0], comp[1], comp[2], comp[3]};
}

ZvRgba ZvColor::ParseOpaque(std::string_view text, const ZvRgba& fallback) {
  if (text.empty()) return fallback;
  const ZvRgba c = Parse(text, fallback);
  // The smallest non-zero alpha, 1/255, is about 0.0039, so of the parsed alphas only "00" falls
  // back.
  return c.a <= 0.0001f ? fallback : c;
}

ZvRgba ZvColor::Darken(const ZvRgba& c, float t) { return ZvRgba{c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }

ZvRgba ZvColor::Lerp(const ZvRgba& a, const ZvRgba& b, float t) {
  return ZvRgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
