// The click-sound player: WAV files decoded once, cached by path for the app's life, and played
// once each on the shared output. Loading (disk and decoder) and playing are apart, so that a
// worker loads and the UI thread only plays. Outcomes come back as values for the caller to log.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/WavDecoder.h"

struct ZvAudioOutcome {
  enum class Result { Played, Missing, ReadFailed, NotWav, DecodeFailed, NoOutput, NotLoaded };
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
  // The samples read for one clip (its first 30 seconds) stay below this; a file needing more is
  // refused unread.
  static constexpr int64_t kMaxFileBytes = 64LL * 1024 * 1024;

  // Reads and decodes the file into the cache unless it is there already: Played stands for a
  // clip that is ready. Blocks on the disk and the decoder: a worker's job. Any thread.
  static ZvAudioOutcome Load(const std::string& path);
  // Whether the clip of the path is in the cache.
  static bool IsLoaded(const std::string& path);
  // Plays the cached clip once at the volume; NotLoaded when it is not in the cache. Touches
  // neither the disk nor the decoder.
  static ZvAudioOutcome PlayLoaded(const std::string& path, float volume);
  // Load, then PlayLoaded.
  static ZvAudioOutcome PlayFile(const std::string& path, float volume);
  static bool IsWav(std::string_view bytes) { return platform::WavDecoder::IsWav(bytes); }
  static platform::WavDecodeResult Decode(std::string_view bytes) { return platform::WavDecoder::Decode(bytes); }
  // Drops the cached clips (tests).
  static void ClearCache();
};
