// The platform log: one line per call to standard error, safe from any thread.
#include "platform/sys/PlatformLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {

// Builds each line in full and writes it in one call under a single mutex, or hands it to the sink
// set through SetLogSink. The mutex and the sink are created on first use, so logging also works
// during static initialisation.
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::function<void(LogLevel, std::string_view)>& Sink() {
  static std::function<void(LogLevel, std::string_view)> sink;
  return sink;
}

const char* LevelTag(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "I ";
    case LogLevel::Warning:
      return "W ";
    case LogLevel::Error:
      return "E ";
  }
  return "";
}

}  // namespace

void PlatformLog(LogLevel level, std::string_view line) {
  std::lock_guard<std::mutex> lock(LogMutex());
  if (Sink()) {
    // Runs with the mutex held, so a sink must not call PlatformLog or SetLogSink itself.
    Sink()(level, line);
    return;
  }
  std::string out = LevelTag(level);
  out.append(line);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

void SetLogSink(std::function<void(LogLevel, std::string_view)> sink) {
  std::lock_guard<std::mutex> lock(LogMutex());
  Sink() = std::move(sink);
}

}  // namespace platform
