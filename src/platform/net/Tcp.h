// TCP helpers with time limits: connect, send all, receive, listen and accept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/net/Socket.h"
#include "platform/sys/Result.h"

namespace platform {

class Waker;

enum class IoStatus { Ok, Closed, Timeout, Error };

// Connects to `host` (IPv4 literal or name) within `timeoutMs`, name resolution included. A
// failure's kind: Invalid (port), Timeout (the limit passed, resolving or connecting), Refused,
// Unreachable (no route, no address for the name), Cancelled (`cancel` was notified while the
// connection was being made; a name lookup already under way still runs to its end) or Failed;
// its text is the system's message.
Result<Socket> TcpConnect(const std::string& host, int port, int timeoutMs, Waker* cancel = nullptr);

// Turns the Nagle delay off, so that a short command leaves at once instead of waiting for the
// acknowledgement of the previous write. False, with the reason in `err`, when refused.
bool SetNoDelay(Socket& sock, std::string* err);

// Sends every byte within `timeoutMs` (< 0: no limit); never raises SIGPIPE. Closed when the
// peer or a local Shutdown ended the connection.
IoStatus SendAll(Socket& sock, std::string_view data, int timeoutMs, std::string* err);
// Sends every byte however long it takes while the peer keeps reading: Timeout only when not one
// byte could be sent for `idleMs` (< 0: no limit). For large payloads to slow readers.
IoStatus SendAllPatiently(Socket& sock, std::string_view data, int idleMs, std::string* err);

// Receives what is there, at most `cap` bytes, waiting up to `timeoutMs` (< 0: no limit) for
// the first byte. Closed on orderly end of stream or after Shutdown.
IoStatus RecvSome(Socket& sock, char* buf, size_t cap, int timeoutMs, size_t* got, std::string* err);

// Receives exactly `n` bytes within `timeoutMs` overall (< 0: no limit).
IoStatus RecvExact(Socket& sock, char* buf, size_t n, int timeoutMs, std::string* err);

// Listens on every IPv4 address of this device, address reuse on.
Socket TcpListen(int port, int backlog, std::string* err);
// Listens on one local IPv4 address (port 0 picks a free port; see Socket::LocalPort).
Socket TcpListenOn(const std::string& ip, int port, int backlog, std::string* err);

// Waits for the next connection and puts the peer's IPv4 address text in `peerIp`. Returns an
// invalid Socket once the listener is shut down (which wakes a waiting call) or closed.
Socket TcpAccept(Socket& listener, std::string* peerIp);

}  // namespace platform
