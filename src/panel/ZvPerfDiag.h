// Field diagnostics of the panel: performance notes, the 5-second frame self-check with perf.txt,
// and screen.txt after each canvas re-layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ZvEchoFrameStats {
  int64_t received = 0;
  int64_t decoded = 0;
  int64_t skipped = 0;
  double maxDecodeMs = 0;
};

class ZvPerfDiag {
 public:
  // folder: where perf.txt and screen.txt are written (the persistent data folder).
  explicit ZvPerfDiag(std::string folder);

  // Records one timestamped note; any thread.
  static void PerfNote(std::string_view text);

  // Once per frame on the UI thread. frameSeconds is the unscaled length of the last frame,
  // now the unscaled frame time; echo gives the echo counters read (and reset) since the last call.
  void PerfTick(double frameSeconds, double now, const ZvEchoFrameStats& echo);

  void WriteScreenDiag(std::string_view message);

  // The notes the window events of the app record.
  static void NoteFocus(bool gained);
  static void NotePause(bool paused);

  // For tests: drops pending notes.
  static void ResetNotes();

 private:
  std::string _folder;
  double _pfT0 = 0;
  double _pfMaxMs = 0;
  double _pfSumMs = 0;
  int _pfFrames = 0;
  int _pfGc0 = 0;
  std::string _pfText;
};
