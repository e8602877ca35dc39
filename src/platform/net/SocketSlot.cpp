// Replace and stop of a socket shared between its owning thread and a stopping thread.
#include "platform/net/SocketSlot.h"

#include <utility>

namespace platform {

bool SocketSlot::Replace(Socket sock) {
  Socket old;
  std::lock_guard<std::mutex> lock(_mutex);
  old = std::move(_sock);
  _sock = std::move(sock);
  if (_stopped) _sock.Shutdown();
  return !_stopped;
}

void SocketSlot::Reset() {
  Socket old;
  std::lock_guard<std::mutex> lock(_mutex);
  old = std::move(_sock);
}

void SocketSlot::Stop() {
  std::lock_guard<std::mutex> lock(_mutex);
  _stopped = true;
  _sock.Shutdown();
}

bool SocketSlot::Stopped() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _stopped;
}

}  // namespace platform
