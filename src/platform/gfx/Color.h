// Linear RGBA colour with float channels 0..1; multiplying colours tints a picture.
#pragma once

#include <cstdint>

namespace platform {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float ar, float ag, float ab, float aa = 1) : r(ar), g(ag), b(ab), a(aa) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color FromRgba8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Channel as a byte, rounded and clamped; NaN reads as 0.
  static constexpr uint8_t ToByte(float v) {
    return !(v > 0) ? 0 : v >= 1 ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f);
  }
  // 0xAARRGGBB, the order Qt's 32-bit formats use.
  constexpr uint32_t ToArgb32() const {
    return (uint32_t(ToByte(a)) << 24) | (uint32_t(ToByte(r)) << 16) | (uint32_t(ToByte(g)) << 8) | ToByte(b);
  }
};

}  // namespace platform
