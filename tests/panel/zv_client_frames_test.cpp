// The whole panel frame by frame (host tick, fades, effects, flings, routines, paint): frames in
// which nothing moves change nothing on the canvas.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/ZvHost.h"
#include "model/ZvProject.h"
#include "panel/ZvClient.h"
#include "panel/kit/ZvClockWidgets.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/net/Connectivity.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/sys/PlatformLog.h"
#include "platform/ui/UiCanvas.h"

namespace {

// A page with a widget of each kind that keeps itself up to date or can move: buttons, a tab
// bar, a scroll list, a clock, a countdown, a Wi-Fi icon, a slider with its value label, a
// progress bar, a toggle, a dropdown and an indicator.
std::string MovingKindsJson() {
  return R"({"name":"kinds","screenW":1280,"screenH":800,"startPage":"p","pages":[
  {"id":"p","name":"P","isHome":true,"bg":{"type":"color","color":"#12161C"},
   "tabs":[{"id":"t1","title":"One"},{"id":"t2","title":"Two"},{"id":"t3","title":"Three"},{"id":"t4","title":"Four"}],
   "widgets":[
    {"id":"btn","type":"button","x":20,"y":20,"w":160,"h":60,"z":1,
     "style":{"text":"Button","clickAnim":true,"clickMs":100,"clickScale":0.9}},
    {"id":"lock","type":"lockbutton","x":200,"y":20,"w":160,"h":60,"z":1,"style":{"text":"Lock"}},
    {"id":"bar","type":"tabs","x":400,"y":20,"w":400,"h":60,"z":1,"tabItemW":150,"style":{"fontSize":20}},
    {"id":"list","type":"scrolllist","x":20,"y":120,"w":300,"h":200,"z":0},
    {"id":"i0","type":"button","parent":"list","x":30,"y":130,"w":200,"h":300,"z":1,"style":{"text":"tall"}},
    {"id":"clock","type":"clock","x":360,"y":120,"w":200,"h":50,"z":1,"clockFormat":"%H:%M:%S"},
    {"id":"count","type":"countdown","x":360,"y":180,"w":200,"h":50,"z":1,"countdownSec":1},
    {"id":"wifi","type":"wifi","x":600,"y":120,"w":48,"h":48,"z":1},
    {"id":"slider","type":"slider","x":700,"y":120,"w":300,"h":50,"z":1,"style":{"initValue":30}},
    {"id":"sval","type":"label","parent":"slider","x":1010,"y":120,"w":100,"h":50,"z":1,"style":{"text":"?"}},
    {"id":"prog","type":"progress","x":700,"y":200,"w":300,"h":36,"z":1,"style":{"initValue":60}},
    {"id":"toggle","type":"toggle","x":20,"y":360,"w":120,"h":50,"z":1},
    {"id":"dd","type":"dropdown","x":160,"y":360,"w":200,"h":50,"z":1,"style":{"options":[["a",""],["b",""]]}},
    {"id":"ind","type":"indicator","x":400,"y":360,"w":50,"h":50,"z":1}]}]})";
}

class ClientFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    platform::SetLogSink([](platform::LogLevel, std::string_view) {});
    platform::SetWifiAnswerForTests([] { return true; });
    ZvClockWidgets::SharedWifiCache().Reset();
    dir = std::filesystem::path(::testing::TempDir()) /
          (std::string("zv_client_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    platform::Device().persistentDataPath = dir.string();
    clock.SetFrameTime(10);
    clock.SetRealTime(10);
    clock.SetUtcMs(kWall);
    platform::SetClock(&clock);
    canvas = std::make_unique<platform::UiCanvas>(1280, 800);
    client = std::make_unique<ZvClient>(*canvas, pool);
  }
  void TearDown() override {
    client.reset();
    canvas.reset();
    // The diagnostics files go to disk on a writer thread; the folder goes after them.
    platform::BackgroundWriter::Shared().FlushAll();
    platform::SetClock(nullptr);
    platform::SetWifiAnswerForTests({});
    ZvClockWidgets::SharedWifiCache().Reset();
    platform::SetLogSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Apply(const std::string& json) {
    std::string err;
    auto project = ZvProject::FromText(json, &err);
    ASSERT_TRUE(project) << err;
    client->Host().ApplyProjectOnMain(project, "");
    Frame();
  }
  // One frame as the app runs it; true when it painted.
  bool Frame(double dt = 1.0 / 60) {
    clock.Advance(dt);
    if (wallStands) clock.SetUtcMs(kWall);
    const double t = clock.FrameTime();
    canvas->SetTimes(t, t);
    client->Frame();
    canvas->Tick(t, t);
    return canvas->Render();
  }
  void Frames(double seconds) {
    for (double s = 0; s < seconds; s += 1.0 / 60) Frame();
  }

  static constexpr int64_t kWall = 1'800'000'000'000;
  bool wallStands = false;  // the wall clock stays at kWall
  std::filesystem::path dir;
  platform::ManualClock clock;
  platform::ManualScheduler pool;
  std::unique_ptr<platform::UiCanvas> canvas;
  std::unique_ptr<ZvClient> client;
};

// Once the countdown has run out and the press fades are over, a still panel repaints nothing:
// no step sets a value equal to the one in place, marks the canvas or lays anything out again.
// The clock's text does not change here since the wall clock stands still.
TEST_F(ClientFramesTest, StillFramesPaintNothing) {
  wallStands = true;
  Apply(MovingKindsJson());
  Frames(2);
  int painted = 0;
  for (int i = 0; i < 180; ++i) {
    if (Frame()) ++painted;
    EXPECT_FALSE(canvas->IsDirty());
  }
  EXPECT_EQ(painted, 0);
}

}  // namespace
