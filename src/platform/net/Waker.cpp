// The wake-up signal over an eventfd, polled together with the socket.
#include "platform/net/Waker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/net/detail/Wait.h"

namespace platform {

Waker::Waker() : _fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Waker::~Waker() {
  if (_fd >= 0) ::close(_fd);
}

void Waker::Notify() {
  if (_fd < 0) return;
  uint64_t one = 1;
  // A full counter (never reached here) already means "notified".
  while (::write(_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool Waker::TakeNotification() {
  uint64_t value = 0;
  for (;;) {
    ssize_t n = ::read(_fd, &value, sizeof value);
    if (n == static_cast<ssize_t>(sizeof value)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool Waker::Wait(int timeoutMs) {
  detail::Deadline deadline(timeoutMs);
  for (;;) {
    // Without a descriptor (none could be made) this only sleeps.
    pollfd p{_fd, POLLIN, 0};
    int rc = ::poll(&p, _fd >= 0 ? 1 : 0, deadline.RemainingMs());
    if (rc < 0 && errno == EINTR) continue;
    if (rc > 0 && TakeNotification()) return true;
    if (rc <= 0 || deadline.RemainingMs() == 0) return false;
  }
}

WakeResult WaitReadableOrWoken(Socket& sock, Waker& waker, int timeoutMs) {
  detail::Deadline deadline(timeoutMs);
  for (;;) {
    pollfd p[2] = {{sock.Fd(), POLLIN, 0}, {waker.PollFd(), POLLIN, 0}};
    int rc = ::poll(p, waker.PollFd() >= 0 ? 2 : 1, deadline.RemainingMs());
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return WakeResult::Readable;  // the receive that follows reports the fault
    if (rc == 0) return WakeResult::Timeout;
    if (p[1].revents != 0 && waker.TakeNotification()) return WakeResult::Woken;
    if (p[0].revents != 0) return WakeResult::Readable;
    if (deadline.RemainingMs() == 0) return WakeResult::Timeout;
  }
}

}  // namespace platform
