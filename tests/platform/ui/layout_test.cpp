// Rect transform arithmetic: anchors, pivots, offsets, scale, nesting and reparenting.
#include <optional>

#include "support/UiTestSupport.h"

using namespace platform;

namespace {
// One row of the table. The wanted rectangle is x, y, width, height in world space, with y rising
// from the bottom of the canvas.
struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Vec2 scale{1, 1};
  std::optional<std::pair<Vec2, Vec2>> offsets;  // applied after the rest
  Rect want;
};
}  // namespace

class LayoutTest : public UiTest {
 protected:
  // A parent inset into the canvas: world rectangle (10, 20, 360, 240).
  UiObject* Panel() {
    // The anchors span the 400x300 canvas, so the offsets act as insets: the width is 400 - 10 -
    // 30 = 360 and the height 300 - 20 - 40 = 240.
    UiObject* p = Root()->AddChild("P");
    p->SetAnchors({0, 0}, {1, 1});
    p->SetOffsetMin({10, 20});
    p->SetOffsetMax({-30, -40});
    return p;
  }
};

// The panel's centre is (190, 140), from which the centred cases follow: a 100x50 box starts at
// (190 - 50, 140 - 25). With stretched anchors the size delta is added to the panel's size, 360 -
// 20 = 340. Scale grows the box away from its pivot, so a right-hand pivot at x = 190 with a
// scaled width of 200 puts the left edge at -10.
TEST_F(LayoutTest, ChildRectanglesFollowAnchorsPivotOffsetsAndScale) {
  const LayoutCase cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1}, {}, {140, 115, 100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 6}, {20, 30}, {1, 1}, {}, {15, 26, 20, 30}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -6}, {20, 30}, {1, 1}, {}, {345, 224, 20, 30}},
      {"stretched with size delta", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {1, 1}, {}, {20, 25, 340, 230}},
      {"horizontal stretch by offsets",
       {0, .5f},
       {1, .5f},
       {.5f, .5f},
       {0, 0},
       {0, 0},
       {1, 1},
       std::make_pair(Vec2(4, -10), Vec2(-6, 10)),
       {14, 130, 350, 20}},
      {"scaled about bottom-left pivot",
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {0, 0},
       {100, 50},
       {2, .5f},
       {},
       {190, 140, 200, 25}},
      {"scaled about bottom-right pivot",
       {.5f, .5f},
       {.5f, .5f},
       {1, 0},
       {0, 0},
       {100, 50},
       {2, 2},
       {},
       {-10, 140, 200, 100}},
  };
  // Each case adds another panel and leaves the old ones in place. That is harmless, as a
  // rectangle depends on its parents and not on its siblings.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiObject* o = Panel()->AddChild("C");
    o->SetAnchors(c.anchorMin, c.anchorMax);
    o->SetPivot(c.pivot);
    o->SetAnchoredPosition(c.position);
    o->SetSizeDelta(c.size);
    o->SetLocalScale(c.scale);
    // Offsets come last because setting them rewrites the position and size given above. Both are
    // read back after both are set, so that setting the second is seen to leave the first alone.
    if (c.offsets) {
      o->SetOffsetMin(c.offsets->first);
      o->SetOffsetMax(c.offsets->second);
      EXPECT_EQ(o->OffsetMin(), c.offsets->first);
      EXPECT_EQ(o->OffsetMax(), c.offsets->second);
    }
    EXPECT_TRUE(RectNear(o->WorldRect(), c.want));
    // A stretched grandchild covers its parent exactly, scale included.
    UiObject* g = o->AddChild("G");
    g->Stretch();
    EXPECT_TRUE(RectNear(g->WorldRect(), c.want));
  }
}

TEST_F(LayoutTest, OffsetsAndSizeDeltaDescribeTheSameRectangle) {
  UiObject* o = Panel()->AddChild("C");
  o->SetAnchors({0.25f, 0}, {0.75f, 1});
  o->SetPivot({0.2f, 0.7f});
  o->SetOffsetMin({3, 4});
  o->SetOffsetMax({-5, -6});
  // Anchor box: x 10+90..10+270, y 20..260; offsets move the edges.
  EXPECT_TRUE(RectNear(o->WorldRect(), Rect::MinMax(103, 24, 275, 254)));
  // The size delta is the maximum offset less the minimum: -5 - 3 = -8 and -6 - 4 = -10.
  EXPECT_EQ(o->SizeDelta(), Vec2(-8, -10));
  // This takes the final width, not a delta: the anchor box is 180 wide, yet the result is 100.
  o->SetSizeWithCurrentAnchors(Axis::Horizontal, 100);
  EXPECT_EQ(o->LocalRect().width, 100);
}

TEST_F(LayoutTest, ReparentKeepingWorldPlaceMovesNothingOnScreen) {
  UiObject* a = Panel()->AddChild("A");
  a->SetSizeDelta({40, 40});
  a->SetAnchoredPosition({-50, 30});
  UiObject* b = Root()->AddChild("B");
  b->SetAnchors({0, 0}, {0, 0});
  b->SetPivot({0, 0});
  b->SetAnchoredPosition({200, 10});
  b->SetLocalScale({2, 2});
  // Taken before the move. The new parent has another origin and a scale of 2, so without
  // compensation the 40x40 box would shift and show as 80x80.
  Rect before = a->WorldRect();
  ASSERT_TRUE(a->SetParent(b, KeepWorld::Yes));
  EXPECT_EQ(a->Parent(), b);
  EXPECT_TRUE(RectNear(a->WorldRect(), before));
  // Cycles are refused.
  EXPECT_FALSE(b->SetParent(a));
  // A refused call must leave the tree as it was.
  EXPECT_EQ(b->Parent(), Root());
}

TEST_F(LayoutTest, SiblingOrderFindAndCanvasScale) {
  UiObject* p = Root()->AddChild("P");
  UiObject* a = p->AddChild("a");
  UiObject* b = p->AddChild("b");
  UiObject* c = p->AddChild("c");
  b->AddChild("deep")->AddChild("x");
  // The order goes from a, b, c to b, c, a here, then to c, b, a once c is moved to the front.
  a->SetAsLastSibling();
  EXPECT_EQ(p->Child(0), b);
  EXPECT_EQ(p->Child(2), a);
  c->SetAsFirstSibling();
  EXPECT_EQ(c->SiblingIndex(), 0);
  // A path starts at a child of the object asked, not at the object itself, so the same x has a
  // shorter path from b. FindDeep takes a bare name at any depth instead.
  EXPECT_EQ(Root()->Find("P/b/deep/x"), b->Find("deep/x"));
  EXPECT_NE(Root()->FindDeep("x"), nullptr);
  EXPECT_EQ(Root()->Find("P/nope"), nullptr);

  // With a scale factor of 2, the canvas is half the screen in units.
  canvas->SetScaleFactor(2);
  EXPECT_TRUE(RectNear(Root()->WorldRect(), Rect(0, 0, kW / 2.0f, kH / 2.0f)));
  Vec2 local;
  UiObject* o = Root()->AddChild("o");  // centred 100x100
  // Local coordinates are in canvas units from the centre pivot, so a screen offset of (20, -10)
  // is halved to (10, -5).
  ASSERT_TRUE(canvas->ScreenToLocal(o, {kW / 2.0f + 20, kH / 2.0f - 10}, &local));
  EXPECT_EQ(local, Vec2(10, -5));
}
