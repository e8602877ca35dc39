// The Qt side of the panel: the application, a window or headless picture, and the frame loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UiInputScript.h"
#include "platform/ui/UiTypes.h"

class QTimer;

namespace platform {

class UiCanvas;

struct UiAppOptions {
  bool headless = false;      // the offscreen platform, no window
  int width = 0, height = 0;  // 0: full screen on a display, 1920x1200 headless
  std::string title = "zelvane-pad";
  int frameRateHz = 60;
};

class UiApp {
 public:
  explicit UiApp(UiAppOptions options);
  ~UiApp();
  UiApp(const UiApp&) = delete;
  UiApp& operator=(const UiApp&) = delete;

  UiCanvas& Canvas() { return *_canvas; }
  bool IsHeadless() const { return _headless; }

  // Every frame, before the canvas ticks: unscaled frame time and real time, seconds.
  std::function<void(double frameTime, double realTime)> onFrame;
  // Screen (window) size changes, pixels; the canvas is resized first.
  std::function<void(int width, int height)> onResize;
  std::function<void(bool focused)> onFocus;
  // Window exposed (true) or hidden/minimised (false).
  std::function<void(bool visible)> onVisible;
  // The window was closed or a quit was requested; when unset the loop stops.
  std::function<void()> onQuitRequest;

  // Runs the frame loop until Stop; returns the code given to Stop.
  int Run();
  // Ends Run after the current frame; safe from callbacks.
  void Stop(int code = 0);
  // Asks for a quit as if the window were closed (calls onQuitRequest, else Stop).
  void RequestQuit();
  // One frame by hand: onFrame, canvas tick, paint when dirty.
  void RunFrame();
  // The window's input path: pointer, key and input-method events to the canvas.
  void Input(const UiInputEvent& event);
  // Plays a script's events through Input, each before the first frame at or after its time
  // (counted from the first frame).
  void PlayInput(std::vector<UiInputEvent> script);

  // Replaces the time source (seconds); both default to a steady clock started with the app.
  void SetTimeSource(std::function<double()> frameTime, std::function<double()> realTime);
  uint64_t FramesRun() const { return _frames; }

 private:
  class Window;
  double Now() const;
  void PlayDueInput(double realTime);
  std::unique_ptr<UiCanvas> _canvas;
  std::unique_ptr<Window> _window;
  std::unique_ptr<QTimer> _timer;
  std::function<double()> _frameTime, _realTime;
  bool _headless = false;
  int _frameRateHz = 60;
  int _exitCode = 0;
  bool _running = false;
  uint64_t _frames = 0;
  int64_t _startNs = 0;
  std::unique_ptr<UiInputPlayer> _script;
  double _scriptStart = -1;
};

}  // namespace platform
