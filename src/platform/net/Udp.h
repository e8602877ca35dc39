// UDP helpers: open with address reuse, send one datagram, receive with a time limit.
#pragma once

#include <string>
#include <string_view>

#include "platform/net/Socket.h"
#include "platform/net/Tcp.h"

namespace platform {

struct UdpPacket {
  std::string fromIp;
  int fromPort = 0;
  std::string data;
};

// A datagram socket bound to every IPv4 address, port `bindPort` (0: any free port), address
// reuse on, sending to broadcast addresses allowed when `broadcast`.
Socket UdpOpen(int bindPort, bool broadcast, std::string* err);
// Like UdpOpen (no broadcast), but a socket whose bind fails is kept, with *bound false and the
// reason in *err; invalid only when no socket could be made at all.
Socket UdpOpenKeepUnbound(int bindPort, bool* bound, std::string* err);
// The same, bound to one local IPv4 address.
Socket UdpOpenOn(const std::string& ip, int bindPort, bool broadcast, std::string* err);

// Allows sending to broadcast addresses on an open socket; false with the reason in `err`.
bool UdpAllowBroadcast(Socket& sock, std::string* err);

// Sends `data` as one datagram to the IPv4 address `ip` (broadcast addresses need a socket
// opened with broadcast). Never raises SIGPIPE; waits at most a second for buffer space.
bool UdpSendTo(Socket& sock, const std::string& ip, int port, std::string_view data, std::string* err);

// Receives one datagram (up to 65535 bytes; empty ones included) within `timeoutMs`
// (< 0: no limit). Closed once the socket is shut down, which wakes a waiting call.
IoStatus UdpRecvFrom(Socket& sock, int timeoutMs, UdpPacket* packet, std::string* err);

}  // namespace platform
