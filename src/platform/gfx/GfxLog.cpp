// Writes gfx/ui log lines to the sink or standard error, one line each.
#include "platform/gfx/GfxLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {
std::mutex gLogMutex;
GfxLogSink gSink;
}  // namespace

void SetGfxLogSink(GfxLogSink sink) {
  std::lock_guard lock(gLogMutex);
  gSink = std::move(sink);
}

void GfxLog(std::string_view line) {
  std::lock_guard lock(gLogMutex);
  if (gSink) {
    gSink(line);
    return;
  }
  std::string out(line);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace platform
