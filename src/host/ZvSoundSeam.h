// The click-sound player the host hands widget sounds to; silent until the audio code plugs in.
#pragma once

#include <string>

class ZvSoundSeam {
 public:
  virtual ~ZvSoundSeam() = default;
  // Plays the sound file once at the volume; true when it plays. UI thread, never waiting on the
  // disk or a decoder: a sound that is not loaded yet starts loading and this click is silent.
  virtual bool PlayFile(const std::string& path, float volume) = 0;
  // Starts loading the sound file off the UI thread, for a page about to take clicks. UI thread.
  virtual void Prepare(const std::string&) {}
};

class ZvNullSoundSeam : public ZvSoundSeam {
 public:
  bool PlayFile(const std::string&, float) override { return false; }
};
