// poll-based waits with deadlines that survive signal interruptions.
#include "platform/net/detail/Wait.h"

#include <poll.h>

#include "platform/net/Socket.h"
#include "platform/net/Waker.h"

#include <cerrno>
#include <cstring>

namespace platform::detail {

Deadline::Deadline(int timeoutMs)
    : _infinite(timeoutMs < 0),
      _end(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs)) {}

int Deadline::RemainingMs() const {
  if (_infinite) return -1;
  auto left = _end - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

Ready WaitFd(int fd, short events, const Deadline& deadline, int* errorCode) {
  for (;;) {
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, deadline.RemainingMs());
    if (rc > 0) return Ready::Yes;  // POLLERR/POLLHUP too: the next call reports them
    if (rc == 0) return Ready::Timeout;
    if (errno == EINTR) continue;
    if (errorCode) *errorCode = errno;
    return Ready::Error;
  }
}

Ready WaitWritableOrWoken(Socket& sock, Waker& waker, const Deadline& deadline, int* errorCode) {
  for (;;) {
    pollfd p[2] = {{sock.Fd(), POLLOUT, 0}, {waker.PollFd(), POLLIN, 0}};
    int rc = ::poll(p, waker.PollFd() >= 0 ? 2 : 1, deadline.RemainingMs());
    if (rc > 0 && p[1].revents != 0 && waker.TakeNotification()) return Ready::Woken;
    if (rc > 0 && p[0].revents != 0) return Ready::Yes;
    if (rc == 0) return Ready::Timeout;
    if (rc > 0) continue;
    if (errno == EINTR) continue;
    if (errorCode) *errorCode = errno;
    return Ready::Error;
  }
}

std::string ErrnoText(int code) { return std::strerror(code); }

}  // namespace platform::detail
