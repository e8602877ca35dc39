// Appends the run diagnostics to run.txt, keeping the file below its size limit.
#include "host/ZvDiag.h"

#include <mutex>

#include "model/ZvLog.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/Files.h"

namespace {
std::mutex _diagLock;
}

std::string ZvDiag::RunFilePath() {
  const std::string& dir = platform::Device().persistentDataPath;
  if (dir.empty()) return {};
  return platform::JoinPath(dir, "run.txt");
}

void ZvDiag::Run(const std::string& text) {
  ZvLog::I("{0}", text);
  try {
    std::string path = RunFilePath();
    if (path.empty()) return;
    std::string line =
        "[" + platform::FormatLocalTime(platform::GetClock().UtcMs(), "%m-%d %H:%M:%S") + "] " + text + "\n";
    std::lock_guard lock(_diagLock);
    if (platform::FileSize(path) > kMaxBytes) platform::RemoveFile(path);
    platform::AppendFile(path, line);
  } catch (...) {
  }
}
