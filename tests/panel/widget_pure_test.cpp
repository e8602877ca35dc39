// Colour texts, text anchors and ambient effects: the pure pieces of widget building.
#include <gtest/gtest.h>

#include <cmath>

#include "panel/kit/ZvAlign.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvFx.h"

namespace {

// The four channels differ, so a fallback that swaps or drops a channel shows up, and no parsed
// colour below looks like it.
const ZvRgba kFb{0.1f, 0.2f, 0.3f, 0.4f};

void ExpectColor(const ZvRgba& want, const ZvRgba& got) {
  EXPECT_NEAR(want.r, got.r, 1e-6);
  EXPECT_NEAR(want.g, got.g, 1e-6);
  EXPECT_NEAR(want.b, got.b, 1e-6);
  EXPECT_NEAR(want.a, got.a, 1e-6);
}

TEST(ZvColorTest, ParsesOrFallsBack) {
  struct Case {
    const char* text;
    ZvRgba want;
  };
  // Spaces around the text are trimmed and the leading # may be missing or doubled. What remains
  // must be six or eight hexadecimal digits; three or seven give the fallback. A fourth pair is
  // the alpha: 80 is 128, so 128/255 or about 0.502.
  const Case cases[] = {
      {"#FF0000", {1, 0, 0, 1}},
      {" ff000080 ", {1, 0, 0, 128.f / 255}},
      {"##00FF00", {0, 1, 0, 1}},
      {"#0a0B0c", {10.f / 255, 11.f / 255, 12.f / 255, 1}},
      {"F00", kFb},
      {"GG0000", kFb},
      {"#FF00000", kFb},
      {"", kFb},
      {"   ", kFb},
      {"#12 456", kFb},
      {"+1+2+3", kFb},  // not hexadecimal pairs even though strtol would take them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectColor(c.want, ZvColor::Parse(c.text, kFb));
  }
}

TEST(ZvColorTest, OpaqueDarkenAndLerp) {
  // Alpha 0 counts as no colour and gives the fallback, while the smallest alpha above it, 1/255,
  // is kept as written.
  ExpectColor(kFb, ZvColor::ParseOpaque("#FF000000", kFb));
  ExpectColor(kFb, ZvColor::ParseOpaque("", kFb));
  ExpectColor({1, 0, 0, 1.f / 255}, ZvColor::ParseOpaque("#FF000001", kFb));
  // Darkening by 0.25 multiplies red, green and blue by 0.75, so 0.5 becomes 0.375. The alpha
  // stays.
  ExpectColor({0.75f, 0.375f, 0, 0.5f}, ZvColor::Darken({1, 0.5f, 0, 0.5f}, 0.25f));
  ExpectColor({0.5f, 0.5f, 0.5f, 0.5f}, ZvColor::Lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 0.5f));
}

TEST(ZvAlignTest, NineAnchorsClampTheCodes) {
  struct Case {
    int align, valign;
    ZvTextAnchor want;
  };
  // Codes run from 0 to 2 in both directions, and others are moved to the nearer end: -1 and 5
  // become 0 and 2, which is left and bottom.
  const Case cases[] = {
      {-1, 5, ZvTextAnchor::LowerLeft}, {1, 1, ZvTextAnchor::MiddleCenter}, {7, 0, ZvTextAnchor::UpperRight},
      {0, -3, ZvTextAnchor::UpperLeft}, {2, 1, ZvTextAnchor::MiddleRight},  {1, 2, ZvTextAnchor::LowerCenter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.align << "," << c.valign);
    EXPECT_EQ(c.want, ZvAlign::ToTextAnchor(c.align, c.valign));
  }
}

TEST(ZvFxTest, NeutralCases) {
  const FxOut neutral;
  EXPECT_EQ(neutral, ZvFx::EvalWidgetFx("", 0.3, 1, 1));
  EXPECT_EQ(neutral, ZvFx::EvalWidgetFx("none", 0.3, 1, 1));
  EXPECT_EQ(neutral, ZvFx::EvalWidgetFx("breath", 0.3, 1, 0));
  EXPECT_EQ(neutral, ZvFx::EvalWidgetFx("breath", 0.3, 1, NAN));
  // Effect names are matched with their case, so "Breath" is an unknown name and has no effect.
  EXPECT_EQ(neutral, ZvFx::EvalWidgetFx("Breath", 0.3, 1, 1));
}

TEST(ZvFxTest, BlinkAlternatesAndAmountCaps) {
  // Period 1.2 s: the first half (wave above 0.5) is bright, the second dark.
  EXPECT_FLOAT_EQ(1.f, ZvFx::EvalWidgetFx("blink", 0.3, 1, 1).alpha);
  // At amount 1 the dark half drops alpha by 0.72. Five times that would end at -2.6, so the next
  // check expects 0.
  EXPECT_NEAR(0.28f, ZvFx::EvalWidgetFx("blink", 0.9, 1, 1).alpha, 1e-6);
  EXPECT_FLOAT_EQ(0.f, ZvFx::EvalWidgetFx("blink", 0.9, 1, 5).alpha);
}

TEST(ZvFxTest, SpeedOutsideOpenRangeCountsAsOne) {
  // Both ends, 0.05 and 20, lie outside the accepted range. Several times are tried because two
  // different speeds can meet by chance at a single moment.
  for (float speed : {0.05f, 20.f, 0.f, -3.f, NAN}) {
    SCOPED_TRACE(speed);
    for (double t : {0.1, 0.7, 1.3}) {
      EXPECT_EQ(ZvFx::EvalWidgetFx("breath", t, 1, 1), ZvFx::EvalWidgetFx("breath", t, speed, 1));
    }
  }
  // Shows that a valid speed does change the wave; without this the loop above would also pass if
  // speed were ignored.
  EXPECT_NE(ZvFx::EvalWidgetFx("breath", 0.3, 1, 1), ZvFx::EvalWidgetFx("breath", 0.3, 2, 1));
}

TEST(ZvFxTest, WavesStayInRange) {
  // Six seconds hold two full turns of the float wave, whose lowest and highest points are checked
  // at 0.75 s and 2.25 s below.
  for (double t = 0; t < 6; t += 0.05) {
    SCOPED_TRACE(t);
    const FxOut b = ZvFx::EvalWidgetFx("breath", t, 1, 1);
    EXPECT_GE(b.alpha, 0.56f - 1e-6);
    EXPECT_LE(b.alpha, 1.f);
    // Amount 3 would push the alpha far down, but glow keeps a floor of 0.1.
    EXPECT_GE(ZvFx::EvalWidgetFx("glow", t, 1, 3).alpha, 0.1f - 1e-6);
    const FxOut p = ZvFx::EvalWidgetFx("pulse", t, 1, 1);
    EXPECT_GE(p.scale, 1.f);
    EXPECT_LE(p.scale, 1.055f + 1e-6);
    const FxOut f = ZvFx::EvalWidgetFx("float", t, 1, 1);
    EXPECT_LE(std::fabs(f.dy), 5.f + 1e-5);
    EXPECT_EQ(1.f, f.alpha);
  }
  EXPECT_NEAR(-5.f, ZvFx::EvalWidgetFx("float", 0.75, 1, 1).dy, 1e-5);
  EXPECT_NEAR(5.f, ZvFx::EvalWidgetFx("float", 2.25, 1, 1).dy, 1e-5);
}

}  // namespace
