// Corner radii, border widths, image tints and the button look for every combination of flags.
#include <gtest/gtest.h>

#include <cmath>

#include "panel/kit/ZvLook.h"

namespace {

// Checking channel by channel makes a failure name the channel that is off. The tolerance of 1e-5
// absorbs float rounding in the blended and multiplied colours below.
void ExpectColor(const ZvRgba& want, const ZvRgba& got) {
  EXPECT_NEAR(want.r, got.r, 1e-5);
  EXPECT_NEAR(want.g, got.g, 1e-5);
  EXPECT_NEAR(want.b, got.b, 1e-5);
  EXPECT_NEAR(want.a, got.a, 1e-5);
}

// A radius is limited to half the shorter side, so 30 on a 100x40 button becomes 20 and sets the
// flag. 20.005 also becomes 20, but so small an excess is not reported as clamped. A toggle
// ignores its own radius and takes half its height: 50 gives 25 with no flag. A negative or NaN
// radius gives 0 without the flag, while a negative or NaN size gives 0 with it.
TEST(ZvLookTest, SkinRadius) {
  struct Case {
    const char* type;
    float radius, w, h, want;
    bool clamped;
  };
  const Case cases[] = {
      {"button", 30, 100, 40, 20, true},  {"button", 8, 100, 40, 8, false},  {"button", 20.005f, 100, 40, 20, false},
      {"button", -4, 100, 40, 0, false},  {"toggle", 8, 120, 50, 25, false}, {"toggle", 8, 120, -50, 0, true},
      {"button", NAN, 100, 40, 0, false}, {"button", 8, NAN, 40, 0, true},   {"button", 8, -10, 40, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " r=" << c.radius << " " << c.w << "x" << c.h);
    // The flag starts false for each case, so a value left by the case before cannot satisfy the
    // check.
    bool clamped = false;
    EXPECT_FLOAT_EQ(c.want, ZvLook::SkinRadius(ZvWidgetTypeOf(c.type), c.radius, c.w, c.h, &clamped));
    EXPECT_EQ(c.clamped, clamped);
  }
}

// The width may reach half the shorter side less 1: 50 on 100x40 is cut to 40/2 - 1 = 19, and 5 on
// 10x3 to 3/2 - 1 = 0.5. On 1x1 that limit is negative and the result is 0. A dropdown asked for 0
// still gets 1, unlike a button.
TEST(ZvLookTest, BorderWidth) {
  struct Case {
    const char* type;
    float bw, w, h, want;
  };
  const Case cases[] = {
      {"button", 2, 100, 40, 2}, {"button", 50, 100, 40, 19}, {"button", 5, 10, 3, 0.5f},  {"dropdown", 0, 100, 40, 1},
      {"button", 0, 100, 40, 0}, {"button", -3, 100, 40, 0},  {"button", NAN, 100, 40, 0}, {"button", 2, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " bw=" << c.bw << " " << c.w << "x" << c.h);
    EXPECT_FLOAT_EQ(c.want, ZvLook::BorderWidth(ZvWidgetTypeOf(c.type), c.bw, c.w, c.h));
  }
}

TEST(ZvLookTest, ImageTint) {
  // Default fill in another letter case: only the state colour applies.
  ExpectColor({1, 1, 1, 0.5f}, ZvLook::ImageTintOf(ZvWidgetTypeOf("button"), "#232c38", 0.5f, ZvColor::White));
  // The image type has a default fill of its own, so this text does not tint the picture. The tint
  // 7 is held at 1 and becomes the alpha; the alpha 0.1 of the state colour is not used.
  ExpectColor({0.5f, 0.5f, 0.5f, 1},
              ZvLook::ImageTintOf(ZvWidgetTypeOf("image"), "#1F2A37", 7, {0.5f, 0.5f, 0.5f, 0.1f}));
  // An own fill multiplies; an unparsable one counts as white.
  ExpectColor({1, 0, 0, 1}, ZvLook::ImageTintOf(ZvWidgetTypeOf("button"), "#FF0000", 1, ZvColor::White));
  // The negative tint is held at 0, which leaves the picture fully transparent while its colour
  // stays the state colour.
  ExpectColor({0.5f, 0.5f, 0.5f, 0}, ZvLook::ImageTintOf(ZvWidgetTypeOf("button"), "xyz", -1, {0.5f, 0.5f, 0.5f, 1}));
  // "wifi" has the empty text as its default fill.
  ExpectColor({1, 1, 1, 1}, ZvLook::ImageTintOf(ZvWidgetTypeOf("wifi"), "", 1, ZvColor::White));
}

TEST(ZvLookTest, ButtonLook) {
  const ZvRgba fill{1, 0, 0, 1};
  const ZvRgba grey{0.46f, 0.49f, 0.53f, 1};
  // Lerp moves 0.72 of the way from the fill to grey; red goes from 1 to 1 - 0.54 * 0.72 = 0.6112.
  const ZvRgba disabledBase = ZvColor::Lerp(fill, grey, 0.72f);
  const ZvRgba def = ZvColor::Parse("#232C38", {});
  struct Case {
    const char* name;
    // Fields left out of a case keep the defaults of the struct. Designated initializers must
    // follow the declaration order, so coolNow, latching and press come before type and fill in
    // the cases below.
    ZvButtonLookIn in;
    bool on, shown, active;
    ZvRgba bg, img;
  };
  // Half a press darkens the background by half of 0.25, giving 0.875, and the picture by half of
  // 0.28, giving 0.86. With fillActive the full press takes that colour undarkened. For a picture,
  // the state colour is multiplied by the fill: disabled grey over red leaves {0.46, 0, 0}. A
  // latching button follows its latch and not the finger, so a press alone leaves it off.
  const Case cases[] = {
      {"idle", {.type = ZvWidgetType::Button, .fill = "#FF0000"}, false, false, false, fill, {1, 0, 0, 1}},
      {"image hides fill",
       {.type = ZvWidgetType::Button, .fill = "#232C38", .image = "h1", .imageTint = 0.5f},
       false,
       true,
       false,
       ZvColor::WithAlpha(def, 0),
       {1, 1, 1, 0.5f}},
      {"disabled",
       {.coolNow = true, .type = ZvWidgetType::Button, .fill = "#FF0000"},
       false,
       false,
       false,
       disabledBase,
       {0.46f, 0, 0, 1}},
      {"pressed half",
       {.press = true, .pressK = 0.5f, .type = ZvWidgetType::Button, .fill = "#FF0000"},
       true,
       false,
       false,
       {0.875f, 0, 0, 1},
       {0.86f, 0, 0, 1}},
      {"pressed with fillActive",
       {.press = true, .pressK = 1, .type = ZvWidgetType::Button, .fill = "#232C38", .fillActive = "#00FF00"},
       true,
       false,
       false,
       {0, 1, 0, 1},
       {0, 1, 0, 1}},
      {"latched active image",
       {.latching = true, .latch = true, .type = ZvWidgetType::LockButton, .fill = "#232C38", .imageActive = "h2"},
       true,
       true,
       true,
       ZvColor::WithAlpha(def, 0),
       {1, 1, 1, 1}},
      {"picture that does not load leaves the fill",
       {.type = ZvWidgetType::Button, .fill = "#FF0000", .image = "gone", .imageLoads = false},
       false,
       false,
       false,
       fill,
       {1, 0, 0, 1}},
      {"pressed lockbutton not latched ignores active image",
       {.latching = true, .press = true, .type = ZvWidgetType::LockButton, .fill = "#232C38", .imageActive = "h2"},
       false,
       false,
       false,
       def,
       {1, 1, 1, 1}},
      {"NaN pressK counts as 0",
       {.pressK = NAN, .type = ZvWidgetType::Button, .fill = "#FF0000"},
       false,
       false,
       false,
       fill,
       {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ZvButtonLookOut out = ZvLook::ButtonLook(c.in);
    EXPECT_EQ(c.on, out.on);
    EXPECT_EQ(c.shown, out.imageShown);
    // activeImage tells which picture is meant and imageShown whether one is drawn, so the two are
    // checked apart.
    EXPECT_EQ(c.active, out.activeImage);
    ExpectColor(c.bg, out.background);
    ExpectColor(c.img, out.imageColor);
  }
}

TEST(ZvLookTest, PressFadeSteps) {
  // clickMs 200 at 60 frames a second: 12 frames to full, landing exactly on the target.
  float k = 0;
  int frames = 0;
  // The comparison with 1 is exact on purpose, as the last step has to land on the target. The
  // limit of 100 ends the loop if it never does.
  while (k != 1.f && frames < 100) {
    k = ZvLook::StepPressK(k, 1, 1.0 / 60, 200);
    ++frames;
  }
  EXPECT_EQ(12, frames);
  // The fade down runs at the same rate as the fade up: 0.05 s of 100 ms is half the way.
  EXPECT_NEAR(0.5f, ZvLook::StepPressK(1, 0, 0.05, 100), 1e-6);
  EXPECT_NEAR(0.5f, ZvLook::StepPressK(0, 1, 0.05, 0), 1e-6);  // 0.1 s when clickMs <= 0
  // A NaN time step leaves the value untouched, hence the exact comparison.
  EXPECT_EQ(0.3f, ZvLook::StepPressK(0.3f, 1, NAN, 100));
}

TEST(ZvLookTest, EaseOut) {
  EXPECT_FLOAT_EQ(1.f, ZvLook::EaseOut(1, 0.92f, 0));
  EXPECT_FLOAT_EQ(0.92f, ZvLook::EaseOut(1, 0.92f, 1));
  // Half the time covers three quarters of the way, as 1 - (1 - 0.5)^2 = 0.75, so the scale is 1 -
  // 0.08 * 0.75 = 0.94.
  EXPECT_FLOAT_EQ(1 - 0.08f * 0.75f, ZvLook::EaseOut(1, 0.92f, 0.5));
  // Progress beyond 1 stays at the end value and does not overshoot.
  EXPECT_FLOAT_EQ(0.92f, ZvLook::EaseOut(1, 0.92f, 3));
}

}  // namespace
