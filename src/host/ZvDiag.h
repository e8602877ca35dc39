// The diagnostics file run.txt in the persistent data folder: one time-stamped line per call.
#pragma once

#include <cstdint>
#include <string>

struct ZvDiag {
  // Past this size the file is deleted before the next line is appended.
  static constexpr int64_t kMaxBytes = 524288;

  // Logs the text as an info line, then queues "[MM-dd HH:mm:ss] text\n" for run.txt and returns:
  // the background appender writes the lines in order. Any thread; file failures are swallowed.
  static void Run(const std::string& text);
  // Waits until the lines queued so far are in run.txt (on stop, and before a fast exit).
  static void Flush();

  // run.txt in the persistent data folder; empty when that folder is unknown.
  static std::string RunFilePath();
};
