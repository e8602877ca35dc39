// Host name to IPv4 address resolution with a time limit.
#pragma once

#include <string>

#include "platform/sys/Result.h"

namespace platform {

// The first IPv4 address of `host` as text. Address literals return at once; names go through
// the shared name resolver (NameResolver), so `timeoutMs` holds even when the system resolver
// hangs and no thread is started per call. timeoutMs < 0 waits without limit. Fails with Timeout
// when the limit passed, else Unreachable.
Result<std::string> ResolveIPv4(const std::string& host, int timeoutMs);

}  // namespace platform
