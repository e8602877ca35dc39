// The frame watchdog of a connected echo stream: a stream that brings no new picture for 4 s
// of unscaled time is rebuilt. Its window restarts with every picture and every connection.
#pragma once

#include <cstdint>

class ZvEchoWatchdog {
 public:
  static constexpr double kWindowSec = 4.0;

  // Starts a new window (a start, a resume, after a rebuild).
  void Reset(double now, int rxSeen, uint64_t connections);
  // Checked each frame while the stream runs and is connected. True when the window ran out:
  // the caller rebuilds the stream; the window has already restarted.
  bool Check(double now, int rxSeen, uint64_t connections);

 private:
  double _wdAt = 0;
  int _wdSeen = 0;
  uint64_t _wdConnections = 0;
};
