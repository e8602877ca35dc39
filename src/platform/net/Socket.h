// Move-only owner of a socket descriptor; Shutdown wakes threads blocked on it.
#pragma once

#include <atomic>
#include <string>

namespace platform {

// Shutdown may be called from any thread while another thread is blocked in a receive, send or
// accept on the socket; that call then returns. Close and destruction must wait until no other
// thread uses the socket (shut down, join, then close).
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : _fd(fd) {}
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool Valid() const { return _fd >= 0; }
  int Fd() const { return _fd; }
  // Stops both directions and wakes blocked calls; the descriptor stays open until Close.
  void Shutdown();
  bool IsShutdown() const { return _shutdown.load(std::memory_order_acquire); }
  void Close();
  // The bound local port, or -1.
  int LocalPort() const;
  // The bound local IPv4 address as text, or empty.
  std::string LocalIp() const;

 private:
  int _fd = -1;
  std::atomic<bool> _shutdown{false};
};

}  // namespace platform
