// The click-sound player: WAV files decoded once, cached by path for the app's life, and played
// once each on the shared output. The outcome comes back as a value for the caller to log.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/WavDecoder.h"

struct ZvAudioOutcome {
  enum class Result { Played, Missing, ReadFailed, NotWav, DecodeFailed, NoOutput };
  Result result = Result::Missing;
  std::string error;  // why the read failed
  int channels = 0;   // of the clip played
  int rate = 0;
  int frames = 0;
  float volume = 0;            // as played, clamped to 0..1
  double cutFromSeconds = -1;  // the full length when a fresh decode kept only the first 30 s
};

class ZvAudio {
 public:
  // Files above this size are refused unread.
  static constexpr int64_t kMaxFileBytes = 64LL * 1024 * 1024;

  static ZvAudioOutcome PlayFile(const std::string& path, float volume);
  static bool IsWav(std::string_view bytes) { return platform::WavDecoder::IsWav(bytes); }
  static platform::WavDecodeResult Decode(std::string_view bytes) { return platform::WavDecoder::Decode(bytes); }
  // Drops the cached clips (tests).
  static void ClearCache();
};
