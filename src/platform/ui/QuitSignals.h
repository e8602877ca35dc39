// Turns SIGINT and SIGTERM into a callback on the UI thread (self-pipe and socket notifier).
#pragma once

#include <functional>

namespace platform {

// Needs the GUI runtime. The callback runs on the UI thread, once per signal received.
// Installing again replaces the callback. False when the pipe or handlers cannot be set up.
bool InstallQuitSignals(std::function<void()> onQuit);
void UninstallQuitSignals();

}  // namespace platform
