// Holds the process-wide device facts.
#include "platform/sys/DeviceFacts.h"

#include <unistd.h>

namespace platform {

DeviceFacts& Device() {
  static DeviceFacts facts;
  return facts;
}

std::string LocalHostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "Pad";
  return buf;
}

}  // namespace platform
