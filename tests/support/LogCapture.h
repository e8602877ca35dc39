// Collects the platform log lines written while it lives (warnings of the device clients).
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/PlatformLog.h"

class LogCapture {
 public:
  LogCapture() {
    platform::SetLogSink([this](platform::LogLevel, std::string_view line) {
      std::lock_guard lock(_mu);
      _lines.emplace_back(line);
    });
  }
  ~LogCapture() { platform::SetLogSink({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() {
    std::lock_guard lock(_mu);
    return _lines;
  }
  // The lines that contain part.
  std::vector<std::string> With(std::string_view part) {
    std::lock_guard lock(_mu);
    std::vector<std::string> out;
    for (const auto& l : _lines)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }

 private:
  std::mutex _mu;
  std::vector<std::string> _lines;
};
