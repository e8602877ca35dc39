// Facts about the device the panel runs on, filled once at start-up by the app.
#pragma once

#include <string>

namespace platform {

struct DeviceFacts {
  int screenW = 1920, screenH = 1200;
  std::string deviceName, platformKind = "linux", persistentDataPath;
};

// The process-wide facts; written by the app before other threads start, read-only afterwards,
// except the screen size, which the UI thread alone updates and reads.
DeviceFacts& Device();

// The machine's host name, "Pad" when it has none.
std::string LocalHostName();

}  // namespace platform
