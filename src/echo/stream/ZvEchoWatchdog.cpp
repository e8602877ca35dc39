// The watchdog window: restarted by new pictures and new connections.
#include "echo/stream/ZvEchoWatchdog.h"

void ZvEchoWatchdog::Reset(double now, int rxSeen, uint64_t connections) {
  _wdAt = now;
  _wdSeen = rxSeen;
  _wdConnections = connections;
}

bool ZvEchoWatchdog::Check(double now, int rxSeen, uint64_t connections) {
  // A connection that has just come up gets its own 4 s for a first picture.
  if (rxSeen != _wdSeen || connections != _wdConnections) {
    Reset(now, rxSeen, connections);
    return false;
  }
  if (now - _wdAt <= kWindowSec) return false;
  _wdAt = now;
  return true;
}
