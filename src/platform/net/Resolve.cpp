// IPv4 resolution: literals directly, names through the shared name resolver.
#include "platform/net/Resolve.h"

#include "platform/net/NameResolver.h"

namespace platform {

bool ResolveIPv4(const std::string& host, int timeoutMs, std::string* ip, std::string* err) {
  NameAnswer answer = NameResolver::Shared().Resolve(host, timeoutMs);
  switch (answer.kind) {
    case NameAnswer::Kind::Ipv4:
      if (ip) *ip = answer.ipv4;
      return true;
    case NameAnswer::Kind::OnlyOther:
      if (err) *err = "no IPv4 address for " + host;
      return false;
    case NameAnswer::Kind::Failed:
      break;
  }
  if (err) *err = answer.error;
  return false;
}

}  // namespace platform
