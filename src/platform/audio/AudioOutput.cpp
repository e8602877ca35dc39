// The shared audio output: an SDL2 device at 48 kHz stereo float and a small mixer.
#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/audio/WavDecoder.h"

namespace platform {
namespace {
constexpr int kDeviceRate = 48000;
constexpr int kMaxVoices = 32;  // a burst of clicks never grows the mixer without bound

struct Voice {
  std::shared_ptr<const AudioClip> clip;
  double pos = 0;   // in source frames
  double step = 1;  // source frames per device frame
  float volume = 1;
};
}  // namespace

struct AudioOutput::Impl {
  SDL_AudioDeviceID device = 0;
  int channels = 2;
  std::mutex openLock;      // opening the device; never held with `lock`
  mutable std::mutex lock;  // the voices, shared with the device's callback
  std::vector<Voice> voices;

  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<Impl*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = len / int(sizeof(float)) / self->channels;
    std::fill(out, out + frames * self->channels, 0.0f);
    std::lock_guard<std::mutex> g(self->lock);
    for (Voice& v : self->voices) {
      const AudioClip& c = *v.clip;
      for (int f = 0; f < frames && v.pos < c.frames; ++f, v.pos += v.step) {
        const int i = int(v.pos);
        for (int ch = 0; ch < self->channels; ++ch) {
          const int src = c.channels == 1 ? 0 : std::min(ch, c.channels - 1);
          out[f * self->channels + ch] += c.samples[size_t(i) * c.channels + src] * v.volume;
        }
      }
    }
    self->voices.erase(std::remove_if(self->voices.begin(), self->voices.end(),
                                      [](const Voice& v) { return v.pos >= v.clip->frames; }),
                       self->voices.end());
    for (int i = 0; i < frames * self->channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  bool Open() {
    std::lock_guard<std::mutex> g(openLock);
    if (device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      // No sound device here (a server, a test machine): play into the dummy driver instead.
      if (std::getenv("SDL_AUDIODRIVER")) return false;
      setenv("SDL_AUDIODRIVER", "dummy", 0);
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    }
    SDL_AudioSpec want = {};
    want.freq = kDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Impl::Callback;
    want.userdata = this;
    SDL_AudioSpec have = {};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return false;
    channels = have.channels;
    SDL_PauseAudioDevice(device, 0);
    return true;
  }
};

AudioOutput::AudioOutput() : _impl(std::make_unique<Impl>()) {}

AudioOutput::~AudioOutput() {
  if (_impl->device) SDL_CloseAudioDevice(_impl->device);
}

AudioOutput& AudioOutput::Shared() {
  static AudioOutput output;
  return output;
}

bool AudioOutput::Play(std::shared_ptr<const AudioClip> clip, float volume) {
  if (!clip || clip->frames < 1 || clip->channels < 1 || clip->rate < 1) return false;
  if (!_impl->Open()) return false;
  std::lock_guard<std::mutex> g(_impl->lock);
  if (int(_impl->voices.size()) >= kMaxVoices) _impl->voices.erase(_impl->voices.begin());
  Voice v;
  v.step = double(clip->rate) / kDeviceRate;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.clip = std::move(clip);
  _impl->voices.push_back(std::move(v));
  return true;
}

int AudioOutput::ActiveVoices() const {
  std::lock_guard<std::mutex> g(_impl->lock);
  return int(_impl->voices.size());
}

}  // namespace platform
