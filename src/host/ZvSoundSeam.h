// The click-sound player the host hands widget sounds to; silent until the audio code plugs in.
#pragma once

#include <string>

class ZvSoundSeam {
 public:
  virtual ~ZvSoundSeam() = default;
  // Plays the sound file once at the volume; true when it plays. UI thread.
  virtual bool PlayFile(const std::string& path, float volume) = 0;
};

class ZvNullSoundSeam : public ZvSoundSeam {
 public:
  bool PlayFile(const std::string&, float) override { return false; }
};
