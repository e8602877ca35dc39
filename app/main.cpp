// zelvane-pad: the touch control panel. Parses the options, opens the window (or the headless
// surface), boots the panel and runs the frame loop until told to stop.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AppOptions.h"
#include "panel/ZvBootstrap.h"
#include "panel/ZvClient.h"
#include "platform/sys/BackgroundAppender.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/Files.h"
#include "platform/sys/PlatformLog.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/QuitSignals.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiInputScript.h"
#include "platform/ui/UiTestHooks.h"

namespace {

// How long the exit waits for work items still running before it leaves them to the system.
constexpr int64_t kExitGraceMs = 300;

void WriteTestOutputs(platform::UiApp& app, const AppOptions& options) {
  platform::UiTestHooks hooks(app.Canvas());
  std::string err;
  if (!options.screenshot.empty() && !hooks.SavePng(options.screenshot, &err)) {
    platform::PlatformLog(platform::LogLevel::Error, "screenshot failed: " + err);
  }
  if (!options.dumpTree.empty() && !hooks.SaveTree(options.dumpTree, &err)) {
    platform::PlatformLog(platform::LogLevel::Error, "tree dump failed: " + err);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = ParseAppOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "zelvane-pad: %s\n%s", error.c_str(), AppUsage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(AppUsage().c_str(), stdout);
    return 0;
  }

  std::optional<std::vector<platform::UiInputEvent>> script;
  if (!options->input.empty()) {
    auto text = platform::ReadFile(options->input, &error);
    if (text) script = platform::ParseInputScript(*text, &error);
    if (!script) {
      std::fprintf(stderr, "zelvane-pad: --input %s: %s\n", options->input.c_str(), error.c_str());
      return 2;
    }
  }

  platform::DeviceFacts& device = platform::Device();
  device.persistentDataPath = options->dataDir.empty() ? DefaultDataDir() : options->dataDir;
  device.deviceName = options->deviceName.empty() ? platform::LocalHostName() : options->deviceName;
  if (!platform::EnsureDir(device.persistentDataPath, &error)) {
    platform::PlatformLog(platform::LogLevel::Error,
                          "cannot create the data folder " + device.persistentDataPath + ": " + error);
  }

  platform::UiAppOptions uiOptions;
  uiOptions.headless = options->headless;
  uiOptions.width = options->width;
  uiOptions.height = options->height;
  uiOptions.frameRateHz = 60;
  platform::UiApp app(uiOptions);
  if (script) app.PlayInput(std::move(*script));
  // Before the panel opens its ports: a peer that sees them may stop the panel at once, and the
  // signal then waits in the pipe until the frame loop runs.
  platform::InstallQuitSignals([&app] { app.Stop(0); });

  ZvClient& client = ZvBootstrap::Boot(app);
  client.BeforeFirstFrame();
  if (options->exitAfter >= 0) {
    const double stopAt = platform::GetClock().RealTime() + options->exitAfter;
    auto frame = app.onFrame;
    app.onFrame = [&app, frame, stopAt](double frameTime, double realTime) {
      frame(frameTime, realTime);
      if (realTime >= stopAt) app.Stop(0);
    };
  }
  int rc = app.Run();
  platform::UninstallQuitSignals();

  app.RunFrame();
  WriteTestOutputs(app, *options);
  // The host saves its settings, closes its sockets and ends its ping programs. A device
  // exchange or ping still running on the pool keeps what it uses alive and ends on its own:
  // the exit waits for it only briefly and never joins it, whatever its time-out.
  ZvBootstrap::Stop();
  platform::WorkerPool& pool = platform::SharedPool();
  if (!pool.WaitIdle(kExitGraceMs)) {
    platform::PlatformLog(platform::LogLevel::Info,
                          "exit: " + std::to_string(pool.BusyCount()) + " work items still running are not waited for");
    // The diagnostics files queued last (perf.txt, screen.txt) and the run log's last lines are
    // small; write them before the process ends without its destructors.
    platform::BackgroundWriter::Shared().FlushAll();
    platform::BackgroundAppender::Shared().Flush();
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  ZvBootstrap::Shutdown();
  pool.Shutdown();
  return rc;
}
