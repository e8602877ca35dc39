// The click-sound player: decode once per path, then play on the shared output.
#include "platform/audio/ZvAudio.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/audio/AudioOutput.h"

namespace {

// Keeps decoded clips in a process-wide map keyed by path and plays them on the shared output.
// Load fills the map, PlayLoaded only looks clips up, and PlayFile runs one after the other. The
// lock covers single map accesses and is not held while a file is decoded or a clip is started.
std::mutex& CacheLock() {
  static std::mutex m;
  return m;
}

// Hold CacheLock while using the returned reference; nothing here takes it.
std::map<std::string, std::shared_ptr<const platform::AudioClip>>& Clips() {
  static std::map<std::string, std::shared_ptr<const platform::AudioClip>> clips;
  return clips;
}

// Copies the shared pointer under the lock, so the clip stays alive for the caller even if
// ClearCache runs next.
std::shared_ptr<const platform::AudioClip> CachedClip(const std::string& path) {
  std::lock_guard<std::mutex> g(CacheLock());
  auto it = Clips().find(path);
  return it == Clips().end() ? nullptr : it->second;
}

}  // namespace

void ZvAudio::ClearCache() {
  std::lock_guard<std::mutex> g(CacheLock());
  Clips().clear();
}

bool ZvAudio::IsLoaded(const std::string& path) { return CachedClip(path) != nullptr; }

ZvAudioOutcome ZvAudio::Load(const std::string& path) {
  ZvAudioOutcome out;
  if (path.empty()) return out;
  // A cached clip reports no cut length, as cutFromSeconds is set only by a fresh decode.
  if (IsLoaded(path)) {
    out.result = ZvAudioOutcome::Result::Played;
    return out;
  }
  using Status = platform::WavFileResult::Status;
  platform::WavFileResult file = platform::WavDecoder::DecodeFile(path, size_t(kMaxFileBytes));
  switch (file.status) {
    case Status::Missing:
      return out;
    case Status::ReadFailed:
      out.result = ZvAudioOutcome::Result::ReadFailed;
      out.error = file.error;
      return out;
    case Status::NotWav:
      out.result = ZvAudioOutcome::Result::NotWav;
      return out;
    case Status::DecodeFailed:
      out.result = ZvAudioOutcome::Result::DecodeFailed;
      return out;
    case Status::Decoded:
      break;
  }
  out.cutFromSeconds = file.decoded.cutFromSeconds;
  // Dereferencing is valid because DecodeFile reports Decoded only with a clip present.
  auto clip = std::make_shared<const platform::AudioClip>(std::move(*file.decoded.clip));
  {
    std::lock_guard<std::mutex> g(CacheLock());
    Clips().try_emplace(path, std::move(clip));  // a clip loaded meanwhile stays
  }
  out.result = ZvAudioOutcome::Result::Played;
  return out;
}

ZvAudioOutcome ZvAudio::PlayLoaded(const std::string& path, float volume) {
  ZvAudioOutcome out;
  const std::shared_ptr<const platform::AudioClip> clip = CachedClip(path);
  if (!clip) {
    out.result = ZvAudioOutcome::Result::NotLoaded;
    return out;
  }
  out.volume = std::clamp(volume, 0.0f, 1.0f);
  out.channels = clip->channels;
  out.rate = clip->rate;
  out.frames = clip->frames;
  out.result = platform::AudioOutput::Shared().Play(clip, out.volume) ? ZvAudioOutcome::Result::Played
                                                                      : ZvAudioOutcome::Result::NoOutput;
  return out;
}

ZvAudioOutcome ZvAudio::PlayFile(const std::string& path, float volume) {
  const ZvAudioOutcome loaded = Load(path);
  // Played from Load means ready, not heard; the outcome returned below comes from PlayLoaded.
  if (loaded.result != ZvAudioOutcome::Result::Played) return loaded;
  ZvAudioOutcome out = PlayLoaded(path, volume);
  // PlayLoaded knows nothing of the cut, so it is carried over from Load.
  out.cutFromSeconds = loaded.cutFromSeconds;
  return out;
}
