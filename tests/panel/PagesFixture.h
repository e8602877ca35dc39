// Fixture of the page, popup, tab-bar and scroll-box tests: a project of 1280 x 800 with a home page,
// a tab page, a scroll page and overlay pages, the panel parts on a canvas, a recording fake host.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/ZvProject.h"
#include "panel/PanelFakes.h"
#include "panel/ZvPanelParts.h"
#include "panel/ZvPerfDiag.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvPanelState.h"
#include "platform/sys/Clock.h"

#include "platform/sys/PlatformLog.h"
#include "support/UiTestSupport.h"

// Supplies a ready project and a running panel for tests that drive pages, popups, tab bars and
// scroll boxes without a window. SetUp builds the canvas, fakes and parts; a test then calls
// Apply, which parses the JSON and hands the project to the pages part, and steps time with Frame.
// The parts write their state into one shared ZvPanelState, and the fakes log into one list owned
// by the host. Helpers convert between design pixels, with y down, and screen positions, so tests
// can state positions as the JSON does.
inline std::string PagesFixtureJson() {
  std::string items;
  // Ten items, 100 high and 120 apart, run from y 110 to 1290, while their list spans 100 to 500,
  // so the content is well over the box height. Child positions are page coordinates, not offsets
  // from the list. Each fragment ends in a comma, so another widget must follow where it is
  // spliced in.
  for (int i = 0; i < 10; ++i)
    items += R"({"id":"i)" + std::to_string(i) + R"(","type":"button","parent":"list","x":110,"y":)" +
             std::to_string(110 + i * 120) + R"(,"w":280,"h":100,"z":1,"style":{"text":"Item )" + std::to_string(i) +
             R"(","fill":"#1D4ED8"}},)";
  std::string hitems;
  // The same idea sideways: five items, 180 wide and 200 apart, reach from x 510 to 1490 in a box
  // that ends at 900.
  for (int i = 0; i < 5; ++i)
    hitems += R"({"id":"h)" + std::to_string(i) + R"(","type":"button","parent":"hlist","x":)" +
              std::to_string(510 + i * 200) + R"(,"y":110,"w":180,"h":130,"z":1,"style":{"text":"H )" +
              std::to_string(i) + R"(","fill":"#9333EA"}},)";
  // Some oddities are useful to tests. The children of "hlist" stand before it in the array, those
  // of "list" after it, so both orders occur. The id "bar" is used on "tabs" and again on "popw".
  // In "tbox" the child of t1 is 700 high in a box of 300, while the child of t2 fits. Changing
  // these sizes changes what can scroll.
  return R"({"name":"fixture","screenW":1280,"screenH":800,"startPage":"home",
  "pages":[
  {"id":"home","name":"Home","isHome":true,"bg":{"type":"color","color":"#1E293B"},"widgets":[
    {"id":"title","type":"label","x":40,"y":30,"w":600,"h":60,"z":1,"style":{"text":"Home","fontSize":40,"align":0}},
    {"id":"b1","type":"button","x":40,"y":120,"w":240,"h":80,"z":1,"style":{"text":"Tabs","fill":"#2563EB"}},
    {"id":"b2","type":"button","x":300,"y":120,"w":240,"h":80,"z":1,"style":{"text":"Scroll","fill":"#0EA5E9"}},
    {"id":"corner","type":"button","x":1180,"y":700,"w":100,"h":100,"z":1,"style":{"text":"C"}}]},
  {"id":"tabs","name":"Tabs","bg":{"type":"color","color":"#0B1220"},
   "tabs":[{"id":"t1","title":"One"},{"id":"t2","title":"Two","acts":[{"type":"delay","ms":1}]},
           {"id":"t3","title":"Three"},{"id":"t4","title":"Four"},
           {"id":"v1","title":"Up","own":"vbar"},{"id":"v2","title":"Down","own":"vbar"}],
   "widgets":[
    {"id":"bar","type":"tabs","x":40,"y":40,"w":400,"h":60,"z":1,"tabItemW":150,
     "style":{"fill":"#0F172A","onColor":"#38BDF8","textColor":"#94A3B8","tabSelBg":"#1E3A5F","fontSize":20}},
    {"id":"vbar","type":"tabs","tabVertical":true,"x":1100,"y":40,"w":140,"h":200,"z":1,
     "style":{"fill":"#0F172A","fontSize":18}},
    {"id":"p1","type":"button","tab":"t1","x":40,"y":140,"w":200,"h":60,"z":1,"style":{"text":"in one"}},
    {"id":"p2","type":"button","tab":"t2","x":40,"y":220,"w":200,"h":60,"z":1,"style":{"text":"in two"}},
    {"id":"p3","type":"label","tab":"t3","x":40,"y":300,"w":200,"h":60,"z":1,"style":{"text":"in three"}},
    {"id":"p4","type":"label","tab":"t4","x":40,"y":380,"w":200,"h":60,"z":1,"style":{"text":"in four"}},
    {"id":"pv2","type":"label","tab":"v2","x":1100,"y":260,"w":140,"h":60,"z":1,"style":{"text":"down"}},
    {"id":"always","type":"label","x":40,"y":700,"w":400,"h":60,"z":1,"style":{"text":"always"}},
    {"id":"tbox","type":"group","tabBox":true,"tabFor":"bar","x":600,"y":140,"w":400,"h":300,"z":1,
     "style":{"fill":"#111827"}},
    {"id":"tb1","type":"button","parent":"tbox","tab":"t1","x":620,"y":160,"w":200,"h":700,"z":1,
     "style":{"text":"tall one","fill":"#15803D"}},
    {"id":"tb2","type":"button","parent":"tbox","tab":"t2","x":620,"y":160,"w":200,"h":100,"z":1,
     "style":{"text":"short two","fill":"#B45309"}}]},
  {"id":"scroll","name":"Scroll","widgets":[
    {"id":"list","type":"scrolllist","x":100,"y":100,"w":300,"h":400,"z":0,"style":{"fill":"#0F172A"}},
    )" + items +
         hitems +
         R"(
    {"id":"hlist","type":"scrolllist","contentDir":"h","x":500,"y":100,"w":400,"h":150,"z":0,
     "style":{"fill":"#0F172A"}}]},
  {"id":"pop1","name":"Pop1","isOverlay":true,"overlayW":600,"overlayH":400,"closeOnDim":true,"radius":16,
   "borderWidth":2,"bg":{"type":"color","color":"#334155"},"widgets":[
    {"id":"pb","type":"button","x":20,"y":20,"w":200,"h":60,"z":1,"style":{"text":"In popup"}}]},
  {"id":"pop2","name":"Pop2","isOverlay":true,"overlayW":300,"overlayH":200,"closeOnDim":true,
   "bg":{"type":"color","color":"#47556905"}},
  {"id":"pop3","name":"Pop3","isOverlay":true,"overlayW":200,"overlayH":100,"passThrough":true,
   "bg":{"type":"image","image":"wide","fit":"contain"}},
  {"id":"pop4","name":"Pop4","isOverlay":true,"overlayW":100,"overlayH":100},
  {"id":"sub","name":"Sub","isOverlay":true,"parentPageId":"tabs"},
  {"id":"popw","name":"PopW","isOverlay":true,"overlayW":800,"overlayH":600,"widgets":[
    {"id":"bar","type":"tabs","x":20,"y":20,"w":400,"h":60,"z":1,"style":{"text":"plain bar"}},
    {"id":"plist","type":"scrolllist","x":20,"y":100,"w":300,"h":200,"z":1},
    {"id":"pitem","type":"button","parent":"plist","x":30,"y":110,"w":200,"h":600,"z":1}]}
  ]})";
}

inline std::shared_ptr<const ZvProject> ReadProject(const std::string& json) {
  std::string err;
  auto p = ZvProject::FromText(json, &err);
  // Not fatal, so on a bad text the failure is recorded with the parser's message and a null
  // project is still returned to the caller.
  EXPECT_TRUE(p) << err;
  return p;
}

// The panel's parts wired as the panel object wires them, over a recording fake host and fake
// echo and media views. The assets folder holds one picture, "wide" (200 x 100 texels).
class PagesTest : public ::testing::Test {
 protected:
  // This is the fixture's design size, so design and screen points coincide. A test can call Make
  // again with another size to get a stretched page.
  void SetUp() override { Make(1280, 800); }
  void TearDown() override {
    // The parts go first because they were built on the canvas, state, fakes and perf object.
    parts.reset();
    // The clock and the log sink are set for the whole process and point into this fixture, so
    // both are detached before its members are destroyed.
    platform::SetClock(nullptr);
    platform::SetLogSink({});
    std::filesystem::remove_all(assets);
  }

  void Make(int screenW, int screenH) {
    // On a repeated call the old parts must be gone before the canvas they were built on is
    // replaced. On the first call this does nothing.
    parts.reset();
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    canvas = std::make_unique<platform::UiCanvas>(screenW, screenH);
    hooks = std::make_unique<platform::UiTestHooks>(*canvas);
    platform::SetClock(&clock);
    platform::SetLogSink([this](platform::LogLevel level, std::string_view text) {
      // Drops the five-character tag so tests compare the bare message. Other levels are ignored,
      // and the list is not emptied by Make or Apply.
      if (text.starts_with("[ZV] ")) text.remove_prefix(5);
      if (level == platform::LogLevel::Warning) warnings.emplace_back(text);
    });
    assets = std::filesystem::path(::testing::TempDir()) /
             (std::string("zv_pages_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left behind, so the folder holds just the
    // picture written below.
    std::filesystem::remove_all(assets);
    std::filesystem::create_directories(assets);
    // The 2:1 shape matches the 200 x 100 popup "pop3", which shows this picture with fit
    // "contain".
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(QColor::fromRgbF(0.9f, 0.6f, 0.2f));
    // A failure leaves Make at this point, before the parts are built. During SetUp, gtest then
    // skips the test body but still runs TearDown.
    ASSERT_TRUE(wide.save(QString::fromStdString((assets / "wide.png").string()), "PNG"));
    host.assetsDir = assets.string();
    // Reset in place rather than replaced, since the parts are given this very object.
    state = ZvPanelState{};
    perf = std::make_unique<ZvPerfDiag>(::testing::TempDir());
    parts = std::make_unique<ZvPanelParts>(*canvas, state, host, echo, media, *perf);
    // These are borrowed pointers into parts. They become invalid when parts is reset, so a copy
    // taken before a second Make must not be used after it.
    fling = &parts->Fling();
    tabs = &parts->Tabs();
    boxes = &parts->Boxes();
    popups = &parts->Popups();
    pages = &parts->Pages();
    widgets = &parts->Widgets();
  }

  void Apply(const std::string& json = PagesFixtureJson(), const std::string& jump = {}) {
    pages->OnApplyProject(ReadProject(json), jump);
    // Drops the calls made while applying, so a test sees just what it triggers itself. Diag
    // lines, widget events and warnings are kept.
    calls.clear();
  }

  // One frame of the hand-driven loop: the panel's kinetic step, then the canvas.
  void Frame(double dt = 1.0 / 60) {
    // The order matters: time moves first so the canvas sees the new frame time, and the fling
    // moves the content before the canvas ticks, so the movement counts in the same frame.
    clock.Advance(dt);
    boxes->TickScrollFling(dt);
    canvas->Tick(clock.FrameTime(), clock.RealTime());
  }
  platform::UiObject* Root() const { return pages->PageRoot(); }
  // Screen points of a design point (y down) on the stretched page.
  platform::Vec2 At(float dx, float dy) const {
    // Each axis has its own factor, as the page is stretched without keeping its shape. On a
    // canvas 640 wide with a design width of 1280, x 100 becomes 50.
    return {dx * float(canvas->ScreenWidth()) / float(state.DesignW()),
            dy * float(canvas->ScreenHeight()) / float(state.DesignH())};
  }
  // The topmost object taking hits at a design point.
  platform::UiObject* Hit(float dx, float dy) const { return canvas->HitTest(hooks->ToScreen(At(dx, dy))); }
  // An object's rectangle in design pixels, y down.
  ZvIRect DesignRect(const platform::UiObject* o) const {
    // The world rectangle has y up from the bottom edge, so its top is screen height minus y minus
    // height. On an 800-high canvas, y 600 with height 60 gives a design y of 140.
    const platform::Rect r = o->WorldRect();
    const float kx = float(state.DesignW()) / float(canvas->ScreenWidth());
    const float ky = float(state.DesignH()) / float(canvas->ScreenHeight());
    // A plain cast to int cuts towards zero, so 139.9999 would become 139. Adding or subtracting a
    // half first rounds to the nearest pixel on both sides of zero.
    auto round = [](float v) { return int(v < 0 ? v - 0.5f : v + 0.5f); };
    return {round(r.x * kx), round((float(canvas->ScreenHeight()) - r.y - r.height) * ky), round(r.width * kx),
            round(r.height * ky)};
  }
  platform::UiObject* W(const std::string& id) const {
    // The result is null both for an id that is not in the table and for a record whose object is
    // gone.
    WidgetUI* rec = widgets->Table().Find(id);
    return rec ? rec->go.Get() : nullptr;
  }

  platform::ManualClock clock;
  std::unique_ptr<platform::UiCanvas> canvas;
  std::unique_ptr<platform::UiTestHooks> hooks;
  std::filesystem::path assets;
  ZvPanelState state;
  // Must stay above calls, diag and widgetEvents, which are references into it, and above echo and
  // media, which receive calls. Members are initialised in the order they are declared.
  RecordingPanelHost host;
  std::vector<std::string>& calls = host.calls;  // host calls, and echo and media calls while recorded
  std::vector<std::string>& diag = host.diag;
  std::vector<ZvEvent>& widgetEvents = host.events;
  // Starts with recording off, as does media; a test sets on to see these calls among the host's.
  RecordingEchoViews echo{calls};
  RecordingMediaViews media{calls};
  std::unique_ptr<ZvPerfDiag> perf;
  // Declared after the objects it is built on, so it is also destroyed before them.
  std::unique_ptr<ZvPanelParts> parts;
  ZvFling* fling = nullptr;
  ZvTabBars* tabs = nullptr;
  ZvScrollBoxes* boxes = nullptr;
  ZvPopups* popups = nullptr;
  ZvPages* pages = nullptr;
  ZvWidgetFactory* widgets = nullptr;
  std::vector<std::string> warnings;
};

// gtest finds this by argument type and uses it in failure messages; without it a mismatch could
// show as raw bytes.
inline void PrintTo(const ZvIRect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
