// Text layout: nine anchors, wrapping and overflow, truncation, line spacing, preferred size.
#include "platform/ui/UiText.h"
#include "support/UiTestSupport.h"

using namespace platform;

class TextTest : public UiTest {
 protected:
  UiText* MakeText(Vec2 size, const char* text, float px = 20) {
    UiObject* o = Root()->AddChild("text");
    o->SetSizeDelta(size);
    auto* t = o->AddComponent<UiText>();
    t->SetFamily("DejaVu Sans");
    t->SetPixelSize(px);
    t->SetText(text);
    return t;
  }
};

TEST_F(TextTest, NineAnchorsPlaceTheInkInsideTheRectangle) {
  const TextAnchor anchors[] = {TextAnchor::UpperLeft,  TextAnchor::UpperCenter,  TextAnchor::UpperRight,
                                TextAnchor::MiddleLeft, TextAnchor::MiddleCenter, TextAnchor::MiddleRight,
                                TextAnchor::LowerLeft,  TextAnchor::LowerCenter,  TextAnchor::LowerRight};
  UiText* t = MakeText({300, 200}, "Hxh");
  const Rect r = t->Object()->LocalRect();
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    t->SetAlignment(anchors[i]);
    Rect ink = t->InkBounds();
    ASSERT_GT(ink.width, 0);
    float fx = (i % 3) * 0.5f, fy = 1 - (i / 3) * 0.5f;  // 1 = top
    // The ink's free space splits as the anchor says, within a few pixels of side bearing
    // and the font's ascent/descent padding.
    float leftFree = ink.x - r.x, rightFree = r.XMax() - ink.XMax();
    float bottomFree = ink.y - r.y, topFree = r.YMax() - ink.YMax();
    EXPECT_NEAR(leftFree / (leftFree + rightFree), fx, 0.03f);
    EXPECT_NEAR(bottomFree / (bottomFree + topFree), fy, 0.06f);
    EXPECT_GE(leftFree, 0);
    EXPECT_GE(topFree, 0);
  }
}

TEST_F(TextTest, WrapOverflowAndTruncationDecideTheDrawnLines) {
  struct Case {
    const char* name;
    const char* text;
    Vec2 size;
    HorizontalOverflow h;
    VerticalOverflow v;
    int lines;
    bool inkWiderThanRect;
  };
  const char* kLong = "several words that cannot fit on one short line";
  const Case cases[] = {
      {"wrapped into lines", kLong, {120, 400}, HorizontalOverflow::Wrap, VerticalOverflow::Overflow, 6, false},
      {"one long line", kLong, {120, 400}, HorizontalOverflow::Overflow, VerticalOverflow::Overflow, 1, true},
      {"explicit breaks", "a\nb\nc\nd", {120, 400}, HorizontalOverflow::Wrap, VerticalOverflow::Overflow, 4, false},
      {"truncated to whole lines",
       "a\nb\nc\nd",
       {120, 55},
       HorizontalOverflow::Wrap,
       VerticalOverflow::Truncate,
       2,
       false},
      {"too short for one line", "a", {120, 10}, HorizontalOverflow::Wrap, VerticalOverflow::Truncate, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiText* t = MakeText(c.size, c.text);
    t->SetHorizontalOverflow(c.h);
    t->SetVerticalOverflow(c.v);
    EXPECT_NEAR(t->VisibleLineCount(), c.lines, c.lines >= 6 ? 2 : 0);
    if (c.lines > 0) {
      EXPECT_EQ(t->InkBounds().width > c.size.x, c.inkWiderThanRect);
    }
    t->Object()->Destroy();
    Frame();
  }
}

TEST_F(TextTest, PreferredSizeGrowsWithTextAndLineSpacing) {
  UiText* t = MakeText({1000, 100}, "abc");
  Vec2 small = t->PreferredSize();
  t->SetText("abcdef");
  Vec2 wide = t->PreferredSize();
  EXPECT_GT(wide.x, small.x * 1.6f);
  EXPECT_EQ(wide.y, small.y);
  t->SetText("a\nb\nc");
  float single = t->PreferredSize().y;
  t->SetLineSpacing(2);
  float doubled = t->PreferredSize().y;
  // Two extra gaps of one more line height each.
  FontMetrics m = Fonts::Metrics("DejaVu Sans", 20, FontStyle::Normal);
  EXPECT_NEAR(doubled - single, 2 * m.lineHeight, 1.5f);
  // Preferred width does not depend on the rectangle.
  t->Object()->SetSizeDelta({10, 10});
  t->SetLineSpacing(1);
  t->SetText("abcdef");
  EXPECT_EQ(t->PreferredSize().x, wide.x);
}

TEST_F(TextTest, PaintsTheTextColourWhereTheInkIs) {
  UiText* t = MakeText({300, 100}, "HHHH", 60);
  t->SetAlignment(TextAnchor::MiddleCenter);
  t->SetColor(Color(0, 1, 0));
  t->SetStyle(FontStyle::Bold);
  Rect ink = t->InkBounds();
  UiXform w = t->Object()->WorldXform();
  Rect world = w.Apply(ink);
  // The left stem of the first H, halfway up.
  Vec2 probe(world.x + 3, kH - world.Center().y);
  EXPECT_TRUE(NearColor(hooks->PixelAt(probe), Color(0, 1, 0), 40));
  EXPECT_TRUE(NearColor(hooks->PixelAt({world.x - 3, probe.y}), Color(0, 0, 0), 10));
  EXPECT_TRUE(NearColor(hooks->PixelAt({world.Center().x, kH - world.YMax() - 3}), Color(0, 0, 0), 10));
  // Capitals: ink is the cap height, well under the font's line height.
  EXPECT_LT(ink.height, Fonts::Metrics("DejaVu Sans", 60, FontStyle::Bold).lineHeight * 0.8f);
}

// Texts of the same words and font share one layout; each still follows its own changes, and a
// text built again after its object is gone measures as before.
TEST_F(TextTest, TextsOfTheSameWordsShareALayoutAndKeepTheirOwnChanges) {
  UiText* a = MakeText({300, 60}, "Shared words");
  UiText* b = MakeText({300, 60}, "Shared words");
  const Rect inkA = a->InkBounds();
  ASSERT_GT(inkA.width, 0);
  EXPECT_TRUE(RectNear(b->InkBounds(), inkA));
  b->SetText("Shared words and more");
  EXPECT_GT(b->InkBounds().width, inkA.width + 10);
  EXPECT_TRUE(RectNear(a->InkBounds(), inkA));
  b->SetPixelSize(40);
  b->SetText("Shared words");
  EXPECT_GT(b->InkBounds().width, inkA.width * 1.5f);
  a->Object()->Destroy();
  canvas->FreeDestroyed();
  EXPECT_TRUE(RectNear(MakeText({300, 60}, "Shared words")->InkBounds(), inkA));
}
