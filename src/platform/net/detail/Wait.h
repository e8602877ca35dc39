// Deadlines and readiness waits shared by the TCP and UDP helpers.
#pragma once

#include <chrono>
#include <string>

namespace platform {
class Socket;
class Waker;
}  // namespace platform

namespace platform::detail {

// A point in steady time, or none for calls that block without limit (negative timeouts).
class Deadline {
 public:
  explicit Deadline(int timeoutMs);
  bool Infinite() const { return _infinite; }
  // Milliseconds left, rounded up, 0 once passed; -1 when infinite (poll's "no limit").
  int RemainingMs() const;

 private:
  bool _infinite;
  std::chrono::steady_clock::time_point _end;
};

enum class Ready { Yes, Timeout, Error, Woken };

// Waits until `fd` has one of `events` (poll flags), an error or hang-up, or the deadline passes.
Ready WaitFd(int fd, short events, const Deadline& deadline, int* errorCode);

// Waits until `sock` can be written (a connect has finished, well or not) or `waker` is notified
// (Woken; the notification is taken).
Ready WaitWritableOrWoken(Socket& sock, Waker& waker, const Deadline& deadline, int* errorCode);

std::string ErrnoText(int code);

}  // namespace platform::detail
