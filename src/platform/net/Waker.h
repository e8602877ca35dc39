// A wake-up signal for a thread that waits on a socket: another thread's Notify ends its wait.
#pragma once

#include "platform/net/Socket.h"

namespace platform {

enum class WakeResult { Readable, Woken, Timeout };
class Waker;

// Waits until `sock` can be read (data, end of stream, an error or a shutdown: the next receive
// tells which), `waker` is notified (the notification is taken), or `timeoutMs` passes.
WakeResult WaitReadableOrWoken(Socket& sock, Waker& waker, int timeoutMs);

// Notifications do not queue: any number of Notify calls before a wait end that one wait.
// Notify may be called from any thread; only the owning thread waits.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  bool Valid() const { return _fd >= 0; }
  void Notify();
  // Waits up to `timeoutMs` (< 0: no limit) for a notification; true when one came.
  bool Wait(int timeoutMs);

  // For the platform's own waits: the descriptor to poll, and taking a notification it showed.
  int PollFd() const { return _fd; }
  bool TakeNotification();

 private:
  int _fd = -1;
};

}  // namespace platform
