// The current socket of a thread that rebuilds it, stoppable from any other thread.
#pragma once

#include <mutex>

#include "platform/net/Socket.h"

namespace platform {

// For service threads that replace their socket after a failure (a discovery socket rebuilt
// after a receive error, a stream that reconnects) while another thread may stop them at any
// moment. Only the owning thread calls Replace, Get and Reset and uses the socket; Stop and
// Stopped may be called from any thread. Once stopped, every socket handed to Replace is shut
// down at once, so a rebuild that races the stop cannot leave the thread blocked for good.
class SocketSlot {
 public:
  // Installs `sock` and closes the previous one; false (with `sock` shut down) after Stop.
  bool Replace(Socket sock);
  Socket& Get() { return _sock; }
  // Closes the current socket, leaving the slot empty.
  void Reset();
  // Shuts the current socket down, waking its owner, and every later one.
  void Stop();
  bool Stopped() const;

 private:
  mutable std::mutex _mutex;
  Socket _sock;
  bool _stopped = false;
};

}  // namespace platform
