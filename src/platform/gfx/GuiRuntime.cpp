// Creates the process-wide QGuiApplication, choosing the offscreen platform when headless.
#include "platform/gfx/GuiRuntime.h"

#include <QGuiApplication>
#include <cstdlib>

namespace platform {
namespace {
int gArgc = 1;
char gArg0[] = "zelvane-pad";
char* gArgv[] = {gArg0, nullptr};
QGuiApplication* gApp = nullptr;  // lives for the whole process
}  // namespace

void EnsureGuiRuntime(GuiMode mode) {
  if (QCoreApplication::instance()) return;
  const char* env = std::getenv("QT_QPA_PLATFORM");
  bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (mode == GuiMode::Headless || ((!env || !*env) && !haveDisplay)) qputenv("QT_QPA_PLATFORM", "offscreen");
  gApp = new QGuiApplication(gArgc, gArgv);
}

bool IsHeadlessRuntime() {
  return QGuiApplication::platformName() == QLatin1String("offscreen") ||
         QGuiApplication::platformName() == QLatin1String("minimal");
}

}  // namespace platform
