// The receive buffer size of a TCP connection and a look at its read side that takes nothing.
#pragma once

#include <string>

#include "platform/net/Socket.h"

namespace platform {

// Sets the kernel receive buffer size in bytes.
bool SetReceiveBufferSize(Socket& sock, int bytes);

enum class ReadState { Nothing, Data, Closed, Error };

// Without waiting and without taking a byte: whether data waits (Data), the peer ended the
// stream with nothing left to read (Closed), the connection failed (Error, reason in *err) or
// nothing is there yet (Nothing).
ReadState PeekReadState(Socket& sock, std::string* err);

}  // namespace platform
