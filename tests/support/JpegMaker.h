// JPEG pictures made at test time with TurboJPEG's compressor: a screen-like pattern (gradients,
// text-like marks) that changes with the seed, so consecutive frames differ.
#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

namespace jpegmaker {

// Empty on failure.
inline std::string Make(int w, int h, int quality = 60, uint32_t seed = 1) {
  if (w <= 0 || h <= 0) return {};
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
  uint32_t s = seed * 2654435761u + 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 3];
      s = s * 1103515245u + 12345u;
      bool mark = ((x / 8 + y / 16 + int(seed)) % 7 == 0) && ((s >> 16) & 1);
      p[0] = mark ? 20 : uint8_t((x * 255 / w + seed * 13) & 255);
      p[1] = mark ? 20 : uint8_t(y * 255 / h);
      p[2] = mark ? 20 : uint8_t((x ^ y) & 255);
    }
  }
  tjhandle c = tjInitCompress();
  if (!c) return {};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  int rc = tjCompress2(c, px.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
  std::string jpeg;
  if (rc == 0 && out) jpeg.assign(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(c);
  return jpeg;
}

// A baseline JPEG with the size fields of its frame header (SOF0: height, then width) replaced,
// its data unchanged; empty when it has no such header.
inline std::string WithSize(std::string jpeg, int w, int h) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == 0xC0) {
      jpeg[i + 5] = char(h >> 8);
      jpeg[i + 6] = char(h & 0xFF);
      jpeg[i + 7] = char(w >> 8);
      jpeg[i + 8] = char(w & 0xFF);
      return jpeg;
    }
  }
  return {};
}

}  // namespace jpegmaker
