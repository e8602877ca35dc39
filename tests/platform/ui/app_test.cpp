// The headless app loop: frame callbacks with rising times, painting, Stop, quit signals.
#include <QImage>
#include <QTimer>
#include <csignal>
#include <vector>

#include "platform/ui/QuitSignals.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiImage.h"
#include "support/UiTestSupport.h"

using namespace platform;

TEST(UiAppTest, HeadlessLoopRunsFramesAndStopsOnAQuitSignal) {
  UiAppOptions opt;
  opt.headless = true;
  opt.width = 320;
  opt.height = 200;
  UiApp app(opt);
  ASSERT_TRUE(app.IsHeadless());
  EXPECT_EQ(app.Canvas().ScreenWidth(), 320);
  app.Canvas().Root()->AddChild("box")->AddComponent<UiImage>()->SetColor(Color(1, 0, 0));

  // A hand-made clock: 0.1 s of frame time per frame.
  double t = 5;
  app.SetTimeSource([&] { return t; }, [&] { return t; });
  std::vector<double> frames;
  ASSERT_TRUE(InstallQuitSignals([&] { app.Stop(7); }));
  app.onFrame = [&](double ft, double) {
    frames.push_back(ft);
    t += 0.1;
    if (frames.size() == 3) std::raise(SIGTERM);
  };
  // Watchdog: a stuck loop ends the test instead of hanging it.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] { app.Stop(99); });
  watchdog.start(10000);
  int code = app.Run();
  UninstallQuitSignals();
  EXPECT_EQ(code, 7);
  ASSERT_GE(frames.size(), 3u);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i], frames[i - 1]);
  EXPECT_EQ(app.Canvas().PaintCount(), 1u);  // painted once, then idle
  EXPECT_EQ(app.Canvas().Frame().width(), 320);
}

TEST(UiAppTest, StopFromAFrameCallbackEndsRun) {
  UiAppOptions opt;
  opt.headless = true;
  UiApp app(opt);
  EXPECT_EQ(app.Canvas().ScreenWidth(), 1920);
  EXPECT_EQ(app.Canvas().ScreenHeight(), 1200);
  app.onFrame = [&](double, double) {
    if (app.FramesRun() == 2) app.Stop(3);
  };
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] { app.Stop(99); });
  watchdog.start(10000);
  EXPECT_EQ(app.Run(), 3);
  EXPECT_EQ(app.FramesRun(), 2u);
}
