// Reads the pixel size of a PNG or JPEG from its header.
#include "panel/ZvImageProbe.h"

#include <cstdint>

namespace {

// Finds the declared size of a picture from its header bytes alone, without decoding pixels.
// SizeOf tries the PNG layout first, then walks the JPEG segments up to the first frame header; a
// mismatch or truncated header gives no size. The two byte readers do not check the length, so
// their callers must do it first.
uint32_t Be32(std::string_view b, size_t at) {
  // Each char goes through uint8_t first, because a signed char of 0x80 or above would otherwise
  // widen with its upper bits set.
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint32_t Be16(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 8) | uint32_t(uint8_t(b[at + 1]));
}

std::optional<ZvImageSize> Clip(uint32_t w, uint32_t h) {
  // Sizes beyond int stay refusable: report them as the largest int.
  const uint32_t kIntMax = 0x7fffffff;
  return ZvImageSize{int(w > kIntMax ? kIntMax : w), int(h > kIntMax ? kIntMax : h)};
}

std::optional<ZvImageSize> PngSize(std::string_view b) {
  static constexpr std::string_view kSig("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes reach exactly to the end of the height field, which covers both reads below.
  if (b.size() < 24 || b.substr(0, 8) != kSig || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Clip(Be32(b, 16), Be32(b, 20));
}

std::optional<ZvImageSize> JpegSize(std::string_view b) {
  if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // These markers stand alone with no length field, so only their two bytes are skipped.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before the data
    const uint32_t len = Be16(b, at + 2);
    if (len < 2) return std::nullopt;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (at + 9 > b.size()) return std::nullopt;
      // A frame header stores the height before the width, hence the order of the offsets.
      return Clip(Be16(b, at + 7), Be16(b, at + 5));
    }
    // The length counts its own two bytes but not the marker, so a length of 16 advances by 18.
    at += 2 + len;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ZvImageSize> ZvImageProbe::SizeOf(std::string_view bytes) {
  if (auto s = PngSize(bytes)) return s;
  return JpegSize(bytes);
}
