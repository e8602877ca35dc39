// One shared audio output: plays float clips once, overlapping, mixed in a callback of the audio
// device (SDL2; its dummy driver when the machine has no sound device).
#pragma once

#include <memory>

namespace platform {

struct AudioClip;

class AudioOutput {
 public:
  // The process-wide output, opened on first use.
  static AudioOutput& Shared();

  // Starts the clip from its beginning at the volume (0..1); earlier sounds keep playing.
  // False when no audio device could be opened.
  bool Play(std::shared_ptr<const AudioClip> clip, float volume);
  // Clips currently sounding (tests).
  int ActiveVoices() const;

  ~AudioOutput();

 private:
  AudioOutput();
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform
