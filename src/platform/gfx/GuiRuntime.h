// Makes sure the process has the Qt GUI runtime that pictures, fonts and windows need.
#pragma once

namespace platform {

enum class GuiMode {
  Auto,      // QT_QPA_PLATFORM if set, else the display when there is one, else offscreen
  Headless,  // always the offscreen platform
};

// Creates the process's QGuiApplication once (later calls return at once). UI thread only.
void EnsureGuiRuntime(GuiMode mode = GuiMode::Auto);
// True when the runtime paints to no screen.
bool IsHeadlessRuntime();

}  // namespace platform
