// The app's window or headless surface and its frame loop: drives a UiCanvas at a target frame
// rate, forwards mouse, touch and keys to it, and reports resize, focus and visibility.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class UiCanvas;

struct UiAppOptions {
  bool headless = false;  // Qt's offscreen platform, no window
  int width = 0;          // 0 = full screen on a display, 1920x1200 when headless
  int height = 0;
  std::string title = "zelvane-pad";
};

class UiApp {
 public:
  explicit UiApp(const UiAppOptions& options);
  ~UiApp();
  UiApp(const UiApp&) = delete;
  UiApp& operator=(const UiApp&) = delete;

  UiCanvas& Canvas();

  // Called once per frame before the canvas runs its routines and paints.
  std::function<void()> onFrame;
  // The window gained (true) or lost focus; was hidden (true) or shown again (false).
  std::function<void(bool)> onFocus;
  std::function<void(bool)> onPause;
  // The screen size changed (also once at start).
  std::function<void(int, int)> onResize;

  void SetTargetFrameRate(int fps);
  // Runs the event loop until Quit; returns the exit code.
  int Run();
  // Stops the loop after the current frame; safe from the UI thread.
  void Quit();
  // Stops the loop after `seconds` of real time.
  void QuitAfter(double seconds);
  // Makes SIGINT and SIGTERM stop the loop cleanly (the handler only writes to a pipe).
  void QuitOnSignals();

  // Runs exactly one frame now (tests and the last frame before shut-down).
  void RunFrame();

 // The Qt-side state; public only so the window class in the .cpp can reach it.
  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform
