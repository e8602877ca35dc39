// WAV files to float sample clips.
#include "platform/audio/WavDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 65534;

struct Chunks {
  size_t fmtStart = 0, fmtSize = 0;
  size_t dataStart = 0, dataSize = 0;
  bool haveFmt = false, haveData = false;
};

Chunks Walk(std::string_view b) {
  Chunks c;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    std::string_view id = b.substr(pos, 4);
    int64_t size = int32_t(WavDecoder::U32(b, pos + 4));
    const size_t start = pos + 8;
    const size_t remain = b.size() - start;
    if (size < 0 || uint64_t(size) > remain) size = int64_t(remain);
    if (id == "fmt ") {
      c.fmtStart = start;
      c.fmtSize = size_t(size);
      c.haveFmt = true;
    } else if (id == "data") {
      c.dataStart = start;
      c.dataSize = size_t(size);
      c.haveData = true;
    }
    pos = start + size_t(size) + (size % 2 == 1 ? 1 : 0);
  }
  return c;
}

enum class SampleKind { Int, Float, Refused };

// How samples are stored. For the extensible format the SubFormat GUID (whose first two bytes
// repeat the plain tag) decides between integers and floats; without it the width decides.
SampleKind KindOf(std::string_view b, const Chunks& c, uint16_t tag, int bits) {
  if (tag == kTagPcm)
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? SampleKind::Int : SampleKind::Refused;
  if (tag == kTagFloat) return (bits == 32 || bits == 64) ? SampleKind::Float : SampleKind::Refused;
  if (tag != kTagExtensible) return SampleKind::Refused;
  if (c.fmtSize >= 40) {
    const uint16_t sub = WavDecoder::U16(b, c.fmtStart + 24);
    if (sub == kTagPcm)
      return (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? SampleKind::Int : SampleKind::Refused;
    if (sub == kTagFloat) return (bits == 32 || bits == 64) ? SampleKind::Float : SampleKind::Refused;
    return SampleKind::Refused;
  }
  if (bits == 32) return SampleKind::Float;
  if (bits == 8 || bits == 16 || bits == 24) return SampleKind::Int;
  return SampleKind::Refused;
}

float ReadSample(std::string_view b, size_t at, int bytesPer, SampleKind kind) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  double v = 0;
  if (kind == SampleKind::Float) {
    if (bytesPer == 4) {
      uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      float f;
      std::memcpy(&f, &u, 4);
      v = f;
    } else {
      uint64_t u = 0;
      for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
      double d;
      std::memcpy(&d, &u, 8);
      v = d;
    }
    if (std::isnan(v)) v = 0;
  } else {
    switch (bytesPer) {
      case 1:
        v = (int(p[0]) - 128) / 128.0;
        break;
      case 2:
        v = int16_t(uint16_t(p[0] | p[1] << 8)) / 32768.0;
        break;
      case 3: {
        int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        v = s / 8388608.0;
        break;
      }
      default:
        v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) / 2147483648.0;
        break;
    }
  }
  return float(std::clamp(v, -1.0, 1.0));
}

}  // namespace

uint16_t WavDecoder::U16(std::string_view b, size_t o) {
  if (o + 2 > b.size()) return 0;
  return uint16_t(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8);
}

uint32_t WavDecoder::U32(std::string_view b, size_t o) {
  if (o + 4 > b.size()) return 0;
  return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
         uint32_t(uint8_t(b[o + 3])) << 24;
}

bool WavDecoder::IsWav(std::string_view b) {
  if (b.size() < 44 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return false;
  Chunks c = Walk(b);
  return c.haveFmt && c.fmtSize >= 16 && c.haveData && c.dataSize > 0;
}

WavDecodeResult WavDecoder::Decode(std::string_view b) {
  WavDecodeResult out;
  if (!IsWav(b)) return out;
  const Chunks c = Walk(b);
  const uint16_t tag = U16(b, c.fmtStart);
  const int channels = U16(b, c.fmtStart + 2);
  const int64_t rate = U32(b, c.fmtStart + 4);
  const int bits = U16(b, c.fmtStart + 14);
  if (channels == 0 || rate < 1 || rate > 1000000 || bits == 0) return out;
  const int outChannels = std::min(channels, 2);
  const int bytesPer = bits / 8;
  if (bytesPer == 0) return out;
  const SampleKind kind = KindOf(b, c, tag, bits);
  if (kind == SampleKind::Refused || bits % 8 != 0) return out;

  int64_t frames = int64_t(c.dataSize) / (int64_t(channels) * bytesPer);
  if (frames < 1) return out;
  const int64_t maxFrames = rate * kMaxSeconds;
  if (frames > maxFrames) {
    out.cutFromSeconds = double(frames) / double(rate);
    frames = maxFrames;
  }

  std::vector<float> s(size_t(frames) * outChannels);
  for (int64_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < outChannels; ++ch) {
      const size_t at = c.dataStart + size_t(bytesPer) * size_t(f * channels + ch);
      s[size_t(f) * outChannels + ch] = at + bytesPer <= b.size() ? ReadSample(b, at, bytesPer, kind) : 0.0f;
    }
  }

  int outRate = int(rate);
  if (rate > kMaxRate) {
    const int64_t newFrames = frames * kMaxRate / rate;
    if (newFrames < 1) return out;
    std::vector<float> r(size_t(newFrames) * outChannels);
    const double div = newFrames > 1 ? double(newFrames - 1) : 1.0;
    for (int64_t i = 0; i < newFrames; ++i) {
      const double p = double(i) * double(frames - 1) / div;
      const int64_t i0 = int64_t(std::floor(p));
      const double t = std::clamp(p - double(i0), 0.0, 1.0);
      const int64_t i1 = std::min(i0 + 1, frames - 1);
      for (int ch = 0; ch < outChannels; ++ch) {
        const float a = s[size_t(i0) * outChannels + ch];
        const float z = s[size_t(i1) * outChannels + ch];
        r[size_t(i) * outChannels + ch] = float(a + (z - a) * t);
      }
    }
    s.swap(r);
    frames = newFrames;
    outRate = kMaxRate;
  }

  AudioClip clip;
  clip.frames = int(frames);
  clip.channels = outChannels;
  clip.rate = outRate;
  clip.name = "zv_" + std::to_string(frames);
  clip.samples = std::move(s);
  out.clip = std::move(clip);
  return out;
}

}  // namespace platform
