// Plays widget click sounds through the audio layer: files are read and decoded on a worker,
// clicks only play what is ready; writes the sounds' log lines.
#pragma once

#include <memory>

#include "host/ZvSoundSeam.h"

namespace platform {
class Scheduler;
}

class ZvSoundPlayer : public ZvSoundSeam {
 public:
  // Loads run on the app's worker pool.
  ZvSoundPlayer();
  // Loads run on `pool`, which outlives the player.
  explicit ZvSoundPlayer(platform::Scheduler& pool);
  ~ZvSoundPlayer() override;

  bool PlayFile(const std::string& path, float volume) override;
  void Prepare(const std::string& path) override;

 private:
  struct State;
  enum class Use { Click, Page };
  void StartLoad(const std::string& path, Use use);

  platform::Scheduler& _pool;
  std::shared_ptr<State> _state;  // shared with the loads in flight
};
