// Holds the process-wide device facts.
#include "platform/sys/DeviceFacts.h"

namespace platform {

DeviceFacts& Device() {
  static DeviceFacts facts;
  return facts;
}

}  // namespace platform
