// IPv4 addresses, bound sockets and the read wait shared by the TCP and UDP helpers.
#include "platform/net/detail/Address.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/detail/Wait.h"

namespace platform::detail {

void SetErr(std::string* err, const std::string& text) {
  if (err) *err = text;
}

bool MakeAddress(const std::string& ip, int port, sockaddr_in* addr, std::string* err) {
  *addr = sockaddr_in{};
  addr->sin_family = AF_INET;
  addr->sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, ip.c_str(), &addr->sin_addr) != 1) {
    SetErr(err, "not an IPv4 address: " + ip);
    return false;
  }
  return true;
}

Socket OpenBound(int type, const std::string& ip, int port, bool broadcast, std::string* err, bool* bound) {
  if (bound) *bound = false;
  if (port < 0 || port > 65535) {
    SetErr(err, "invalid port " + std::to_string(port));
    return Socket();
  }
  sockaddr_in addr{};
  if (!MakeAddress(ip, port, &addr, err)) return Socket();
  Socket sock(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
  if (!sock.Valid()) {
    SetErr(err, ErrnoText(errno));
    return Socket();
  }
  int on = 1;
  ::setsockopt(sock.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (broadcast && ::setsockopt(sock.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    SetErr(err, ErrnoText(errno));
    return Socket();
  }
  if (::bind(sock.Fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    SetErr(err, ErrnoText(errno));
    return bound ? std::move(sock) : Socket();
  }
  if (bound) *bound = true;
  return sock;
}

IoStatus WaitReadable(Socket& sock, const Deadline& deadline, std::string* err) {
  if (sock.IsShutdown()) return IoStatus::Closed;
  int code = 0;
  Ready ready = WaitFd(sock.Fd(), POLLIN, deadline, &code);
  if (ready == Ready::Timeout) {
    SetErr(err, "receive timed out");
    return IoStatus::Timeout;
  }
  if (ready == Ready::Error) {
    SetErr(err, ErrnoText(code));
    return IoStatus::Error;
  }
  return IoStatus::Ok;
}

}  // namespace platform::detail
