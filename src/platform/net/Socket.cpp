// Descriptor ownership, shutdown and local address queries of a socket.
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace platform {

// Moves a descriptor together with its shutdown flag, so one Socket at a time owns it and -1 marks
// an empty one. Close clears the flag, so a reused object starts fresh.
Socket::Socket(Socket&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _shutdown(other._shutdown.exchange(false)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    _fd = std::exchange(other._fd, -1);
    _shutdown.store(other._shutdown.exchange(false));
  }
  return *this;
}

void Socket::Shutdown() {
  // Set before the system call, so a thread woken by it already finds IsShutdown true.
  _shutdown.store(true, std::memory_order_release);
  if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
}

void Socket::Close() {
  if (_fd >= 0) {
    ::close(_fd);
    _fd = -1;
  }
  _shutdown.store(false);
}

int Socket::LocalPort() const {
  // Has room for either family, so an IPv6 socket can report its port too.
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (_fd < 0 || ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
  return -1;
}

std::string Socket::LocalIp() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  // An IPv6 socket fails the family test and gives an empty string.
  if (_fd < 0 || ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET) {
    return {};
  }
  char text[INET_ADDRSTRLEN] = {};
  return ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text) ? std::string(text) : std::string();
}

}  // namespace platform
