// Signal handlers write one byte into a pipe; a QSocketNotifier reads it on the UI thread.
#include "platform/ui/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

#include "platform/gfx/GfxLog.h"

namespace platform {
namespace {
// Carries SIGINT and SIGTERM from the handler to the event loop through a pipe. OnSignal writes a
// byte, the notifier's slot drains the pipe and calls gOnQuit for each byte read. The state is
// global because a signal handler takes no context.
int gPipe[2] = {-1, -1};
std::unique_ptr<QSocketNotifier> gNotifier;
std::function<void()> gOnQuit;

void OnSignal(int) {
  // Only async-signal-safe calls here.
  if (gPipe[1] >= 0) {
    char b = 1;
    ssize_t n = write(gPipe[1], &b, 1);
    (void)n;
  }
}
}  // namespace

bool InstallQuitSignals(std::function<void()> onQuit) {
  // Set before the early return, so a second install just swaps the callback.
  gOnQuit = std::move(onQuit);
  if (gPipe[0] >= 0) return true;
  // O_NONBLOCK ends the read loop once the pipe is empty and keeps the handler from blocking on a
  // full one.
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    GfxLog("ui: cannot create the signal pipe");
    gPipe[0] = gPipe[1] = -1;
    return false;
  }
  gNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  QObject::connect(gNotifier.get(), &QSocketNotifier::activated, [] {
    char buf[64];
    int count = 0;
    ssize_t n;
    while ((n = read(gPipe[0], buf, sizeof buf)) > 0) count += int(n);
    for (int i = 0; i < count; ++i)
      if (gOnQuit) {
        // The copy survives a callback that replaces or clears gOnQuit.
        auto fn = gOnQuit;
        fn();
      }
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &sa, nullptr) != 0 || sigaction(SIGTERM, &sa, nullptr) != 0) {
    GfxLog("ui: cannot install the quit signal handlers");
    return false;
  }
  return true;
}

void UninstallQuitSignals() {
  struct sigaction sa {};
  // Default actions come back before the pipe closes.
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  gNotifier.reset();
  for (int& fd : gPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  gOnQuit = nullptr;
}

}  // namespace platform
