// Reads the pixel size of a PNG or JPEG from its header, so oversized pictures are refused undecoded.
#pragma once

#include <optional>
#include <string_view>

struct ZvImageSize {
  int w = 0, h = 0;
};

class ZvImageProbe {
 public:
  // Largest picture decoded for a widget: 4096 pixels per side and 16 million pixels in all.
  static constexpr int kMaxSide = 4096;
  static constexpr long long kMaxPixels = 16LL * 1024 * 1024;

  // The size a PNG (IHDR) or JPEG (first SOF marker) declares; none for anything else.
  static std::optional<ZvImageSize> SizeOf(std::string_view bytes);
  static bool WithinCap(const ZvImageSize& s) {
    return s.w > 0 && s.h > 0 && s.w <= kMaxSide && s.h <= kMaxSide &&
           static_cast<long long>(s.w) * s.h <= kMaxPixels;
  }
};
