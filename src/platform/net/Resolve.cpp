// IPv4 resolution: literals directly, names through the shared name resolver.
#include "platform/net/Resolve.h"

#include "platform/net/NameResolver.h"

namespace platform {

// Asks the shared resolver and turns its answer into a Result. A name with only other addresses
// becomes Unreachable, and for a failed lookup timedOut picks between Timeout and Unreachable,
// keeping the resolver's error text.
Result<std::string> ResolveIPv4(const std::string& host, int timeoutMs) {
  NameAnswer answer = NameResolver::Shared().Resolve(host, timeoutMs);
  switch (answer.kind) {
    case NameAnswer::Kind::Ipv4:
      return std::move(answer.ipv4);
    case NameAnswer::Kind::OnlyOther:
      return Fail(ErrorKind::Unreachable, "no IPv4 address for " + host);
    case NameAnswer::Kind::Failed:
      break;
  }
  return Fail(answer.timedOut ? ErrorKind::Timeout : ErrorKind::Unreachable, std::move(answer.error));
}

}  // namespace platform
