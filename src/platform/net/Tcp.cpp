// TCP over POSIX sockets: non-blocking connect with poll, MSG_NOSIGNAL sends, poll-limited reads.
#include "platform/net/Tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/net/Resolve.h"
#include "platform/net/Waker.h"
#include "platform/net/detail/Address.h"
#include "platform/net/detail/TcpIo.h"
#include "platform/net/detail/Wait.h"
#include "platform/sys/PlatformLog.h"

namespace platform {
namespace {

using detail::Deadline;
using detail::ErrnoText;
using detail::MakeAddress;
using detail::Ready;
using detail::SetErr;
using detail::WaitFd;
using detail::WaitWritableOrWoken;

// Makes, accepts and drives TCP connections, turning system errors into ErrorKind or IoStatus
// values. Sends try first and wait only when the kernel buffer is full, while receives wait first.
// Both pass MSG_DONTWAIT, so time limits are held by the waits and not by the descriptor's mode.
// The rounds of a loop share one Deadline, except in SendLoop's idle mode, which renews it. The
// socket's shutdown flag tells a local stop from a real error.
bool ValidPort(int port) { return port > 0 && port <= 65535; }

ErrorKind ConnectErrorKind(int code) {
  switch (code) {
    case ECONNREFUSED:
      return ErrorKind::Refused;
    case ETIMEDOUT:
      return ErrorKind::Timeout;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
      return ErrorKind::Unreachable;
    default:
      return ErrorKind::Failed;
  }
}

Error ConnectError(int code) { return Fail(ConnectErrorKind(code), ErrnoText(code)); }

}  // namespace

namespace detail {

// Returns after the first successful read, so *got may be less than `cap`; it stays 0 for every
// result but Ok.
IoStatus RecvSomeUntil(Socket& sock, char* buf, size_t cap, const Deadline& deadline, size_t* got, std::string* err) {
  *got = 0;
  if (!sock.Valid()) {
    SetErr(err, "socket not open");
    return IoStatus::Error;
  }
  // A zero-length recv could return 0, which is taken as end of stream below.
  if (cap == 0) return IoStatus::Ok;
  for (;;) {
    if (IoStatus s = detail::WaitReadable(sock, deadline, err); s != IoStatus::Ok) return s;
    ssize_t n = ::recv(sock.Fd(), buf, cap, MSG_DONTWAIT);
    if (n > 0) {
      *got = static_cast<size_t>(n);
      return IoStatus::Ok;
    }
    if (n == 0) return IoStatus::Closed;
    // The data may be gone by the time recv runs; the next round waits again under the same
    // deadline, so retries do not stretch the limit.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    // An error after a local Shutdown is the expected end of the connection, so it is reported as
    // Closed.
    if (sock.IsShutdown()) return IoStatus::Closed;
    SetErr(err, ErrnoText(errno));
    return IoStatus::Error;
  }
}

namespace {

// Sends every byte before `deadline`; with `idleMs` >= 0 the deadline moves to `idleMs` after
// every send that made progress, so only a stall runs out of time.
IoStatus SendLoop(Socket& sock, std::string_view data, Deadline deadline, int idleMs, std::string* err) {
  if (!sock.Valid()) {
    SetErr(err, "socket not open");
    return IoStatus::Error;
  }
  // Counts bytes the kernel took, since one send may take only part. Empty `data` skips the loop
  // and gives Ok.
  size_t done = 0;
  while (done < data.size()) {
    if (sock.IsShutdown()) return IoStatus::Closed;
    ssize_t n = ::send(sock.Fd(), data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      // With idleMs 5000, a send that gets some bytes out after 4000 ms has 5000 ms from that
      // moment for the next ones.
      if (idleMs >= 0) deadline = Deadline(idleMs);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int code = 0;
      Ready ready = WaitFd(sock.Fd(), POLLOUT, deadline, &code);
      if (ready == Ready::Timeout) {
        SetErr(err, "send timed out");
        return IoStatus::Timeout;
      }
      if (ready == Ready::Error) {
        SetErr(err, ErrnoText(code));
        return IoStatus::Error;
      }
      // Being writable promises no amount, so the loop checks for shutdown and tries the rest
      // again.
      continue;
    }
    // MSG_NOSIGNAL makes a send on an ended connection fail with EPIPE instead of raising the
    // signal.
    if (sock.IsShutdown() || (n < 0 && errno == EPIPE)) {
      SetErr(err, "connection closed");
      return IoStatus::Closed;
    }
    SetErr(err, n < 0 ? ErrnoText(errno) : std::string("send made no progress"));
    return IoStatus::Error;
  }
  return IoStatus::Ok;
}

}  // namespace

IoStatus SendAllUntil(Socket& sock, std::string_view data, const Deadline& deadline, std::string* err) {
  // The -1 turns renewal off, so this deadline covers the whole of `data`.
  return SendLoop(sock, data, deadline, -1, err);
}

}  // namespace detail

Result<Socket> TcpConnect(const std::string& host, int port, int timeoutMs, Waker* cancel) {
  if (!ValidPort(port)) return Fail(ErrorKind::Invalid, "invalid port " + std::to_string(port));
  // Starts before the lookup, so resolving uses up part of the limit: of 5000 ms, a lookup of 2000
  // ms leaves 3000 ms for connecting.
  Deadline deadline(timeoutMs);
  Result<std::string> ip = ResolveIPv4(host, timeoutMs);
  if (!ip) return ip.Err();
  sockaddr_in addr{};
  std::string err;
  if (!MakeAddress(*ip, port, &addr, &err)) return Fail(ErrorKind::Invalid, std::move(err));

  // Non-blocking, so connect returns at once and the wait below can hold the deadline or be
  // cancelled.
  Socket sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!sock.Valid()) return Fail(ErrorKind::Failed, ErrnoText(errno));
  if (::connect(sock.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // An interrupted connect goes on in the background just like EINPROGRESS, so both are waited
    // for and connect is not called again.
    if (errno != EINPROGRESS && errno != EINTR) return ConnectError(errno);
    int code = 0;
    Ready ready =
        cancel ? WaitWritableOrWoken(sock, *cancel, deadline, &code) : WaitFd(sock.Fd(), POLLOUT, deadline, &code);
    if (ready == Ready::Woken) return Fail(ErrorKind::Cancelled, "connect cancelled");
    if (ready == Ready::Timeout) return Fail(ErrorKind::Timeout, "connect timed out");
    if (ready == Ready::Error) return ConnectError(code);
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded or why
    // it failed.
    int soError = 0;
    socklen_t len = sizeof soError;
    if (::getsockopt(sock.Fd(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    if (soError != 0) return ConnectError(soError);
  }
  // Later calls wait with poll and their own limits; the descriptor itself blocks again.
  int flags = ::fcntl(sock.Fd(), F_GETFL);
  if (flags >= 0) ::fcntl(sock.Fd(), F_SETFL, flags & ~O_NONBLOCK);
  return sock;
}

bool SetNoDelay(Socket& sock, std::string* err) {
  int on = 1;
  if (sock.Valid() && ::setsockopt(sock.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) return true;
  SetErr(err, sock.Valid() ? ErrnoText(errno) : std::string("socket not open"));
  return false;
}

IoStatus SendAll(Socket& sock, std::string_view data, int timeoutMs, std::string* err) {
  return detail::SendAllUntil(sock, data, Deadline(timeoutMs), err);
}

IoStatus SendAllPatiently(Socket& sock, std::string_view data, int idleMs, std::string* err) {
  // The limit is passed twice: as the deadline for the first bytes and as the renewal after each
  // send that made progress.
  return detail::SendLoop(sock, data, Deadline(idleMs), idleMs, err);
}

IoStatus RecvSome(Socket& sock, char* buf, size_t cap, int timeoutMs, size_t* got, std::string* err) {
  size_t ignored = 0;
  // RecvSomeUntil writes through its count pointer without a check, so a caller's null is replaced
  // by a local.
  return detail::RecvSomeUntil(sock, buf, cap, Deadline(timeoutMs), got ? got : &ignored, err);
}

IoStatus RecvExact(Socket& sock, char* buf, size_t n, int timeoutMs, std::string* err) {
  Deadline deadline(timeoutMs);
  size_t done = 0;
  while (done < n) {
    size_t got = 0;
    // Asks only for the missing bytes, so nothing after the first `n` is taken from the stream. If
    // a later round fails, the earlier bytes are already in `buf` and gone from the socket, but
    // their count is not returned.
    IoStatus status = detail::RecvSomeUntil(sock, buf + done, n - done, deadline, &got, err);
    if (status != IoStatus::Ok) return status;
    done += got;
  }
  return IoStatus::Ok;
}

Socket TcpListen(int port, int backlog, std::string* err) { return TcpListenOn("0.0.0.0", port, backlog, err); }

Socket TcpListenOn(const std::string& ip, int port, int backlog, std::string* err) {
  Socket sock = detail::OpenBound(SOCK_STREAM, ip, port, false, err);
  // A backlog of zero or less is raised to 1. When listen fails, returning an empty Socket lets
  // `sock` close its descriptor.
  if (sock.Valid() && ::listen(sock.Fd(), backlog > 0 ? backlog : 1) != 0) {
    SetErr(err, ErrnoText(errno));
    return Socket();
  }
  return sock;
}

Socket TcpAccept(Socket& listener, std::string* peerIp) {
  for (;;) {
    // Checked in every round, because a Shutdown may come between two accepts or during a wait or
    // pause below.
    if (!listener.Valid() || listener.IsShutdown()) return Socket();
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(listener.Fd(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd >= 0) {
      if (peerIp) {
        char text[INET_ADDRSTRLEN] = {};
        *peerIp = peer.sin_family == AF_INET && ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)
                      ? std::string(text)
                      : std::string();
      }
      return Socket(fd);
    }
    // Kept at once, since later calls may overwrite errno.
    int code = errno;
    if (listener.IsShutdown()) return Socket();
    switch (code) {
      case EINTR:
      case ECONNABORTED:
      case EPROTO:
        continue;  // that one connection failed; the listener is fine
      // Reached with a non-blocking listener: waits without limit, and the top of the loop then
      // sees either a connection or a shutdown.
      case EAGAIN: {
        int ignored = 0;
        WaitFd(listener.Fd(), POLLIN, Deadline(-1), &ignored);
        continue;
      }
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        // Out of descriptors or memory: pause rather than spin, then try again.
        PlatformLog(LogLevel::Warning, "TCP accept: " + ErrnoText(code));
        // A Shutdown during the pause is noticed only when it ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      // An invalid Socket can thus also mean an unexpected accept error; the listener's IsShutdown
      // tells the two cases apart.
      default:
        return Socket();
    }
  }
}

}  // namespace platform
