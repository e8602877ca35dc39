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

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its pattern caches until the process ends; the leak checker would report
// them for every program that draws text. They are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

#if defined(__SANITIZE_THREAD__)
// QPainter splits large fills, blends and scales across Qt's own GUI thread pool and syncs
// through futex-based locks the race checker cannot see (Qt is not built for it), so every large
// draw looks like a race inside Qt Gui or Qt Core. Our own code holds no Qt object across threads.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Gui.so\n"
         "race:libQt6Core.so\n";
}
#endif
