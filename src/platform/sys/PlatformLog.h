// The platform log: one line per call to standard error, safe from any thread.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// Writes one line; concurrent callers never interleave within a line.
void PlatformLog(LogLevel level, std::string_view line);

// Sends every later line to sink instead of standard error (tests); an empty function restores
// standard error.
void SetLogSink(std::function<void(LogLevel, std::string_view)> sink);

}  // namespace platform
