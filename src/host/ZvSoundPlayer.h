// Plays widget click sounds through the audio layer and writes their log lines.
#pragma once

#include "host/ZvSoundSeam.h"

class ZvSoundPlayer : public ZvSoundSeam {
 public:
  bool PlayFile(const std::string& path, float volume) override;
};
