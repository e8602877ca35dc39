// Appends the run diagnostics to run.txt through the background appender, keeping the file below
// its size limit.
#include "host/ZvDiag.h"

#include "model/ZvLog.h"
#include "platform/sys/BackgroundAppender.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/Files.h"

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
    platform::BackgroundAppender::Shared().Append(std::move(path), std::move(line), kMaxBytes);
  } catch (...) {
  }
}

void ZvDiag::Flush() { platform::BackgroundAppender::Shared().Flush(); }
