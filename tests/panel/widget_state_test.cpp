// Device states and read values change what built widgets show, and the slider maximum query.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "panel/WidgetFixture.h"
#include "panel/WidgetHarness.h"
#include "panel/kit/ZvStateDisplay.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"

namespace {

using platform::Color;
using platform::Vec2;

void ExpectColor(const Color& want, const Color& got, float tol = 0.003f) {
  EXPECT_NEAR(want.r, got.r, tol);
  EXPECT_NEAR(want.g, got.g, tol);
  EXPECT_NEAR(want.b, got.b, tol);
  EXPECT_NEAR(want.a, got.a, tol);
}

// Magenta stands out as the fallback, so a mistyped colour in a test fails instead of matching by
// accident.
Color Hex(const char* s) { return ZvColor::Parse(s, Color(1, 0, 1, 1)); }

// Builds the shared fixture project anew for each test, so states and values set by one test are
// not seen by the next.
class WidgetStateTest : public testing::Test {
 protected:
  void SetUp() override {
    h.Build(WidgetFixtureJson());
    // Drops events raised during the build; the checks for silence below then see only what the
    // test itself caused.
    h.TakeEvents();
  }
  ZvStateDisplay& D() { return h.factory->Display(); }
  std::string Text(const char* id) {
    auto* t = h.Rec(id)->txt.Get();
    // Tells a widget without a text object from one whose text is empty. The record itself must
    // exist.
    return t ? t->Text() : "<none>";
  }
  WidgetHarness h;
};

TEST_F(WidgetStateTest, ToggleSwitchesSilentlyAndMovesItsKnob) {
  WidgetUI& r = *h.Rec("toggle");
  // Read before the switch, as the off position is needed for the comparison further down.
  const float offX = r.knob->WorldRect().Center().x;
  D().ApplyState("toggle", true, "", "", "");
  EXPECT_TRUE(r.toggle->IsOn());
  EXPECT_TRUE(h.TakeEvents().empty());
  ExpectColor(Hex("#22C55E"), r.img->GetColor());
  // Knob: a circle of side H - 8 resting 4 px from the right end.
  const platform::Rect k = r.knob->WorldRect();
  // The height is 50, so the side is 50 - 8 = 42. The toggle spans x 20 to 140, and the centre
  // lies 4 + 21 = 25 from its right end, at 115.
  EXPECT_NEAR(42, k.width, 0.01);
  EXPECT_NEAR(20 + 120 - 25, k.Center().x, 0.01);
  EXPECT_LT(offX, k.Center().x);
  D().ApplyState("toggle", false, "", "", "");
  ExpectColor(Hex("#475569"), r.img->GetColor());
  EXPECT_NEAR(20 + 25, r.knob->WorldRect().Center().x, 0.01);
  EXPECT_TRUE(h.TakeEvents().empty());
}

TEST_F(WidgetStateTest, StateLooksFromBindingAndArguments) {
  WidgetUI& r = *h.Rec("readout");
  // Empty arguments leave text and colours to the widget's binding.
  D().ApplyState("readout", true, "", "", "");
  ExpectColor(Hex("#00FF00"), r.img->GetColor());
  EXPECT_EQ("ON", Text("readout"));
  ExpectColor(Hex("#000000"), r.txt->GetColor());
  // A colour given as argument wins over the binding, while the text still comes from the binding.
  D().ApplyState("readout", false, "", "#FF0000", "");
  ExpectColor(Hex("#FF0000"), r.img->GetColor());
  EXPECT_EQ("OFF", Text("readout"));
  // A state picture: the fill keeps its colour and shows the picture instead.
  h.MakeAssetsDir("state");
  // The folder is set and filled after the build, so the picture has to be looked up when the
  // state arrives.
  WritePng(h.host.assetsDir + "/imgA.png", 8, 8, Qt::red);
  D().ApplyState("readout", true, "", "#0000FF", "imgA");
  // The blue passed along with the picture is not used; the red of the previous state remains.
  ExpectColor(Hex("#FF0000"), r.img->GetColor());
  EXPECT_NE(nullptr, r.img->GetSprite());
  EXPECT_EQ(platform::UiImage::Type::Sliced, r.img->GetType());
}

TEST_F(WidgetStateTest, IndicatorGlowAndFill) {
  WidgetUI& r = *h.Rec("indicator");
  D().ApplyState("indicator", true, "", "", "");
  // The glow takes the lit colour at alpha 0.22 and turns fully transparent when off.
  ExpectColor(Hex("#EF4444").WithAlpha(0.22f), r.glow->GetColor());
  ExpectColor(Hex("#EF4444"), r.img->GetColor());
  D().ApplyState("indicator", false, "", "", "");
  EXPECT_NEAR(0, r.glow->GetColor().a, 1e-6);
  ExpectColor(Hex("#39465A"), r.img->GetColor());
}

TEST_F(WidgetStateTest, ProgressTakesNoStateTextOrFill) {
  WidgetUI& r = *h.Rec("progress");
  const Color before = r.img->GetColor();
  // Each argument would change another kind of widget, but a progress bar shows its value alone.
  D().ApplyState("progress", true, "hello", "#FF0000", "imgA");
  EXPECT_EQ("60%", Text("progress"));
  ExpectColor(before, r.img->GetColor());
}

// Values a read applies move the bar and its value text alike, raising nothing.
TEST_F(WidgetStateTest, ProgressTextFollowsReadValues) {
  WidgetUI& r = *h.Rec("progress");
  // After the text and colour come two pairs, a flag and a number each: the value and the span. A
  // number counts only when its flag is true.
  D().ApplyRead("progress", "", "", true, 25, false, 0);
  EXPECT_NEAR(25, r.slider->Value(), 1e-4);
  EXPECT_EQ("25%", Text("progress"));
  D().ApplyRead("progress", "", "", false, 0, true, 20);  // a smaller span pulls the value in
  EXPECT_NEAR(20, r.slider->Value(), 1e-4);
  // The text is the value with a percent sign and not a share of the span, otherwise 20 of 20
  // would read 100%.
  EXPECT_EQ("20%", Text("progress"));
  D().ApplyRead("progress", "busy", "", false, 0, false, 0);  // a text alone is shown as it is
  EXPECT_EQ("busy", Text("progress"));
  // When text and value arrive together, the value decides what a progress bar shows.
  D().ApplyRead("progress", "busy", "", true, 12.5, false, 0);
  EXPECT_EQ("12.5%", Text("progress"));
  EXPECT_TRUE(h.TakeEvents().empty());
}

TEST_F(WidgetStateTest, ReadTextsFillPlaceholders) {
  EXPECT_EQ("-- C", Text("readout")) << "a placeholder shows -- until a value arrives";
  EXPECT_EQ("Temp -- C", Text("label"));
  D().ApplyRead("readout", "21.5", "", false, 0, false, 0);
  EXPECT_EQ("21.5 C", Text("readout"));
  // The button has no placeholder, so the value replaces its whole text.
  D().ApplyRead("btn", "21.5", "#FF0000", false, 0, false, 0);
  EXPECT_EQ("21.5", Text("btn"));
  ExpectColor(Hex("#FF0000"), h.Rec("btn")->txt->GetColor());
  // An empty text leaves the shown text alone, whereas an empty colour resets it to the design.
  D().ApplyRead("btn", "", "", false, 0, false, 0);  // an empty colour takes the design colour
  EXPECT_EQ("21.5", Text("btn"));
  ExpectColor(Hex("#E8EEF6"), h.Rec("btn")->txt->GetColor());
  D().ApplyRead("nosuch", "1", "", true, 1, true, 5);  // not built: dropped
  D().ApplyState("nosuch", true, "x", "", "");
}

TEST_F(WidgetStateTest, ReadValuesRespectTheFreezeAfterARelease) {
  WidgetUI& r = *h.Rec("slider");
  // Press and release the slider at 80 (the track spans x 380..780).
  h.hooks.Down(Vec2(700, 135));
  h.hooks.Up(Vec2(700, 135));
  h.Frame();
  ASSERT_NEAR(80, r.slider->Value(), 0.01);
  h.Frames(1.0);
  D().ApplyRead("slider", "", "", true, 40, false, 0);
  EXPECT_NEAR(80, r.slider->Value(), 0.01) << "a value from before the move is dropped";
  // 82 is near enough to the released 80 to count as the device having followed. The same 40 that
  // was dropped above is then accepted.
  D().ApplyRead("slider", "", "", true, 82, false, 0);
  EXPECT_NEAR(82, r.slider->Value(), 0.01);
  EXPECT_EQ(0, r.slideFreezeUntil) << "a close value ends the freeze";
  D().ApplyRead("slider", "", "", true, 40, false, 0);
  EXPECT_NEAR(40, r.slider->Value(), 0.01);
  EXPECT_EQ("40%", Text("sliderval"));
  // Read values never raise events.
  std::vector<ZvEvent> evs = h.TakeEvents();
  ASSERT_FALSE(evs.empty());
  EXPECT_EQ("click", evs.back().event);
  // The release is the last event in the list with its own 80%, so the reads of 82 and 40 added
  // none.
  EXPECT_EQ("80%", evs.back().value);
}

TEST_F(WidgetStateTest, ValuesWhileDraggingAreIgnored) {
  WidgetUI& r = *h.Rec("slider");
  h.hooks.Down(Vec2(480, 135));
  D().ApplyRead("slider", "", "", true, 90, false, 0);
  // While the finger holds the slider at x 480, which is (480 - 380) / 400 = 25%, the read 90 must
  // not pull it away.
  EXPECT_NEAR(25, r.slider->Value(), 0.01);
  h.hooks.Up(Vec2(480, 135));
}

TEST_F(WidgetStateTest, SpanSetsTheMaximumSeenFromAnyThread) {
  WidgetUI& r = *h.Rec("slider");
  EXPECT_EQ(100, h.factory->MaxValueOf("slider", -1));
  // A label has no maximum and an empty id names no widget; both answer with the caller's
  // fallback.
  EXPECT_EQ(-1, h.factory->MaxValueOf("label", -1));
  EXPECT_EQ(7, h.factory->MaxValueOf("", 7));
  // A span of 0 is ignored even though its flag is set, so the maximum stays 100.
  D().ApplyRead("slider", "", "", false, 0, true, 0);
  EXPECT_EQ(100, r.slider->MaxValue());
  std::atomic<bool> stop{false};
  std::atomic<int> odd{0};
  std::thread worker([&] {
    while (!stop.load()) {
      const float m = h.factory->MaxValueOf("slider", -1);
      // The slider exists throughout the loop, so the fallback -1 would be an error here too.
      if (m != 100 && m != 300) odd.fetch_add(1);
    }
  });
  for (int i = 0; i < 200; ++i) D().ApplyRead("slider", "", "", false, 0, true, i % 2 ? 300 : 100);
  D().ApplyRead("slider", "", "", false, 0, true, 300);
  stop = true;
  worker.join();
  EXPECT_EQ(0, odd.load());
  EXPECT_EQ(300, r.slider->MaxValue());
  float fromThread = 0;
  // The thread is joined within the same statement, so the result is written before it is
  // compared.
  std::thread([&] { fromThread = h.factory->MaxValueOf("slider", -1); }).join();
  EXPECT_EQ(300, fromThread);
  // Records leaving the table leave the map too.
  h.factory->Table().Erase("slider");
  EXPECT_EQ(-1, h.factory->MaxValueOf("slider", -1));
}

TEST_F(WidgetStateTest, WidgetsOnASliderShowItsValueEveryThreeTenths) {
  EXPECT_EQ("25%", Text("sliderval"));
  EXPECT_EQ("25 pct", Text("sliderbtn"));
  h.factory->Display().StartSliderLabelTick(*h.root);
  // The value is set without notification, so the labels can learn of it only through the tick.
  h.Rec("slider")->slider->SetValue(33.333f, platform::Notify::No);
  h.Frames(0.2);
  // After 0.2 s the first tick is still due; another 0.15 s passes the 0.3 s mark.
  EXPECT_EQ("25 pct", Text("sliderbtn"));
  h.Frames(0.15);
  // Values show at most two decimals here, so 33.333 becomes 33.33 while 25 has none.
  EXPECT_EQ("33.33 pct", Text("sliderbtn"));
  EXPECT_EQ("33.33%", Text("sliderval"));
}

}  // namespace

namespace {

TEST(WidgetStatePictureTest, StatePicturesGoToTheImageLayerAndIndicatorsSwitchTheirOwn) {
  WidgetHarness h;
  const std::string dir = h.MakeAssetsDir("statepic");
  // Indicator i shows its off picture straight from the build, so the files must exist beforehand.
  WritePng(dir + "/on.png", 8, 8, Qt::green);
  WritePng(dir + "/off.png", 8, 8, Qt::red);
  h.Build(R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[
      {"id":"b","type":"button","w":100,"h":40,"bind":{"onTrue":{"image":"on"}}},
      {"id":"i","type":"indicator","w":40,"h":40,"style":{"onImage":"on","offImage":"off","imageTint":0.5}},
      {"id":"n","type":"indicator","w":40,"h":40,"style":{"onImage":"on"}}]}]})");
  WidgetUI& b = *h.Rec("b");
  EXPECT_FALSE(b.img2->Enabled());
  h.factory->Display().ApplyState("b", true, "", "", "");
  EXPECT_TRUE(b.img2->Enabled());
  EXPECT_EQ(h.factory->SpriteOf("on"), b.img2->GetSprite());
  EXPECT_EQ(0.f, b.img->GetColor().a) << "the fill keeps its colour but turns transparent";
  h.factory->Display().ApplyState("b", false, "", "", "");  // no off picture: the picture stays
  EXPECT_EQ(h.factory->SpriteOf("on"), b.img2->GetSprite());

  WidgetUI& i = *h.Rec("i");
  EXPECT_EQ(h.factory->SpriteOf("off"), i.img2->GetSprite()) << "built off";
  // The image tint of 0.5 ends up as the alpha of the picture, and the fill below is hidden.
  EXPECT_NEAR(0.5f, i.img2->GetColor().a, 1e-6);
  EXPECT_EQ(0.f, i.img->GetColor().a);
  h.factory->Display().ApplyState("i", true, "", "", "");
  EXPECT_EQ(h.factory->SpriteOf("on"), i.img2->GetSprite());
  WidgetUI& n = *h.Rec("n");
  EXPECT_FALSE(n.img2->Enabled());
  EXPECT_EQ(1.f, n.img->GetColor().a);
  h.factory->Display().ApplyState("n", true, "", "", "");
  EXPECT_TRUE(n.img2->Enabled());
  h.factory->Display().ApplyState("n", false, "", "", "");
  // Without an off picture an indicator drops the on picture and shows its fill again, unlike
  // button b above, which keeps the last picture.
  EXPECT_FALSE(n.img2->Enabled());
  EXPECT_EQ(1.f, n.img->GetColor().a);
}

}  // namespace
