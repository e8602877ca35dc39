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
  // Stops the panel object's echo streams and host (settings saved, sockets closed) without
  // destroying it; work items still running keep what they use alive.
  static void Stop();
  // Destroys the panel object (which stops the host unless Stop did).
  static void Shutdown();
};
