// Process-wide log of the platform layer: one line per call, standard error unless a sink is set.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// Thread-safe; writes one whole line per call.
void PlatformLog(LogLevel level, std::string_view text);

// Routes every line to `sink` (tests); an empty function restores standard error.
void SetLogSink(std::function<void(LogLevel, std::string_view)> sink);

}  // namespace platform
