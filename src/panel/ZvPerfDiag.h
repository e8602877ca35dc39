// Field diagnostics of the panel: performance notes, the 5-second frame self-check with perf.txt,
// and screen.txt after each canvas re-layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panel/kit/ZvEchoViews.h"

class ZvPerfDiag {
 public:
  // folder: where perf.txt and screen.txt are written (the persistent data folder).
  explicit ZvPerfDiag(std::string folder);

  // Records one timestamped note; any thread.
  static void PerfNote(std::string_view text);

  // Once per frame on the UI thread. frameSeconds is the unscaled length of the last frame,
  // now the unscaled frame time. The echo streams' counters are read (and so reset) only when a
  // self-check line is written.
  void PerfTick(double frameSeconds, double now, ZvEchoViews& echo);
  // The same with the counters given (tests).
  void PerfTick(double frameSeconds, double now, const ZvEchoFrameStats& echo);

  void WriteScreenDiag(std::string_view message);

  // The notes the window events of the app record.
  static void NoteFocus(bool gained);
  static void NotePause(bool paused);

  // For tests: drops pending notes.
  static void ResetNotes();

 private:
  // True when the 5 s window is over and a line is due.
  bool CountFrame(double frameSeconds, double now);
  void Report(double now, const ZvEchoFrameStats& echo);

  std::string _folder;
  double _pfT0 = 0;
  double _pfMaxMs = 0;
  double _pfSumMs = 0;
  int _pfFrames = 0;
  int _pfGc0 = 0;
  std::string _pfText;
};
