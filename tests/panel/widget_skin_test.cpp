// Skins, borders, image layers, button fades and scale, cool-down, ambient effects and overrides.
#include <gtest/gtest.h>

#include <cmath>

#include "panel/WidgetFixture.h"
#include "panel/WidgetHarness.h"
#include "panel/kit/ZvFx.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvRoundMask.h"
#include "panel/kit/ZvSkin.h"
#include "platform/sys/PlatformLog.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"

namespace {

using platform::Color;
using platform::Vec2;

// The default tolerance is less than one step of an 8-bit channel, 1/255 or about 0.0039, so a
// colour that is one step off already fails.
void ExpectColor(const Color& want, const Color& got, float tol = 0.003f) {
  EXPECT_NEAR(want.r, got.r, tol);
  EXPECT_NEAR(want.g, got.g, tol);
  EXPECT_NEAR(want.b, got.b, tol);
  EXPECT_NEAR(want.a, got.a, tol);
}

// Wraps a comma-separated list of widget objects into a project with one 1280x800 page. Positions
// in the tests below are worked out from that size.
std::string OnePage(const std::string& widgets) {
  return R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[)" + widgets + "]}]}";
}

TEST(WidgetSkinTest, CornerRadiusRulesAndTheClampLine) {
  std::vector<std::string> logs;
  // The sink has to be in place before Build, as the clamp line is written while the widgets are
  // made. It refers to the local vector and is taken out again right after.
  platform::SetLogSink([&](platform::LogLevel, std::string_view l) { logs.emplace_back(l); });
  WidgetHarness h;
  h.Build(OnePage(R"({"id":"a","type":"button","w":100,"h":40,"style":{"radius":30}},
                     {"id":"t","type":"toggle","w":120,"h":50,"style":{"radius":3}},
                     {"id":"d","type":"dropdown","w":100,"h":40},
                     {"id":"s","type":"button","w":10,"h":3,"style":{"borderWidth":4}},
                     {"id":"n","type":"button","w":100,"h":40})"));
  platform::SetLogSink({});
  int clampLines = 0;
  // Adds 1 for a line that holds this text. Only widget a asks for 30 on 100x40, so the total must
  // be 1, which also rules out logging the same clamp twice.
  for (const auto& l : logs) clampLines += l.find("圆角夹取: 30 -> 20（控件 100x40 短边一半）") != std::string::npos;
  EXPECT_EQ(1, clampLines);
  EXPECT_EQ(ZvRound::Fill(20), h.Rec("a")->img->GetSprite());
  EXPECT_EQ(ZvRound::Fill(25), h.Rec("t")->img->GetSprite()) << "a toggle is a pill";
  ASSERT_TRUE(h.Rec("d")->border) << "a dropdown without border gets a 1-pixel ring";
  // The dropdown names neither radius nor border, so it gets the default radius 8 and the minimum
  // ring of 1.
  EXPECT_EQ(ZvRound::Ring(8, 1), h.Rec("d")->border->GetSprite());
  EXPECT_TRUE(h.Rec("d")->border->Enabled());
  ASSERT_TRUE(h.Rec("s")->border);
  // The 10x3 button gets radius 3/2 = 1.5, and its border of 4 is cut to 3/2 - 1 = 0.5.
  EXPECT_EQ(ZvRound::Ring(1.5f, 0.5f), h.Rec("s")->border->GetSprite()) << "at most min/2 - 1, clamped to 0.5";
  EXPECT_FALSE(h.Rec("n")->border);
  // The border lies just below the label.
  auto* go = h.Obj("d");
  // Later siblings draw on top, so the ring has to come directly before the text to stay over the
  // fill without covering the label.
  EXPECT_EQ(go->Find("Text")->SiblingIndex() - 1, go->Find("Border")->SiblingIndex());
}

TEST(WidgetSkinTest, ImageLayerTintAndRoundedClip) {
  WidgetHarness h;
  h.MakeAssetsDir("skin");
  // The picture must be on disk before Build, or widget a would end up like m, whose picture is
  // missing.
  WritePng(h.host.assetsDir + "/pic.png", 16, 16, Qt::red);
  h.Build(OnePage(R"({"id":"a","type":"button","w":100,"h":40,"style":{"image":"pic","imageTint":0.5}},
                     {"id":"b","type":"button","w":100,"h":40,"style":{"image":"pic","fill":"#232c38"}},
                     {"id":"c","type":"button","w":100,"h":40,"style":{"image":"pic","fill":"#808080","radius":0}},
                     {"id":"m","type":"button","w":100,"h":40,"style":{"image":"missing"}})"));
  WidgetUI& a = *h.Rec("a");
  EXPECT_EQ(0.f, a.img->GetColor().a) << "the fill turns fully transparent under a picture";
  ExpectColor(Color(1, 1, 1, 0.5f), a.img2->GetColor());
  EXPECT_TRUE(a.img2->Enabled());
  // The picture sits inside a holder that carries the clip, so rounding is switched on the parent
  // and not on the image.
  auto* holder = a.img2->Object()->Parent();
  EXPECT_EQ("ImgMask", holder->Name());
  EXPECT_TRUE(holder->GetComponent<platform::UiMask>()->Enabled());
  EXPECT_EQ(8.f, holder->GetComponent<ZvRoundMask>()->Radius());
  {
    SCOPED_TRACE("default fill in another case: white");
    ExpectColor(Color(1, 1, 1, 1), h.Rec("b")->img2->GetColor());
  }
  // An own fill multiplies the picture: 80 in hexadecimal is 128, and 128/255 is about 0.502.
  ExpectColor(Color(0.502f, 0.502f, 0.502f, 1), h.Rec("c")->img2->GetColor());
  EXPECT_FALSE(h.Rec("c")->img2->Object()->Parent()->GetComponent<platform::UiMask>()->Enabled())
      << "radius 0: no clip";
  WidgetUI& m = *h.Rec("m");
  EXPECT_FALSE(m.img2->Enabled()) << "a missing picture leaves the layer off";
  // With no picture to show, the fill must stay opaque, or the button would vanish.
  EXPECT_GT(m.img->GetColor().a, 0.99f);
}

TEST(WidgetSkinTest, PressFadesAndScalesThenReleaseReverses) {
  WidgetHarness h;
  h.Build(OnePage(R"({"id":"b","type":"button","x":100,"y":100,"w":100,"h":40,
                      "style":{"fill":"#FF0000","clickMs":200,"clickScale":0.8}})"));
  WidgetUI& r = *h.Rec("b");
  const Color idle = r.img->GetColor();
  h.hooks.Down(Vec2(150, 120));
  h.Frames(0.1);
  // Half of the 200 ms fade has passed. The tolerance of 0.1 stands for 20 ms, which leaves room
  // for the frame in which the fade starts.
  EXPECT_NEAR(0.5f, r.pressK, 0.1f);
  EXPECT_LT(r.go->LocalScale().x, 1.f);
  EXPECT_GT(r.go->LocalScale().x, 0.8f);
  h.Frames(0.15);
  // In total 0.25 s have passed, more than the 0.2 s fade, so the value must rest on exactly 1 and
  // the scale on clickScale.
  EXPECT_EQ(1.f, r.pressK);
  EXPECT_FLOAT_EQ(0.8f, r.go->LocalScale().x);
  ExpectColor(ZvColor::Darken(idle, 0.25f), r.img->GetColor());
  h.hooks.Up(Vec2(150, 120));
  h.Frames(0.25);
  EXPECT_EQ(0.f, r.pressK);
  EXPECT_FLOAT_EQ(1.f, r.go->LocalScale().x);
  ExpectColor(idle, r.img->GetColor());
  // Zero means that no animation is left running once the release fade has ended.
  EXPECT_EQ(0u, r.animCo);
}

TEST(WidgetSkinTest, CoolDownLooksDisabledAndReturnsByItself) {
  WidgetHarness h;
  h.Build(WidgetFixtureJson());
  WidgetUI& r = *h.Rec("cool");
  const Color idle = r.img->GetColor();
  h.hooks.Tap(h.Centre("cool"));
  h.Frame();
  EXPECT_TRUE(r.coolNow);
  EXPECT_TRUE(r.locked);
  // Besides the grey look, the whole group must stop taking input while the widget cools down.
  EXPECT_FALSE(ZvSkin::AlphaGroupOf(*r.go.Get(), false)->Interactable());
  ExpectColor(ZvColor::Lerp(idle, Color(0.46f, 0.49f, 0.53f, 1), 0.72f), r.img->GetColor(), 0.02f);
  // Waits out the cool-down without any input: the flags clear by themselves, and the further 0.2
  // s below let the colour fade back.
  h.Frames(1.05);
  EXPECT_FALSE(r.coolNow);
  EXPECT_FALSE(r.locked);
  h.Frames(0.2);
  ExpectColor(idle, r.img->GetColor());
}

TEST(WidgetSkinTest, FloatMovesWithoutDriftAndFadesUseTheGroup) {
  WidgetHarness h;
  h.Build(OnePage(R"({"id":"f","type":"label","x":0,"y":100,"w":100,"h":40,"style":{"fx":"float"}},
                     {"id":"k","type":"label","x":0,"y":200,"w":100,"h":40,"style":{"fx":"blink","opacity":0.5}},
                     {"id":"o","type":"label","x":0,"y":300,"w":100,"h":40,"style":{"opacity":0.5}})"));
  WidgetUI& f = *h.Rec("f");
  // Design y counts down from the top of the 800-high page, world y counts up, so the top edge
  // rests at 700.
  const float restTop = 800 - 100;
  float lo = 1e9, hi = -1e9;
  for (int i = 0; i < 240; ++i) {
    h.Frame();
    const float top = f.go->WorldRect().YMax();
    const FxOut want = ZvFx::EvalWidgetFx("float", h.Now(), 1, 1);
    // The position is compared with rest plus the offset of this very moment. If offsets were
    // added to the last position instead, the error would grow from frame to frame and fail here.
    ASSERT_NEAR(restTop + want.dy, top, 0.01) << "frame " << i;
    lo = std::min(lo, top - restTop);
    hi = std::max(hi, top - restTop);
  }
  EXPECT_NEAR(-5, lo, 0.1);
  EXPECT_NEAR(5, hi, 0.1);
  // Blink replaces the design opacity while it runs.
  auto* g = ZvSkin::AlphaGroupOf(*h.Obj("k"), false);
  ASSERT_TRUE(g);
  // Blink knows two levels, 1 and 0.28. Were the design opacity multiplied in, the group would
  // show 0.5 or 0.14.
  EXPECT_TRUE(g->Alpha() == 1.f || std::fabs(g->Alpha() - 0.28f) < 1e-5) << g->Alpha();
  EXPECT_NEAR(0.5f, ZvSkin::AlphaGroupOf(*h.Obj("o"), false)->Alpha(), 1e-6);
}

TEST(WidgetSkinTest, RunTimeOverrides) {
  WidgetHarness h;
  h.Build(WidgetFixtureJson());
  auto& skin = h.factory->Skin();
  EXPECT_FALSE(h.Obj("hidden")->ActiveSelf());
  // The first number overrides visibility and the second the enabled state: 1 turns on, -1 turns
  // off and 0 leaves that side as it was.
  skin.ApplySetWidget("hidden", 1, 0);
  EXPECT_TRUE(h.Obj("hidden")->ActiveSelf());
  skin.ApplySetWidget("hidden", -1, 0);
  EXPECT_FALSE(h.Obj("hidden")->ActiveSelf());
  skin.ApplySetWidget("btn", 0, -1);
  // Disabling keeps the button on screen, since the visibility argument was 0.
  EXPECT_TRUE(h.Obj("btn")->ActiveSelf());
  EXPECT_TRUE(h.Rec("btn")->disabled);
  EXPECT_TRUE(h.Rec("btn")->locked);
  skin.ApplySetWidget("", 1, 1);  // nothing
  // Overrides are applied whenever the widget is built again, and cleared by a new project.
  skin.ApplySetWidget("hidden", 1, 0);
  h.Build(WidgetFixtureJson());
  EXPECT_FALSE(h.Obj("hidden")->ActiveSelf()) << "a new project clears the overrides";
  skin.ApplySetWidget("hidden", 1, 0);
  // Looked up after the second Build, so the pointer belongs to the project now in use.
  const ZvWidget* w = h.factory->FindWidgetById("hidden");
  // Building a single widget again is not a new project, so the override set just before must
  // survive it.
  h.factory->BuildWidget(*h.root, *w, 1280, 800);
  EXPECT_TRUE(h.Obj("hidden")->ActiveSelf());
}

}  // namespace
