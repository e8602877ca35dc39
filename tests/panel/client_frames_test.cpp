// The whole panel frame by frame (host tick, fades, effects, flings, routines, paint): frames in
// which nothing moves change nothing on the canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/ZvHost.h"
#include "model/ZvProject.h"
#include "panel/ZvClient.h"
#include "panel/ZvPopups.h"
#include "panel/kit/ZvClockWidgets.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/net/Connectivity.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/sys/PlatformLog.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiTestHooks.h"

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

// A design rectangle (top-left, y down) in device pixels of the 1280 x 800 panel, grown by `grow`.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  platform::UiPixelRect Grown(int grow) const { return {x - grow, y - grow, w + 2 * grow, h + 2 * grow}; }
};

std::string RectText(const platform::UiPixelRect& r) {
  std::ostringstream os;
  os << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
  return os.str();
}

// One page of still widgets around what moves (named "m", a part of it "m2"), then more pages.
std::string PageWith(const std::string& moving, const std::string& pages) {
  return R"({"name":"moves","screenW":1280,"screenH":800,"startPage":"p","pages":[
  {"id":"p","name":"P","isHome":true,"bg":{"type":"color","color":"#12161C"},
   "tabs":[{"id":"t1","title":"One"},{"id":"t2","title":"Two"},{"id":"t3","title":"Three"},{"id":"t4","title":"Four"}],
   "widgets":[
    {"id":"still1","type":"button","x":900,"y":600,"w":160,"h":60,"z":1,"style":{"text":"Still"}},
    {"id":"still2","type":"label","x":20,"y":700,"w":300,"h":60,"z":1,"style":{"text":"Label","fill":"#334155"}}
    )" + (moving.empty() ? "" : "," + moving) +
         R"(]})" + pages + "]}";
}

// What moves and how it is set going, the rectangles it may repaint, how long it runs.
struct MoveCase {
  const char* name = "";
  std::string json = {};         // the moving widgets
  std::string pages = {};        // more pages: with them, the popup "a" is open before anything moves
  std::vector<Box> bounds = {};  // the moving widget and what it draws outside itself
  int grow = 3;                  // antialiased edges and hinted glyphs reach a little past the geometry
  std::function<void(ZvClient&, platform::UiTestHooks&, std::function<void(double)> frames)> run;
  bool online = true;     // the Wi-Fi answer
  bool wallRuns = false;  // the wall clock runs with the frames
};

// Each moving thing repaints only its own rectangle (widened for what it draws outside itself)
// in every frame, and paints at all: a still page around it is never repainted.
TEST_F(ClientFramesTest, EachMovingThingRepaintsOnlyItself) {
  auto idle = [](ZvClient&, platform::UiTestHooks&, std::function<void(double)> frames) { frames(2.5); };
  auto fx = [](const char* name) {
    return std::string(
               R"({"id":"m","type":"button","x":400,"y":300,"w":160,"h":60,"z":1,"style":{"text":"Fx","fx":")") +
           name + R"(","fxAmount":1}})";
  };
  const std::string button = R"({"id":"m","type":"button","x":400,"y":300,"w":160,"h":60,"z":1,
      "style":{"text":"Press","clickMs":150,"clickAnim":true,"clickScale":0.9}})";
  const std::string slider =
      R"({"id":"m","type":"slider","x":400,"y":300,"w":300,"h":50,"z":1,"style":{"initValue":30}},
      {"id":"m2","type":"label","parent":"m","x":710,"y":300,"w":100,"h":50,"z":1,"style":{"text":"?"}})";
  const std::string list =
      R"({"id":"m","type":"scrolllist","x":400,"y":200,"w":300,"h":200,"z":0,"style":{"fill":"#0F172A"}},
      {"id":"m2","type":"button","parent":"m","x":410,"y":210,"w":200,"h":600,"z":1,"style":{"text":"tall"}})";
  const std::string bar =
      R"({"id":"m","type":"tabs","x":400,"y":300,"w":400,"h":60,"z":1,"tabItemW":150,"style":{"fontSize":20}})";
  const std::string popups = R"(,
  {"id":"a","name":"A","isOverlay":true,"overlayW":600,"overlayH":400,"overlayX":340,"overlayY":200,"overlayDim":50,
   "bg":{"type":"color","color":"#1E293B"},"widgets":[]},
  {"id":"b","name":"B","isOverlay":true,"overlayW":200,"overlayH":100,"overlayX":540,"overlayY":350,"overlayDim":40,
   "bg":{"type":"color","color":"#0EA5E9"},"widgets":[]})";
  auto drag = [](platform::UiTestHooks& hooks, std::function<void(double)>& frames, platform::Vec2 from,
                 platform::Vec2 step, int steps) {
    hooks.Down(from);
    frames(1.0 / 60);
    platform::Vec2 p = from;
    for (int i = 0; i < steps; ++i) {
      p = p + step;
      hooks.Move(p);
      frames(1.0 / 60);
    }
    hooks.Up(p);
  };

  const Box fxBox{400, 300, 160, 60};
  std::vector<MoveCase> cases = {
      {.name = "wifi pulse",
       .json = R"({"id":"m","type":"wifi","x":400,"y":300,"w":48,"h":48,"z":1})",
       .bounds = {{400, 300, 48, 48}},
       .run = idle,
       .online = false},
      {.name = "fx breath", .json = fx("breath"), .bounds = {fxBox}, .run = idle},
      {.name = "fx glow", .json = fx("glow"), .bounds = {fxBox}, .run = idle},
      {.name = "fx blink", .json = fx("blink"), .bounds = {fxBox}, .run = idle},
      // A pulse scales by up to 5.5 % about the middle; a float moves by up to 5 px.
      {.name = "fx pulse", .json = fx("pulse"), .bounds = {fxBox}, .grow = 8, .run = idle},
      {.name = "fx float", .json = fx("float"), .bounds = {fxBox}, .grow = 8, .run = idle},
      {.name = "press fade and click scale",
       .json = button,
       .bounds = {{400, 300, 160, 60}},
       .run =
           [](ZvClient&, platform::UiTestHooks& hooks, std::function<void(double)> frames) {
             hooks.Down({480, 330});
             frames(0.4);
             hooks.Up({480, 330});
             frames(0.6);
           }},
      {.name = "clock",
       .json = R"({"id":"m","type":"clock","x":400,"y":300,"w":200,"h":50,"z":1,"clockFormat":"%H:%M:%S"})",
       .bounds = {{400, 300, 200, 50}},
       .run = idle,
       .wallRuns = true},
      {.name = "countdown",
       .json = R"({"id":"m","type":"countdown","x":400,"y":300,"w":200,"h":50,"z":1,"countdownSec":30})",
       .bounds = {{400, 300, 200, 50}},
       .run = idle},
      // The value label follows the handle.
      {.name = "slider drag",
       .json = slider,
       .bounds = {{400, 300, 300, 50}, {710, 300, 100, 50}},
       .run =
           [drag](ZvClient&, platform::UiTestHooks& hooks, std::function<void(double)> frames) {
             drag(hooks, frames, {490, 325}, {6, 0}, 20);
             frames(0.5);
           }},
      {.name = "progress fill",
       .json =
           R"({"id":"m","type":"progress","x":400,"y":300,"w":300,"h":36,"z":1,"style":{"initValue":20,"valueSuffix":"%"}})",
       .bounds = {{400, 300, 300, 36}},
       .run =
           [](ZvClient& c, platform::UiTestHooks&, std::function<void(double)> frames) {
             for (int v = 25; v <= 90; v += 5) {
               c.Widgets().Display().ApplyRead("m", "", "", true, v, false, 0);
               frames(0.1);
             }
           }},
      // Only the viewport scrolls: a drag, then the fling after the release.
      {.name = "kinetic scroll",
       .json = list,
       .bounds = {{400, 200, 300, 200}},
       .run =
           [drag](ZvClient&, platform::UiTestHooks& hooks, std::function<void(double)> frames) {
             drag(hooks, frames, {500, 380}, {0, -25}, 6);
             frames(1.5);
           }},
      {.name = "tab bar drag, fling and switch",
       .json = bar,
       .bounds = {{400, 300, 400, 60}},
       .run =
           [drag](ZvClient&, platform::UiTestHooks& hooks, std::function<void(double)> frames) {
             drag(hooks, frames, {780, 330}, {-25, 0}, 6);
             frames(1.5);
             hooks.Tap({500, 330});
             frames(0.5);
           }},
      // The bubble at the bottom centre shows, then hides.
      {.name = "toast",
       .bounds = {{440, 660, 400, 110}},
       .run =
           [](ZvClient& c, platform::UiTestHooks&, std::function<void(double)> frames) {
             c.Toast("Saved", 1);
             frames(1.5);
           }},
      // A popup over a popup dims only the one below it; closing it repaints that much again.
      {.name = "popup dims",
       .pages = popups,
       .bounds = {{340, 200, 600, 400}},
       .run =
           [](ZvClient& c, platform::UiTestHooks&, std::function<void(double)> frames) {
             c.Popups().OpenPopup("b");
             frames(0.3);
             c.Popups().ClosePopup();
             frames(0.3);
           }},
  };

  for (const MoveCase& mc : cases) {
    SCOPED_TRACE(mc.name);
    platform::SetWifiAnswerForTests([online = mc.online] { return online; });
    ZvClockWidgets::SharedWifiCache().Reset();
    wallStands = !mc.wallRuns;
    Apply(PageWith(mc.json, mc.pages));
    if (!mc.pages.empty()) client->Popups().OpenPopup("a");
    // Before the thing moves, the page settles: everything else must be still.
    Frames(0.5);
    std::vector<platform::UiPixelRect> allowed;
    for (const Box& b : mc.bounds) allowed.push_back(b.Grown(mc.grow));
    int painted = 0, frame = 0;
    auto frames = [&](double seconds) {
      for (double s = 0; s < seconds - 1e-9; s += 1.0 / 60) {
        ++frame;
        if (!Frame()) continue;
        ++painted;
        EXPECT_FALSE(canvas->LastPaintWasFull()) << "frame " << frame;
        for (const platform::UiPixelRect& r : canvas->LastPaintedRegion()) {
          bool inside = false;
          for (const platform::UiPixelRect& a : allowed) inside = inside || a.Contains(r);
          if (!inside) ADD_FAILURE() << "frame " << frame << " painted " << RectText(r);
        }
      }
    };
    platform::UiTestHooks hooks(*canvas);
    mc.run(*client, hooks, frames);
    EXPECT_GT(painted, 0) << "nothing moved";
    // No stale pixel is left behind: the damaged frames add up to a full repaint.
    const QImage damaged = canvas->Frame().copy();
    canvas->MarkDirty();
    canvas->Render();
    EXPECT_TRUE(damaged == canvas->Frame()) << "the damaged repaints differ from a full repaint";
  }
}

}  // namespace
