// The receive buffer option and the non-blocking peek.
#include "platform/net/TcpOptions.h"

#include <sys/socket.h>

#include <cerrno>

#include "platform/net/detail/Wait.h"

namespace platform {

// Sets one socket option and peeks at a connection, keeping no state. The peek reads a single byte
// with MSG_PEEK, so a later receive still gets it, and it retries only after an interrupting
// signal.
bool SetReceiveBufferSize(Socket& sock, int bytes) {
  return sock.Valid() && ::setsockopt(sock.Fd(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

ReadState PeekReadState(Socket& sock, std::string* err) {
  if (!sock.Valid()) {
    if (err) *err = "socket not open";
    return ReadState::Error;
  }
  for (;;) {
    char byte = 0;
    ssize_t n = ::recv(sock.Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return ReadState::Data;
    // Bytes that arrived before the peer's end come first, so Closed follows only once they are
    // read.
    if (n == 0) return ReadState::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadState::Nothing;
    if (err) *err = detail::ErrnoText(errno);
    return ReadState::Error;
  }
}

}  // namespace platform
