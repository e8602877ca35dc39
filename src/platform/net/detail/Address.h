// IPv4 addresses, bound sockets and the read wait shared by the TCP and UDP helpers.
#pragma once

#include <netinet/in.h>

#include <string>

#include "platform/net/Socket.h"
#include "platform/net/Tcp.h"
#include "platform/net/detail/Wait.h"

namespace platform::detail {

void SetErr(std::string* err, const std::string& text);

// ip must be an IPv4 literal.
bool MakeAddress(const std::string& ip, int port, sockaddr_in* addr, std::string* err);

// A socket of `type` (SOCK_STREAM or SOCK_DGRAM) with address reuse on (and broadcast when asked),
// bound to ip:port; an invalid Socket and *err on failure. With `bound` given, a socket whose bind
// failed is returned all the same, with *bound false.
Socket OpenBound(int type, const std::string& ip, int port, bool broadcast, std::string* err, bool* bound = nullptr);

// Waits until the socket has something to read: Ok, or Closed once it was shut down, or Timeout
// and Error with *err set.
IoStatus WaitReadable(Socket& sock, const Deadline& deadline, std::string* err);

}  // namespace platform::detail
