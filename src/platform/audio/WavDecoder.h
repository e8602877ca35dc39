// WAV files to float sample clips: the RIFF chunk walk, every PCM and float layout, the 30-second
// cut and resampling above 48 kHz.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct AudioClip {
  std::string name;            // "zv_" + frame count
  std::vector<float> samples;  // interleaved, -1..1
  int frames = 0;
  int channels = 0;  // 1 or 2
  int rate = 0;
};

struct WavDecodeResult {
  std::optional<AudioClip> clip;
  // The full length in seconds when the data was cut to the first 30 seconds; negative otherwise.
  double cutFromSeconds = -1;
};

class WavDecoder {
 public:
  static constexpr int kMaxSeconds = 30;
  static constexpr int kMaxRate = 48000;

  static uint16_t U16(std::string_view bytes, size_t offset);
  static uint32_t U32(std::string_view bytes, size_t offset);
  // RIFF/WAVE with a "fmt " chunk of at least 16 bytes and a non-empty "data" chunk.
  static bool IsWav(std::string_view bytes);
  // A clip, or none for a layout that is not supported.
  static WavDecodeResult Decode(std::string_view bytes);
};

}  // namespace platform
