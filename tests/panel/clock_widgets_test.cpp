// Built clock, date, countdown and Wi-Fi widgets on a hand-driven canvas with a manual wall clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "panel/WidgetHarness.h"
#include "panel/kit/ZvClockWidgets.h"
#include "platform/net/Connectivity.h"
#include "platform/sys/Clock.h"

namespace {

using platform::Color;
using platform::Vec2;

constexpr double kDt = 1.0 / 60;

std::string Page(const std::string& widgets) {
  return R"({"name": "clocks", "screenW": 1280, "screenH": 800, "startPage": "p",
             "pages": [{"id": "p", "name": "P", "bgType": "color", "bgColor": "#000000", "widgets": [)" +
         widgets + "]}]}";
}

// The harness plus a manual wall clock in UTC that moves with the frames.
class ClockWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    _hadTz = tz != nullptr;
    if (tz) _oldTz = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    platform::SetClock(&clock);
    ZvClockWidgets::SharedWifiCache().Reset();
  }
  void TearDown() override {
    platform::SetWifiAnswerForTests({});
    ZvClockWidgets::SharedWifiCache().Reset();
    platform::SetClock(nullptr);
    if (_hadTz) {
      ::setenv("TZ", _oldTz.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // Frames of kDt until `seconds` have passed, the wall clock moving along; after each frame
  // `each` sees the harness.
  template <class F>
  void Run(double seconds, F each) {
    for (double s = 0; s < seconds - 1e-9; s += kDt) {
      clock.Advance(kDt);
      h.Frame(kDt);
      each();
    }
  }
  void Run(double seconds) {
    Run(seconds, [] {});
  }
  std::string Text(const std::string& id) {
    WidgetUI* r = h.Rec(id);
    platform::UiText* t = r ? r->txt.Get() : nullptr;
    return t ? t->Text() : "<no text>";
  }

  platform::ManualClock clock;
  WidgetHarness h;

 private:
  bool _hadTz = false;
  std::string _oldTz;
};

TEST_F(ClockWidgets, TemplatesShowTheLocalTimeAndRollOverAtMidnight) {
  clock.SetUtcMs(1798761599000LL);  // 2026-12-31 23:59:59 UTC
  h.Build(Page(R"json(
    {"id": "plain", "type": "clock", "clockFormat": "", "x": 0, "y": 0, "w": 200, "h": 40},
    {"id": "dflt", "type": "clock", "x": 0, "y": 50, "w": 200, "h": 40},
    {"id": "full", "type": "clock", "clockFormat": "%Y-%m-%d %H:%M", "x": 0, "y": 100, "w": 200, "h": 40},
    {"id": "date", "type": "date", "x": 0, "y": 150, "w": 200, "h": 40},
    {"id": "dateEmpty", "type": "date", "dateFormat": "", "x": 0, "y": 200, "w": 200, "h": 40},
    {"id": "dateText", "type": "date", "dateFormat": "%d.%m. %%Y", "x": 0, "y": 250, "w": 200, "h": 40})json"));
  using Texts = std::map<std::string, std::string>;
  auto texts = [&] {
    Texts t;
    for (const char* id : {"plain", "dflt", "full", "date", "dateEmpty", "dateText"}) t[id] = Text(id);
    return t;
  };
  const Texts before = {{"plain", "23:59:59"},  {"dflt", "23:59:59"},      {"full", "2026-12-31 23:59"},
                        {"date", "2026-12-31"}, {"dateEmpty", "23:59:59"}, {"dateText", "31.12. %2026"}};
  const Texts after = {{"plain", "00:00:00"},  {"dflt", "00:00:00"},      {"full", "2027-01-01 00:00"},
                       {"date", "2027-01-01"}, {"dateEmpty", "00:00:00"}, {"dateText", "01.01. %2027"}};
  EXPECT_EQ(before, texts()) << "shown from the first frame";
  Run(0.6);
  EXPECT_EQ(before, texts());
  Run(0.5);
  EXPECT_EQ(after, texts());
  // The refresh is on a half-second rhythm, not every frame: with the wall clock racing a second
  // per frame, one second of frames shows two or three new texts.
  int changes = 0;
  std::string last = Text("plain");
  for (int i = 0; i < 60; ++i) {
    clock.SetUtcMs(clock.UtcMs() + 1000);
    h.Frame(kDt);
    if (Text("plain") != last) ++changes, last = Text("plain");
  }
  EXPECT_GE(changes, 2);
  EXPECT_LE(changes, 3);
}

TEST_F(ClockWidgets, CountdownsShowEachSecondAndFinishOnce) {
  h.Build(Page(R"json(
    {"id": "five", "type": "countdown", "countdownSec": 5, "x": 0, "y": 0, "w": 200, "h": 40},
    {"id": "secs", "type": "countdown", "countdownSec": 5, "countdownFmt": "sec",
     "style": {"text": "{time} s ({v})"}, "x": 0, "y": 50, "w": 200, "h": 40},
    {"id": "zero", "type": "countdown", "countdownSec": 0, "x": 0, "y": 100, "w": 200, "h": 40},
    {"id": "neg", "type": "countdown", "countdownSec": -3, "x": 0, "y": 150, "w": 200, "h": 40},
    {"id": "day", "type": "countdown", "countdownSec": 99999999, "x": 0, "y": 200, "w": 200, "h": 40})json"));
  std::map<std::string, std::vector<std::string>> shown;
  std::map<std::string, std::vector<std::string>> textAtFinish;
  auto note = [&] {
    for (const char* id : {"five", "secs", "zero", "neg", "day"}) {
      auto& seq = shown[id];
      if (seq.empty() || seq.back() != Text(id)) seq.push_back(Text(id));
    }
    for (const ZvEvent& e : h.TakeEvents()) {
      EXPECT_EQ("finish", e.event);
      EXPECT_EQ("", e.value);
      textAtFinish[e.id].push_back(Text(e.id));
    }
  };
  note();
  // Taps reach no countdown.
  h.hooks.Tap(h.Centre("five"));
  note();
  Run(9, note);
  EXPECT_EQ((std::vector<std::string>{"00:05", "00:04", "00:03", "00:02", "00:01", "00:00"}), shown["five"]);
  EXPECT_EQ((std::vector<std::string>{"5 s (5)", "4 s (4)", "3 s (3)", "2 s (2)", "1 s (1)", "0 s (0)"}),
            shown["secs"]);
  EXPECT_EQ((std::vector<std::string>{"00:01", "00:00"}), shown["zero"]);
  EXPECT_EQ((std::vector<std::string>{"00:01", "00:00"}), shown["neg"]);
  // The reader keeps a countdown to a day at most.
  ASSERT_GE(shown["day"].size(), 2u);
  EXPECT_EQ("24:00:00", shown["day"][0]);
  EXPECT_EQ("23:59:59", shown["day"][1]);
  const std::map<std::string, std::vector<std::string>> finishes = {
      {"five", {"00:00"}}, {"secs", {"0 s (0)"}}, {"zero", {"00:00"}}, {"neg", {"00:00"}}};
  EXPECT_EQ(finishes, textAtFinish);
}

TEST_F(ClockWidgets, CountdownEndsWithItsObjectAndRestartsWhenBuiltAgain) {
  const std::string json = Page(R"json(
    {"id": "cd", "type": "countdown", "countdownSec": 3, "x": 0, "y": 0, "w": 200, "h": 40})json");
  h.Build(json);
  const size_t routinesBefore = h.canvas.Routines().Count();
  Run(2);
  EXPECT_EQ("00:01", Text("cd"));
  // The popup closes: its objects go, and so does the routine, without a late "finish".
  h.Obj("cd")->Destroy();
  Run(3);
  EXPECT_TRUE(h.TakeEvents().empty());
  EXPECT_EQ(routinesBefore - 1, h.canvas.Routines().Count());
  // Opened again: a new countdown from the full length.
  const ZvWidget* w = h.factory->FindWidgetById("cd");
  ASSERT_TRUE(w);
  h.factory->BuildWidget(*h.root, *w, 1280, 800);
  EXPECT_EQ("00:03", Text("cd"));
  Run(2.9);
  EXPECT_TRUE(h.TakeEvents().empty());
  Run(0.2);
  EXPECT_EQ((std::vector<ZvEvent>{{"cd", "finish", ""}}), h.TakeEvents());
  Run(2);
  EXPECT_TRUE(h.TakeEvents().empty());
}

// The Wi-Fi icons' look by pixels of the painted frame, and how often the platform is asked.
TEST_F(ClockWidgets, WifiIconColourAndSharedQuery) {
  bool connected = true;
  std::vector<double> askedAt;
  platform::SetWifiAnswerForTests([&] {
    askedAt.push_back(h.Now());
    return connected;
  });
  // 128 x 128 design pixels on a 1280 x 800 canvas: one texel per pixel.
  h.Build(Page(R"json(
    {"id": "wa", "type": "wifi", "x": 100, "y": 100, "w": 128, "h": 128,
     "style": {"onColor": "#00FF00", "offColor": "#FF0000", "fill": "#FFFFFF"}},
    {"id": "wb", "type": "wifi", "x": 300, "y": 100, "w": 128, "h": 128,
     "style": {"onColor": "", "offColor": "bad"}})json"));
  // The dot's texel (64, 35 from the bottom) and one between the arcs (63, 70).
  auto dot = [&](float x0) { return h.hooks.PixelAt(Vec2(x0 + 64.5f, 100 + 127 - 35 + 0.5f)); };
  auto gap = [&](float x0) { return h.hooks.PixelAt(Vec2(x0 + 63.5f, 100 + 127 - 70 + 0.5f)); };
  const Color bg = h.hooks.PixelAt(Vec2(5, 795));
  auto expectNear = [](Color want, Color got) {
    EXPECT_NEAR(want.r, got.r, 0.02);
    EXPECT_NEAR(want.g, got.g, 0.02);
    EXPECT_NEAR(want.b, got.b, 0.02);
  };
  auto over = [&](Color c, float a) {
    return Color(c.r * a + bg.r * (1 - a), c.g * a + bg.g * (1 - a), c.b * a + bg.b * (1 - a));
  };
  const Color red(1, 0, 0), green(0, 1, 0);
  const Color onFallback = ZvClockWidgets::kWifiOnFallback, offFallback = ZvClockWidgets::kWifiOffFallback;

  {
    SCOPED_TRACE("connected");
    expectNear(green, dot(100));
    expectNear(onFallback, dot(300));
    expectNear(bg, gap(100));  // the design fill is not drawn
    expectNear(bg, gap(300));
  }
  connected = false;
  Run(1.1);
  // Frame times where the pulse is at its top (sin = 1) and at its bottom (sin = -1).
  const double pi = std::acos(-1.0);
  const double k = std::ceil((h.Now() * 5.6 - pi / 2) / (2 * pi));
  const double top = (pi / 2 + 2 * pi * k) / 5.6, bottom = top + pi / 5.6;
  clock.Advance(top - h.Now());
  h.Frame(top - h.Now());
  {
    SCOPED_TRACE("off, pulse at full");
    expectNear(red, dot(100));
    expectNear(offFallback, dot(300));
  }
  clock.Advance(bottom - h.Now());
  h.Frame(bottom - h.Now());
  {
    SCOPED_TRACE("off, pulse at its lowest");
    expectNear(over(red, 0.26f), dot(100));
    expectNear(over(offFallback, 0.26f), dot(300));
  }
  const size_t steadyFrom = askedAt.size();
  Run(3.5);
  // Two widgets, one question a second at most, and at least once a second while they show.
  ASSERT_GE(askedAt.size(), steadyFrom + 3);
  for (size_t i = 1; i < askedAt.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(askedAt[i] - askedAt[i - 1], 1.0 - 1e-9);
    if (i > steadyFrom) {
      EXPECT_LE(askedAt[i] - askedAt[i - 1], 1.0 + kDt + 1e-6);
    }
  }
  // Once the icons' objects are gone their routines never run again: nobody asks.
  h.Obj("wa")->Destroy();
  h.Obj("wb")->Destroy();
  const size_t asked = askedAt.size();
  Run(3);
  EXPECT_EQ(asked, askedAt.size());
}

}  // namespace
