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

// The outcome of decoding a file.
struct WavFileResult {
  enum class Status { Decoded, Missing, ReadFailed, NotWav, DecodeFailed };
  Status status = Status::Missing;
  std::string error;        // why the read failed
  WavDecodeResult decoded;  // the clip when Decoded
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
  // The same from a file, of which only the chunk headers, the format and the samples of the
  // frames kept (at most kMaxSeconds) are read. Missing for no regular file at the path;
  // ReadFailed also when those samples take more than maxSampleBytes.
  static WavFileResult DecodeFile(const std::string& path, size_t maxSampleBytes);
};

}  // namespace platform
