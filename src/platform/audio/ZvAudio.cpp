// The click-sound player: decode once per path, then play on the shared output.
#include "platform/audio/ZvAudio.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/audio/AudioOutput.h"
#include "platform/sys/Files.h"

namespace {

std::mutex& CacheLock() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::shared_ptr<const platform::AudioClip>>& Clips() {
  static std::map<std::string, std::shared_ptr<const platform::AudioClip>> clips;
  return clips;
}

}  // namespace

void ZvAudio::ClearCache() {
  std::lock_guard<std::mutex> g(CacheLock());
  Clips().clear();
}

ZvAudioOutcome ZvAudio::PlayFile(const std::string& path, float volume) {
  ZvAudioOutcome out;
  if (path.empty() || !platform::FileExists(path)) return out;

  std::shared_ptr<const platform::AudioClip> clip;
  {
    std::lock_guard<std::mutex> g(CacheLock());
    auto it = Clips().find(path);
    if (it != Clips().end()) clip = it->second;
  }
  if (!clip) {
    std::string err;
    const int64_t size = platform::FileSize(path);
    if (size > kMaxFileBytes) {
      out.result = ZvAudioOutcome::Result::ReadFailed;
      out.error = "文件过大（" + std::to_string(size) + " 字节）";
      return out;
    }
    auto bytes = platform::ReadFile(path, &err, size_t(kMaxFileBytes));
    if (!bytes) {
      out.result = ZvAudioOutcome::Result::ReadFailed;
      out.error = err;
      return out;
    }
    if (!IsWav(*bytes)) {
      out.result = ZvAudioOutcome::Result::NotWav;
      return out;
    }
    platform::WavDecodeResult decoded = Decode(*bytes);
    if (!decoded.clip) {
      out.result = ZvAudioOutcome::Result::DecodeFailed;
      return out;
    }
    out.cutFromSeconds = decoded.cutFromSeconds;
    clip = std::make_shared<const platform::AudioClip>(std::move(*decoded.clip));
    std::lock_guard<std::mutex> g(CacheLock());
    Clips()[path] = clip;
  }
  out.volume = std::clamp(volume, 0.0f, 1.0f);
  out.channels = clip->channels;
  out.rate = clip->rate;
  out.frames = clip->frames;
  out.result = platform::AudioOutput::Shared().Play(clip, out.volume) ? ZvAudioOutcome::Result::Played
                                                                      : ZvAudioOutcome::Result::NoOutput;
  return out;
}
