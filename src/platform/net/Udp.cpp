// UDP over POSIX sockets with poll-limited receives.
#include "platform/net/Udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/detail/Address.h"
#include "platform/net/detail/Wait.h"

namespace platform {
namespace {

using detail::Deadline;
using detail::ErrnoText;
using detail::MakeAddress;
using detail::Ready;
using detail::SetErr;
using detail::WaitFd;

// Opens sockets and sends or receives single IPv4 datagrams on them. The open functions differ
// only in the address, broadcast and `bound` arguments they hand to OpenBound. Sending tries first
// and waits for buffer space only when refused, under a fixed limit; receiving waits first, under
// the caller's limit. Each makes its Deadline before looping, so retries share it.
constexpr size_t kMaxDatagram = 65535;
// Covers all the waits of one UdpSendTo call together.
constexpr int kSendWaitMs = 1000;

}  // namespace

Socket UdpOpen(int bindPort, bool broadcast, std::string* err) {
  return UdpOpenOn("0.0.0.0", bindPort, broadcast, err);
}

Socket UdpOpenKeepUnbound(int bindPort, bool* bound, std::string* err) {
  return detail::OpenBound(SOCK_DGRAM, "0.0.0.0", bindPort, false, err, bound);
}

Socket UdpOpenOn(const std::string& ip, int bindPort, bool broadcast, std::string* err) {
  return detail::OpenBound(SOCK_DGRAM, ip, bindPort, broadcast, err);
}

bool UdpAllowBroadcast(Socket& sock, std::string* err) {
  int on = 1;
  if (sock.Valid() && ::setsockopt(sock.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0) return true;
  SetErr(err, sock.Valid() ? ErrnoText(errno) : std::string("socket not open"));
  return false;
}

bool UdpSendTo(Socket& sock, const std::string& ip, int port, std::string_view data, std::string* err) {
  if (!sock.Valid()) {
    SetErr(err, "socket not open");
    return false;
  }
  // Port 0 asks for any free port when binding but is no destination, so sending takes 1 to 65535.
  if (port <= 0 || port > 65535) {
    SetErr(err, "invalid port " + std::to_string(port));
    return false;
  }
  sockaddr_in addr{};
  if (!MakeAddress(ip, port, &addr, err)) return false;
  Deadline deadline(kSendWaitMs);
  for (;;) {
    ssize_t n = ::sendto(sock.Fd(), data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (n >= 0) {
      // Empty `data` sends an empty datagram: n is 0, equal to the size, and counts as success.
      if (static_cast<size_t>(n) == data.size()) return true;
      SetErr(err, "datagram sent in part");
      return false;
    }
    if (errno == EINTR) continue;
    // After a Shutdown a full buffer is not waited for; the call fails with the system's message.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && !sock.IsShutdown()) {
      int code = 0;
      Ready ready = WaitFd(sock.Fd(), POLLOUT, deadline, &code);
      if (ready == Ready::Yes) continue;
      SetErr(err, ready == Ready::Timeout ? std::string("send timed out") : ErrnoText(code));
      return false;
    }
    SetErr(err, ErrnoText(errno));
    return false;
  }
}

IoStatus UdpRecvFrom(Socket& sock, int timeoutMs, UdpPacket* packet, std::string* err) {
  if (!sock.Valid()) {
    SetErr(err, "socket not open");
    return IoStatus::Error;
  }
  Deadline deadline(timeoutMs);
  // recvfrom drops whatever does not fit, so the buffer has room for the largest datagram. The
  // retries reuse it.
  std::string buffer(kMaxDatagram, '\0');
  for (;;) {
    if (IoStatus s = detail::WaitReadable(sock, deadline, err); s != IoStatus::Ok) return s;
    // A shut-down socket reads as an empty datagram, so the flag decides first.
    if (sock.IsShutdown()) return IoStatus::Closed;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n =
        ::recvfrom(sock.Fd(), buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
      // Linux may report a datagram as readable and then discard it for a bad checksum, so finding
      // nothing just means waiting again.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      // An ICMP error from an earlier send shows up here; it is not this datagram's fault.
      if (errno == ECONNREFUSED) continue;
      SetErr(err, ErrnoText(errno));
      return IoStatus::Error;
    }
    // Asked again because a Shutdown between the first check and recvfrom would also give n = 0,
    // just like an empty datagram.
    if (sock.IsShutdown()) return IoStatus::Closed;
    // With a null `packet` the datagram is still taken from the socket and its content dropped.
    if (packet) {
      // Cut to the bytes received before the move, so 12 bytes give a string of size 12 and an
      // empty datagram an empty one.
      buffer.resize(static_cast<size_t>(n));
      packet->data = std::move(buffer);
      char text[INET_ADDRSTRLEN] = {};
      packet->fromIp = from.sin_family == AF_INET && ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text)
                           ? std::string(text)
                           : std::string();
      packet->fromPort = from.sin_family == AF_INET ? ntohs(from.sin_port) : 0;
    }
    return IoStatus::Ok;
  }
}

}  // namespace platform
