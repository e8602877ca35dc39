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

 private:
  std::mutex _mu;
  std::vector<std::string> _lines;
};
