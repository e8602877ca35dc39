// The start-up hook: makes the one panel object once, after the app's window exists.
#pragma once

#include <memory>

namespace platform {
class UiApp;
}
class ZvClient;

class ZvBootstrap {
 public:
  // Makes the panel object unless one exists; returns it. The app runs at
  // 60 frames per second (UiAppOptions::frameRateHz).
  static ZvClient& Boot(platform::UiApp& app);
  // The panel object, or nullptr before Boot and after Shutdown.
  static ZvClient* Instance();
  // Destroys the panel object (which stops the host).
  static void Shutdown();
};
