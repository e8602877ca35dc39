// Touches injected at design coordinates raise the specified widget events with their values.
#include <gtest/gtest.h>

#include <functional>

#include "panel/ZvSkin.h"
#include "zv_widget_fixture.h"
#include "zv_widget_harness.h"

namespace {

using platform::Vec2;

// One row of the table. The gesture runs on a harness built for that row alone, and want is the
// full list in order, each event given as widget id, event name and value, so an extra, missing or
// reordered event fails the row.
struct GestureCase {
  const char* name;
  std::function<void(WidgetHarness&)> gesture;
  std::vector<ZvEvent> want;
};

void Tap(WidgetHarness& h, const char* id) {
  h.hooks.Tap(h.Centre(id));
  h.Frame();
}

// Holds through two seconds of frames before letting go at the same point. The row that uses it
// expects the same three events as a tap: holding adds nothing, and the click still comes.
void LongPress(WidgetHarness& h, const char* id) {
  h.hooks.Down(h.Centre(id));
  h.Frames(2.0);
  h.hooks.Up(h.Centre(id));
  h.Frame();
}

class WidgetEventsTest : public testing::TestWithParam<GestureCase> {};

TEST_P(WidgetEventsTest, GestureRaisesEvents) {
  WidgetHarness h;
  h.Build(WidgetFixtureJson());
  // Drops whatever building the fixture raised, so that want has to name only the gesture's own
  // events.
  h.TakeEvents();
  GetParam().gesture(h);
  EXPECT_EQ(GetParam().want, h.TakeEvents());
}

const GestureCase kGestures[] = {
    {"button tap", [](WidgetHarness& h) { Tap(h, "btn"); },
     {{"btn", "down", ""}, {"btn", "up", ""}, {"btn", "click", ""}}},
    {"button long press", [](WidgetHarness& h) { LongPress(h, "btn"); },
     {{"btn", "down", ""}, {"btn", "up", ""}, {"btn", "click", ""}}},
    {"button released outside",
     [](WidgetHarness& h) {
       h.hooks.Down(h.Centre("btn"));
       // The release lands away from the button. The up still goes to the widget that took the
       // down, but the click is withheld.
       h.hooks.Up(Vec2(600, 700));
       h.Frame();
     },
     {{"btn", "down", ""}, {"btn", "up", ""}}},
    {"unknown type is a button", [](WidgetHarness& h) { Tap(h, "unknown"); },
     {{"unknown", "down", ""}, {"unknown", "up", ""}, {"unknown", "click", ""}}},
    {"lockbutton twice",
     [](WidgetHarness& h) {
       // Both taps stay in the list, so want shows the state flip from 1 to 0, with on or off
       // coming after change.
       Tap(h, "lock");
       Tap(h, "lock");
     },
     {{"lock", "down", ""}, {"lock", "up", ""}, {"lock", "click", "1"}, {"lock", "change", "1"}, {"lock", "on", ""},
      {"lock", "down", ""}, {"lock", "up", ""}, {"lock", "click", "0"}, {"lock", "change", "0"}, {"lock", "off", ""}}},
    {"toggle tap while off", [](WidgetHarness& h) { Tap(h, "toggle"); },
     {{"toggle", "down", "0"}, {"toggle", "up", "0"}, {"toggle", "click", "1"}, {"toggle", "change", "1"},
      {"toggle", "on", ""}}},
    {"toggle twice",
     [](WidgetHarness& h) {
       Tap(h, "toggle");
       // Down and up carry the value from before the tap, click and change the one after it.
       // Dropping the first tap's events leaves a tap that starts at 1 and ends at 0.
       h.TakeEvents();
       Tap(h, "toggle");
     },
     {{"toggle", "down", "1"}, {"toggle", "up", "1"}, {"toggle", "click", "0"}, {"toggle", "change", "0"},
      {"toggle", "off", ""}}},
    {"cool-down: second tap within a second",
     [](WidgetHarness& h) {
       Tap(h, "cool");
       // Still inside the cool-down: three events for two taps mean that the second raises not
       // even down and up.
       h.Frames(0.3);
       Tap(h, "cool");
     },
     {{"cool", "down", ""}, {"cool", "up", ""}, {"cool", "click", ""}}},
    {"cool-down ends by itself",
     [](WidgetHarness& h) {
       Tap(h, "cool");
       h.Frames(1.1);
       h.TakeEvents();
       Tap(h, "cool");
     },
     {{"cool", "down", ""}, {"cool", "up", ""}, {"cool", "click", ""}}},
    {"no click right after a scroll-box drag",
     [](WidgetHarness& h) {
       h.ctx.boxDraggedAt = h.Now();
       Tap(h, "inlist");
     },
     {{"inlist", "down", ""}, {"inlist", "up", ""}}},
    {"click again 0.25 s after a scroll-box drag",
     [](WidgetHarness& h) {
       // 0.26 rather than 0.25 keeps the row off the exact limit, where rounding could decide it.
       h.ctx.boxDraggedAt = h.Now() - 0.26;
       Tap(h, "inlist");
     },
     {{"inlist", "down", ""}, {"inlist", "up", ""}, {"inlist", "click", ""}}},
    {"noInput lets touches through to the widget below", [](WidgetHarness& h) { Tap(h, "glass"); },
     {{"under", "down", ""}, {"under", "up", ""}, {"under", "click", ""}}},
    {"label, readout, image, indicator, group: down and up",
     [](WidgetHarness& h) {
       for (const char* id : {"label", "readout", "image", "indicator"}) Tap(h, id);
       h.hooks.Tap(Vec2(300, 450));  // the group's empty corner
       h.Frame();
     },
     {{"label", "down", ""}, {"label", "up", ""}, {"readout", "down", ""}, {"readout", "up", ""},
      {"image", "down", ""}, {"image", "up", ""}, {"indicator", "down", ""}, {"indicator", "up", ""},
      {"group", "down", ""}, {"group", "up", ""}}},
    // A progress bar's track and fill take no hits, so a tap finds nothing to press.
    {"progress has nothing to hit", [](WidgetHarness& h) { Tap(h, "progress"); }, {}},
    // A bare object of a type whose builder comes later has no graphic to hit yet.
    {"later types raise nothing while bare",
     [](WidgetHarness& h) {
       Tap(h, "clock");
       Tap(h, "vexlo");
     },
     {}},
    {"a disabled widget raises nothing",
     [](WidgetHarness& h) {
       // -1 disables the button and 1 enables it again. The second tap shows that the widget comes
       // back and that the point hits it, so the first tap's silence is due to the disabling.
       h.factory->Skin().ApplySetWidget("btn", 0, -1);
       Tap(h, "btn");
       h.factory->Skin().ApplySetWidget("btn", 0, 1);
       Tap(h, "btn");
     },
     {{"btn", "down", ""}, {"btn", "up", ""}, {"btn", "click", ""}}},
};

// gtest finds this through the argument's namespace, so it must stay beside GestureCase. Without
// it a failure would print the row as raw bytes.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Gestures, WidgetEventsTest, testing::ValuesIn(kGestures),
                         [](const testing::TestParamInfo<GestureCase>& i) {
                           std::string n;
                           // gtest accepts only letters, digits and underscores here, so "button
                           // tap" becomes "button_tap". Row names must still differ after this
                           // step, as duplicate test names are refused. The cast is needed because
                           // isalnum is undefined for negative char values.
                           for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

}  // namespace
