// Deadline-based forms of the TCP send and receive, for helpers that share one limit across calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/net/Tcp.h"
#include "platform/net/detail/Wait.h"

namespace platform::detail {

IoStatus SendAllUntil(Socket& sock, std::string_view data, const Deadline& deadline, std::string* err);
IoStatus RecvSomeUntil(Socket& sock, char* buf, size_t cap, const Deadline& deadline, size_t* got, std::string* err);

}  // namespace platform::detail
