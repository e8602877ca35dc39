// Touches injected at design coordinates raise the widget events of each gesture, with their values.
#include <gtest/gtest.h>

#include <functional>

#include "panel/WidgetFixture.h"
#include "panel/WidgetHarness.h"
#include "panel/kit/ZvSkin.h"
#include "platform/ui/UiImage.h"

namespace {

using platform::Vec2;

// One row of the gesture table. `want` is the whole ordered event list of the gesture, compared as
// one vector, so an extra, missing or reordered event fails the row.
struct GestureCase {
  const char* name;
  std::function<void(WidgetHarness&)> gesture;
  std::vector<ZvEvent> want;
};

// Presses and releases at the widget's centre, looked up at the time of the call, then runs one
// frame before the caller reads the events.
void Tap(WidgetHarness& h, const char* id) {
  h.hooks.Tap(h.Centre(id));
  h.Frame();
}

// Holds the touch for two seconds of frames between press and release. The table expects the same
// events from a button as for a short tap, so the length of the hold must not matter.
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
  // TakeEvents hands over the queued events and empties the queue. Draining it here keeps anything
  // raised while building out of the comparison below.
  h.TakeEvents();
  GetParam().gesture(h);
  EXPECT_EQ(GetParam().want, h.TakeEvents());
}

// Each row runs on its own freshly built page, so lock states, cool-downs and toggles never carry
// over from one row to the next.
const GestureCase kGestures[] = {
    {"button tap",
     [](WidgetHarness& h) { Tap(h, "btn"); },
     {{"btn", "down", ""}, {"btn", "up", ""}, {"btn", "click", ""}}},
    {"button long press",
     [](WidgetHarness& h) { LongPress(h, "btn"); },
     {{"btn", "down", ""}, {"btn", "up", ""}, {"btn", "click", ""}}},
    {"button released outside",
     [](WidgetHarness& h) {
       // The button covers x 20 to 180 and y 20 to 80, so the release at (600, 700) is far
       // outside. The press still ends with an "up", but the click is withheld.
       h.hooks.Down(h.Centre("btn"));
       h.hooks.Up(Vec2(600, 700));
       h.Frame();
     },
     {{"btn", "down", ""}, {"btn", "up", ""}}},
    {"unknown type is a button",
     [](WidgetHarness& h) { Tap(h, "unknown"); },
     {{"unknown", "down", ""}, {"unknown", "up", ""}, {"unknown", "click", ""}}},
    {"lockbutton twice",
     [](WidgetHarness& h) {
       // Click and change carry the new state, "1" and then "0", while down and up stay empty. A
       // toggle differs: its down and up carry the state before the tap.
       Tap(h, "lock");
       Tap(h, "lock");
     },
     {{"lock", "down", ""},
      {"lock", "up", ""},
      {"lock", "click", "1"},
      {"lock", "change", "1"},
      {"lock", "on", ""},
      {"lock", "down", ""},
      {"lock", "up", ""},
      {"lock", "click", "0"},
      {"lock", "change", "0"},
      {"lock", "off", ""}}},
    {"toggle tap while off",
     [](WidgetHarness& h) { Tap(h, "toggle"); },
     {{"toggle", "down", "0"},
      {"toggle", "up", "0"},
      {"toggle", "click", "1"},
      {"toggle", "change", "1"},
      {"toggle", "on", ""}}},
    {"toggle twice",
     [](WidgetHarness& h) {
       // The first tap's events are thrown away, so the list holds the second tap alone: down and
       // up still say "1", and click and change already say "0".
       Tap(h, "toggle");
       h.TakeEvents();
       Tap(h, "toggle");
     },
     {{"toggle", "down", "1"},
      {"toggle", "up", "1"},
      {"toggle", "click", "0"},
      {"toggle", "change", "0"},
      {"toggle", "off", ""}}},
    {"cool-down: second tap within a second",
     [](WidgetHarness& h) {
       // The second tap comes about 0.3 s after the first and must raise nothing at all, not even
       // a down, so one triple is expected for two taps.
       Tap(h, "cool");
       h.Frames(0.3);
       Tap(h, "cool");
     },
     {{"cool", "down", ""}, {"cool", "up", ""}, {"cool", "click", ""}}},
    {"cool-down ends by itself",
     [](WidgetHarness& h) {
       // 1.1 s is just past the one-second cool-down. The first tap's events are drained, so the
       // expected triple can only come from the second tap.
       Tap(h, "cool");
       h.Frames(1.1);
       h.TakeEvents();
       Tap(h, "cool");
     },
     {{"cool", "down", ""}, {"cool", "up", ""}, {"cool", "click", ""}}},
    {"no click right after a scroll-box drag",
     [](WidgetHarness& h) {
       // Sets the drag time to the present moment by hand instead of performing a drag. The touch
       // is still reported as down and up; only the click is held back.
       h.boxes.draggedAt = h.Now();
       Tap(h, "inlist");
     },
     {{"inlist", "down", ""}, {"inlist", "up", ""}}},
    {"click again 0.25 s after a scroll-box drag",
     [](WidgetHarness& h) {
       // 0.26 s ago is just past the 0.25 s limit, so the click comes back.
       h.boxes.draggedAt = h.Now() - 0.26;
       Tap(h, "inlist");
     },
     {{"inlist", "down", ""}, {"inlist", "up", ""}, {"inlist", "click", ""}}},
    {"noInput lets touches through to the widget below",
     [](WidgetHarness& h) { Tap(h, "glass"); },
     {{"under", "down", ""}, {"under", "up", ""}, {"under", "click", ""}}},
    {"label, readout, image, indicator, group: down and up",
     [](WidgetHarness& h) {
       // Taps follow the order of the expected list. None of these types raises a click.
       for (const char* id : {"label", "readout", "image", "indicator"}) Tap(h, id);
       // The group covers x 20 to 420 and y 260 to 480, so this point is inside it.
       h.hooks.Tap(Vec2(300, 450));  // the group's empty corner
       h.Frame();
     },
     {{"label", "down", ""},
      {"label", "up", ""},
      {"readout", "down", ""},
      {"readout", "up", ""},
      {"image", "down", ""},
      {"image", "up", ""},
      {"indicator", "down", ""},
      {"indicator", "up", ""},
      {"group", "down", ""},
      {"group", "up", ""}}},
    // A progress bar's track and fill take no hits, so a tap finds nothing to press.
    {"progress has nothing to hit", [](WidgetHarness& h) { Tap(h, "progress"); }, {}},
    // A bare object of a type whose builder comes later has no graphic to hit yet.
    {"later types raise nothing while bare",
     [](WidgetHarness& h) {
       Tap(h, "keyboard");
       Tap(h, "vexlo");
     },
     {}},
    {"a disabled widget raises nothing",
     [](WidgetHarness& h) {
       // The last argument switches the widget off with -1 and on with 1. Both taps are identical,
       // so the single expected triple belongs to the one after switching on.
       h.factory->Skin().ApplySetWidget("btn", 0, -1);
       Tap(h, "btn");
       h.factory->Skin().ApplySetWidget("btn", 0, 1);
       Tap(h, "btn");
     },
     {{"btn", "down", ""}, {"btn", "up", ""}, {"btn", "click", ""}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GestureCase. Failures then print the row's name instead of its raw bytes.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Gestures, WidgetEventsTest, testing::ValuesIn(kGestures),
                         [](const testing::TestParamInfo<GestureCase>& i) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "button tap" becomes "button_tap". Row names must still
                           // differ after the replacement.
                           std::string n;
                           for (char c : std::string(i.param.name))
                             n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

}  // namespace

namespace {

// Both variants share one page; `seek` only adds the change action that names the widget "qz". The
// slider is 400 wide for a range of 0 to 100, so 4 design pixels make one unit.
std::string SliderPage(bool seek) {
  const std::string act = seek ? R"(,"actions":{"change":[{"kind":"vxseek","vxOw2":"qz"}]})" : "";
  return R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[
      {"id":"qz","type":"qzora","x":0,"y":600,"w":100,"h":100},
      {"id":"s","type":"slider","x":100,"y":100,"w":400,"h":40)" +
         act + R"(,"style":{"min":0,"max":100,"initValue":0,"valueSuffix":"%"}}]}]})";
}

// The structure of a drag: one "down", then "change" events, then "up" and "click", all with
// "0.##" values and the suffix.
TEST(WidgetSliderEventsTest, DragFromZeroToTwelveAndAHalf) {
  WidgetHarness h;
  h.Build(SliderPage(false));
  h.TakeEvents();
  // The drag starts at the slider's left edge, value 0, and moves 50 of 400 pixels: 50 / 400 * 100
  // = 12.5.
  h.hooks.Drag(Vec2(100, 120), Vec2(150, 120), 8);
  h.Frame();
  const auto ev = h.TakeEvents();
  ASSERT_GE(ev.size(), 4u);
  EXPECT_EQ((ZvEvent{"s", "down", "0%"}), ev.front());
  // After the loop `i` is one past the last change, so ev[i - 1] holds the final value and ev[i]
  // must be the "up".
  size_t i = 1;
  for (; i < ev.size() && ev[i].event == "change"; ++i) EXPECT_NE(std::string::npos, ev[i].value.find('%'));
  ASSERT_GE(i, 2u) << "several change events";
  EXPECT_EQ("12.5%", ev[i - 1].value);
  // Exactly two events may follow the changes. Checking the size first also keeps the two reads
  // below in range.
  ASSERT_EQ(i + 2, ev.size());
  EXPECT_EQ((ZvEvent{"s", "up", "12.5%"}), ev[i]);
  EXPECT_EQ((ZvEvent{"s", "click", "12.5%"}), ev[i + 1]);
}

TEST(WidgetSliderEventsTest, SeekSliderChangesOnlyOnRelease) {
  WidgetHarness h;
  h.Build(SliderPage(true));
  h.TakeEvents();
  h.hooks.Drag(Vec2(100, 120), Vec2(150, 120), 8);
  h.Frame();
  // The whole list is compared, so a change raised while the finger still moves would fail. The
  // single change comes before the "up".
  EXPECT_EQ((std::vector<ZvEvent>{
                {"s", "down", "0%"}, {"s", "change", "12.5%"}, {"s", "up", "12.5%"}, {"s", "click", "12.5%"}}),
            h.TakeEvents());
}

TEST(WidgetSliderEventsTest, ValuesAreTrimmedToTwoDecimals) {
  struct Case {
    double v;
    const char* suffix;
    const char* want;
  };
  // 2.005 is stored as a double slightly below that value, so plain two-decimal formatting would
  // give 2.00; the expected 2.01 needs rounding by the decimal value. -0.001 rounds to zero and
  // must lose its minus sign.
  const Case cases[] = {
      {3, "", "3"}, {1.0 / 3, "", "0.33"}, {12.5, "%", "12.5%"}, {2.005, "x", "2.01x"}, {-0.001, "", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    ZvWidget w;
    w.valueSuffix = c.suffix;
    EXPECT_EQ(c.want, ZvWidgetFactory::ValueText(c.v, &w));
  }
  // Without a widget the result is empty, even though the value itself could be formatted.
  EXPECT_EQ("", ZvWidgetFactory::ValueText(3, nullptr));
}

// Searches the whole canvas by name rather than below the widget. A null result is how these tests
// recognise a closed list.
platform::UiObject* DropdownList(WidgetHarness& h) { return h.canvas.Root()->Find("Dropdown List"); }

TEST(WidgetDropdownEventsTest, OpenChooseAndClose) {
  WidgetHarness h;
  h.Build(WidgetFixtureJson());
  h.TakeEvents();
  const Vec2 dd = h.Centre("dropdown");  // 160,110 200 x 50
  // Row centres in touch coordinates, y down: the widget ends at y 160, so row 0 is hit at 185 and
  // row 1 at 235. The 2 px gap is ignored, which still lands well inside each 50 px row.
  auto rowAt = [](int i) { return Vec2(260, 160 + 25 + 50.f * i); };
  h.hooks.Tap(dd);
  EXPECT_EQ((std::vector<ZvEvent>{{"dropdown", "down", ""}, {"dropdown", "up", ""}}), h.TakeEvents());
  platform::UiObject* list = DropdownList(h);
  ASSERT_NE(nullptr, list) << "the list opens";
  // 2 px below the widget, four rows as high as the widget, also with three options.
  EXPECT_EQ(platform::Rect(160, 800 - 160 - 2 - 200, 200, 200), list->WorldRect());
  h.hooks.Tap(rowAt(0));  // the option already chosen
  h.Frame();
  EXPECT_TRUE(h.TakeEvents().empty());
  EXPECT_EQ(nullptr, DropdownList(h));
  h.hooks.Tap(dd);
  h.hooks.Tap(rowAt(1));
  h.Frame();
  // Opening carries the value chosen before; the choice carries the option's value.
  EXPECT_EQ(
      (std::vector<ZvEvent>{
          {"dropdown", "down", ""}, {"dropdown", "up", ""}, {"dropdown", "click", "on"}, {"dropdown", "change", "on"}}),
      h.TakeEvents());
  // The caption shows the option's label, while the events above carried its value "on".
  EXPECT_EQ("开", h.Rec("dropdown")->txt->Text());
  // An option with an empty value sends its key.
  h.hooks.Tap(dd);
  h.hooks.Tap(rowAt(0));
  h.Frame();
  auto ev = h.TakeEvents();
  ASSERT_EQ(4u, ev.size());
  // "down" reports the value before the new choice; only click and change report the new one.
  EXPECT_EQ((ZvEvent{"dropdown", "down", "on"}), ev[0]);
  EXPECT_EQ((ZvEvent{"dropdown", "click", "关"}), ev[2]);
  EXPECT_EQ((ZvEvent{"dropdown", "change", "关"}), ev[3]);
  // A tap outside closes the list and presses nothing below it.
  h.hooks.Tap(dd);
  // Drops the events of opening the list, so the empty check below covers the outside tap alone.
  h.TakeEvents();
  h.hooks.Tap(h.Centre("btn"));
  h.Frame();
  EXPECT_TRUE(h.TakeEvents().empty());
  EXPECT_EQ(nullptr, DropdownList(h));
}

TEST(WidgetDropdownEventsTest, OpensAboveOnlyWithoutRoomBelow) {
  WidgetHarness h;
  h.Build(R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[
      {"id":"d","type":"dropdown","x":100,"y":700,"w":200,"h":40,"style":{"options":[["a",""],["b",""],["c",""],["d",""],["e",""]]}}]}]})");
  // The widget ends at y 740, and 2 + 4 * 40 = 162 more pixels would pass the page height of 800,
  // so the list must go above. Its lower edge, y up, is 800 - 700 + 2 = 102. The fifth option does
  // not make it taller.
  h.hooks.Tap(h.Centre("d"));
  platform::UiObject* list = DropdownList(h);
  ASSERT_NE(nullptr, list);
  // No room below: 2 px above the widget, four rows of 40 design pixels.
  EXPECT_EQ(platform::Rect(100, 102, 200, 160), list->WorldRect());
  h.hooks.Tap(h.Centre("d"));  // closes
  EXPECT_EQ(nullptr, DropdownList(h));
}

TEST(WidgetDropdownEventsTest, ShortRowsAreRaisedToTwentyEight) {
  WidgetHarness h;
  h.Build(R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[
      {"id":"d","type":"dropdown","x":100,"y":100,"w":200,"h":20,"style":{"options":[["a",""]]}}]}]})");
  h.hooks.Tap(h.Centre("d"));
  platform::UiObject* list = DropdownList(h);
  ASSERT_NE(nullptr, list);
  // Rows of 20 are raised to 28, and one option still gets the height of four rows: 4 * 28 = 112.
  EXPECT_EQ(platform::Rect(100, 800 - 120 - 2 - 112, 200, 112), list->WorldRect());
}

// The open list's rows: the label inset by max(padding, 8) in the widget's bold italic font, the
// chosen option's row highlighted, a pressed row tinted, the others clear.
TEST(WidgetDropdownEventsTest, RowsShowTheChoiceThePressAndTheWidgetsFont) {
  // The two paddings lie on either side of the minimum of 8: 3 gives an inset of 8, and 14 stays
  // 14.
  for (float padding : {3.f, 14.f}) {
    SCOPED_TRACE(padding);
    WidgetHarness h;
    h.Build(R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[
        {"id":"d","type":"dropdown","x":100,"y":100,"w":200,"h":40,"style":{"padding":)" +
            std::to_string(padding) + R"(,"bold":true,"italic":true,"fontSize":20,
         "options":[["a",""],["b",""],["c",""]]}}]}]})");
    h.hooks.Tap(h.Centre("d"));
    platform::UiObject* list = DropdownList(h);
    ASSERT_NE(nullptr, list);
    platform::UiObject* content = list->Find("Content");
    ASSERT_NE(nullptr, content);
    ASSERT_EQ(3, content->ChildCount());
    // Reads the row's current colour on each call, so the same helper serves before and during the
    // press.
    auto alphaOf = [&](int i) { return content->Child(i)->GetComponent<platform::UiImage>()->EffectiveColor().a; };
    EXPECT_NEAR(0.16f, alphaOf(0), 1e-4) << "the chosen option";
    EXPECT_NEAR(0, alphaOf(1), 1e-4);
    EXPECT_NEAR(0, alphaOf(2), 1e-4);
    platform::UiObject* label = content->Child(1)->Find("Item Label");
    ASSERT_NE(nullptr, label);
    const float inset = std::max(padding, 8.f);
    EXPECT_EQ(Vec2(inset, 0), label->OffsetMin());
    EXPECT_EQ(Vec2(-inset, 0), label->OffsetMax());
    auto* t = label->GetComponent<platform::UiText>();
    EXPECT_EQ(platform::FontStyle::BoldItalic, t->Style());
    EXPECT_EQ(platform::HorizontalOverflow::Overflow, t->HOverflow());
    // Pressing a row tints it; the tint fades in over a tenth of a second.
    const platform::Rect row = content->Child(2)->WorldRect();
    // WorldRect has y up and touches have y down, hence the flip against the page height of 800.
    h.hooks.Down(Vec2(row.Center().x, 800 - row.Center().y));
    // Twice the fade time, so the tint has reached its full strength when it is read.
    h.Frames(0.2);
    EXPECT_NEAR(0.16f, alphaOf(2), 1e-3);
    h.hooks.Up(Vec2(row.Center().x, 800 - row.Center().y));
    h.Frame();
    EXPECT_EQ("c", h.Rec("d")->txt->Text());
  }
}

}  // namespace

namespace {

// The objects live in the canvas tree and may outlive the factory: their handlers and routines
// then do nothing.
TEST(WidgetLifetimeTest, HandlersAfterTheFactoryIsGoneDoNothing) {
  WidgetHarness h;
  h.Build(WidgetFixtureJson());
  h.factory->Display().StartSliderLabelTick(*h.root);
  // The button is left pressed on purpose: its release arrives only after the factory is gone.
  h.hooks.Down(h.Centre("btn"));  // starts the click scale routine
  h.TakeEvents();
  // All points are collected before the reset; afterwards the test needs only these points, the
  // hooks and the canvas.
  std::vector<Vec2> taps;
  for (const char* id : {"lock", "toggle", "dropdown", "slider", "label"}) taps.push_back(h.Centre(id));
  const Vec2 btn = h.Centre("btn");
  h.factory.reset();
  h.hooks.Up(btn);
  for (const Vec2& p : taps) h.hooks.Tap(p);
  // Ticks reach well past the present time so that routines still waiting in the canvas get their
  // turn without the factory.
  for (int i = 0; i < 30; ++i) h.canvas.Tick(h.Now() + i * 0.05, h.Now() + i * 0.05);
  EXPECT_TRUE(h.host.events.empty());
}

}  // namespace
