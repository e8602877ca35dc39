// Host name to IPv4 address resolution with a time limit.
#pragma once

#include <string>

namespace platform {

// Puts the first IPv4 address of `host` into `ip` as text. Address literals return at once;
// names go through the shared name resolver (NameResolver), so `timeoutMs` holds even when the
// system resolver hangs and no thread is started per call. timeoutMs < 0 waits without limit.
bool ResolveIPv4(const std::string& host, int timeoutMs, std::string* ip, std::string* err);

}  // namespace platform
