// Scroll boxes and kinetic scrolling: the fling step, release rules, axis-locked drags on two screens,
// flings with their start speed, decay and stop at a bound, tab boxes and the position line.
#include <algorithm>
#include <cmath>

#include "panel/PagesFixture.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"

namespace {

using platform::UiObject;
using platform::Vec2;

TEST(ZvFlingAdvanceTest, StepsDecaysAndStops) {
  const float decay = float(std::exp(-3.4 * 0.01));
  struct Case {
    const char* what;
    float off, vel, lo, hi;
    double dt;
    bool goesOn;
    float wantOff, wantVel;
  } cases[] = {
      {"no time", 5, 1000, -100, 100, 0, false, 5, 0},
      {"at rest", 5, 0, -100, 100, 0.01, false, 5, 0},
      {"below the stop speed", 5, 15.9f, -100, 100, 0.01, false, 5, 0},
      {"a step and its decay", 0, 1000, -100, 100, 0.01, true, 10, 1000 * decay},
      {"backwards", 0, -1000, -100, 100, 0.01, true, -10, -1000 * decay},
      {"a bound ends it there", 95, 1000, -100, 100, 0.01, false, 100, 0},
      {"a step under 0.01 ends it", 3, 16, -100, 100, 0.0005, false, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float off = c.off, vel = c.vel;
    EXPECT_EQ(ZvFling::FlingAdvance(off, vel, c.lo, c.hi, c.dt), c.goesOn);
    EXPECT_FLOAT_EQ(off, c.wantOff);
    EXPECT_FLOAT_EQ(vel, c.wantVel);
  }
}

class ZvFlingBookTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;
  // One frame; flinging tab bars move within 0..1000 from offsets kept here.
  void Tick(double dt = kDt) {
    now += dt;
    f.Tick(dt, now,
           [this](const std::string& id, float& v, double d) {
             seenDt = d;
             return ZvFling::FlingAdvance(off[id], v, 0, 1000, d);
           },
           {});
  }
  ZvFling f;
  std::map<std::string, float> off;
  double now = 10, seenDt = 0;
};

TEST_F(ZvFlingBookTest, VelocityIsSmoothedFromEachFramesDragChange) {
  ZvFling::Press(f.tabs, "b", now);
  for (int n = 1; n <= 4; ++n) {
    ZvFling::Dragged(f.tabs, "b", 10.f, now);
    Tick();
    EXPECT_NEAR(f.tabs.vel["b"], 600 * (1 - std::pow(0.55, n)), 1e-3);
  }
  EXPECT_TRUE(f.tabs.fling.empty());
}

TEST_F(ZvFlingBookTest, ReleaseRulesStartClampOrDropTheFling) {
  const float quick = float(600 * (1 - std::pow(0.55, 3)));
  struct Case {
    const char* what;
    float perFrame;  // drag change per frame, three frames
    int restFrames;  // frames without movement before the release
    double restDt;
    bool release;   // an explicit release after the rest
    float wantVel;  // velocity once released (0: no fling)
  } cases[] = {
      {"slow drag: no fling", 2, 0, kDt, true, 0},
      {"quick drag flings at its speed", 10, 0, kDt, true, quick},
      {"very quick drag flings at 6000", 200, 0, kDt, true, 6000},
      {"resting over 0.1 s counts as released", 10, 7, kDt, false, quick},
      {"resting over 0.2 s also drops the speed", 10, 1, 0.25, false, 0},
  };
  auto keepOn = [](const std::string&, float&, double) { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f = ZvFling{};
    ZvFling::Press(f.tabs, "b", now);
    for (int i = 0; i < 3; ++i) {
      ZvFling::Dragged(f.tabs, "b", c.perFrame, now);
      Tick();
    }
    for (int i = 0; i < c.restFrames; ++i) {
      now += c.restDt;
      f.Tick(c.restDt, now, keepOn, {});
    }
    if (c.release) ZvFling::Release(f.tabs, "b");
    f.Tick(0.0, now, keepOn, {});  // no time: nothing happens
    now += kDt;
    f.Tick(kDt, now, keepOn, {});
    EXPECT_EQ(f.tabs.fling.count("b"), c.wantVel != 0 ? 1u : 0u);
    EXPECT_NEAR(f.tabs.vel["b"], c.wantVel, 1e-2);
    EXPECT_FALSE(f.tabs.pending.count("b"));
  }
}

TEST_F(ZvFlingBookTest, APressStopsAFlingAndMarksItAsNoTap) {
  ZvFling::Press(f.tabs, "b", now);
  ZvFling::Dragged(f.tabs, "b", 20.f, now);
  Tick();
  ZvFling::Release(f.tabs, "b");
  Tick();
  ASSERT_EQ(f.tabs.fling.count("b"), 1u);
  Tick(1.0);  // a long frame moves by at most 0.05 s
  EXPECT_DOUBLE_EQ(seenDt, 0.05);
  ASSERT_EQ(f.tabs.fling.count("b"), 1u);
  const double dragAt = f.tabs.draggedAt;
  ZvFling::Press(f.tabs, "b", now);
  EXPECT_TRUE(f.tabs.fling.empty());
  EXPECT_EQ(f.tabs.vel["b"], 0);
  EXPECT_GT(f.tabs.draggedAt, dragAt);
  ZvFling::Press(f.tabs, "b", now + 1);  // a press with nothing flinging is an ordinary press
  EXPECT_DOUBLE_EQ(f.tabs.draggedAt, now);
  Tick();  // released on the next frame with velocity 0
  EXPECT_TRUE(f.tabs.pending.empty());
  EXPECT_TRUE(f.tabs.fling.empty());
}

class ScrollPageTest : public PagesTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void Show(const char* page) {
    Make(GetParam().first, GetParam().second);
    Apply();
    pages->ShowPage(page);
    canvas->SetDragThreshold(0);
  }
  // Moves the finger by (dx, dy) design pixels per frame for n frames.
  void DragFrames(Vec2& at, float dx, float dy, int n) {
    for (int i = 0; i < n; ++i) {
      at = at + Vec2(dx, dy);
      hooks->Move(At(at.x, at.y));
      Frame();
    }
  }
};

TEST_P(ScrollPageTest, ContentFollowsTheFingerOnOneAxis) {
  Show("scroll");
  Vec2 at{250, 300};
  hooks->Down(At(at.x, at.y));
  DragFrames(at, 0.25f, 0.25f, 1);  // under 0.6 design pixels on both axes: no axis yet
  EXPECT_EQ(boxes->BoxOff("list"), Vec2());
  DragFrames(at, 30, -10, 1);  // mostly sideways, but the list only scrolls vertically
  EXPECT_NEAR(boxes->BoxOff("list").y, -10, 0.01);
  EXPECT_EQ(boxes->BoxOff("list").x, 0);
  DragFrames(at, 0, -1, 90);
  EXPECT_NEAR(boxes->BoxOff("list").y, -100, 0.05);
  EXPECT_EQ(DesignRect(W("i0")), (ZvIRect{110, 10, 280, 100}));
  EXPECT_NEAR(boxes->DraggedAt(), clock.FrameTime() - 1.0 / 60, 1e-9);  // the last step, one frame ago
  DragFrames(at, 0, 1, 200);                                            // down past the top: held at the range's end
  EXPECT_EQ(boxes->BoxOff("list").y, 0);
  hooks->Up(At(at.x, at.y));

  at = {700, 175};  // the horizontal list, a new press chooses its own axis
  hooks->Down(At(at.x, at.y));
  DragFrames(at, -1, 0, 50);
  EXPECT_NEAR(boxes->BoxOff("hlist").x, -50, 0.05);
  EXPECT_EQ(DesignRect(W("h0")), (ZvIRect{460, 110, 180, 130}));
  hooks->Up(At(at.x, at.y));
}

TEST_P(ScrollPageTest, AQuickReleaseFlingsDecaysAndStops) {
  Show("scroll");
  Vec2 at{250, 450};
  hooks->Down(At(at.x, at.y));
  DragFrames(at, 0, -20, 10);  // 1200 design pixels per second upward
  const float estimate = fling->boxes.vel["list"].y;
  EXPECT_NEAR(estimate, -1200 * (1 - std::pow(0.55, 10)), 1);
  hooks->Up(At(at.x, at.y));
  Frame();
  ASSERT_EQ(fling->boxes.fling.count("list"), 1u);
  const double decay = std::exp(-3.4 / 60);
  EXPECT_NEAR(fling->boxes.vel["list"].y, estimate * decay, 0.5);  // the start speed, one frame on
  float lastVel = fling->boxes.vel["list"].y, lastOff = boxes->BoxOff("list").y;
  int frames = 0;
  while (fling->boxes.fling.count("list") && frames < 1000) {
    Frame();
    ++frames;
    const float v = fling->boxes.vel["list"].y, off = boxes->BoxOff("list").y;
    if (!fling->boxes.fling.count("list")) break;
    EXPECT_NEAR(v / lastVel, decay, 1e-4);
    EXPECT_NEAR(off - lastOff, lastVel / 60, 0.01);  // each frame moves by the speed it had
    lastVel = v;
    lastOff = off;
  }
  EXPECT_LT(frames, 1000);
  EXPECT_EQ(fling->boxes.vel["list"], Vec2());
  // It ran until the speed fell under 16, inside the range, and the stopping frame moved nothing.
  EXPECT_LT(std::fabs(lastVel), 16);
  EXPECT_GE(std::fabs(lastVel) / decay, 16);
  EXPECT_FLOAT_EQ(boxes->BoxOff("list").y, lastOff);
  EXPECT_GT(lastOff, -790);

  // Flung back down quickly it stops exactly at the top, without bouncing.
  hooks->Down(At(at.x, at.y));
  DragFrames(at, 0, 40, 5);
  hooks->Up(At(at.x, at.y));
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(boxes->BoxOff("list"), Vec2());
  EXPECT_TRUE(fling->boxes.fling.empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, ScrollPageTest,
                         ::testing::Values(std::pair{1280, 800}, std::pair{2560, 1600}, std::pair{1000, 1200}));

TEST_F(PagesTest, APressStopsAFlingAndAPageChangeDropsIt) {
  Apply();
  pages->ShowPage("scroll");
  hooks->Drag(At(250, 450), At(250, 150), 6);  // in one frame: a very quick fling
  Frame();
  ASSERT_EQ(fling->boxes.fling.count("list"), 1u);
  EXPECT_FLOAT_EQ(fling->boxes.vel["list"].y, -6000 * float(std::exp(-3.4 / 60)));
  Frame();
  clock.Advance(1);
  hooks->Down(At(250, 300));
  EXPECT_TRUE(fling->boxes.fling.empty());
  EXPECT_DOUBLE_EQ(boxes->DraggedAt(), clock.FrameTime());  // that press is no tap
  hooks->Up(At(250, 300));

  hooks->Drag(At(250, 450), At(250, 250), 4);
  Frame();
  ASSERT_FALSE(fling->boxes.fling.empty());
  const Vec2 off = boxes->BoxOff("list");
  pages->ShowPage("scroll");
  Frame();
  EXPECT_TRUE(fling->boxes.fling.empty());
  EXPECT_EQ(boxes->BoxOff("list"), off);  // offsets live on
}

TEST_F(PagesTest, AButtonInAListDoesNotClickRightAfterTheListWasDragged) {
  Apply();
  pages->ShowPage("scroll");
  auto clicks = [this] {
    return std::count_if(widgetEvents.begin(), widgetEvents.end(), [](const ZvEvent& e) { return e.event == "click"; });
  };
  hooks->Down(At(250, 170));  // on item 0; a slow drag, so no fling moves it away afterwards
  for (int i = 1; i <= 10; ++i) {
    Frame();
    hooks->Move(At(250, 170 - 2.0f * i));
  }
  ASSERT_LT(boxes->BoxOff("list").y, -5);
  hooks->Up(At(250, 150));  // still over item 0, right after the last drag step
  EXPECT_EQ(clicks(), 0);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(fling->boxes.fling.empty());
  hooks->Tap(At(250, 150));
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(widgetEvents.back().id, "i0");
}

TEST_F(PagesTest, ATabBoxOpensAtTheStartOfEachTabAndMeasuresItsRangeThere) {
  Apply();
  pages->ShowPage("tabs");
  canvas->SetDragThreshold(0);
  hooks->Down(At(800, 400));
  for (int i = 1; i <= 100; ++i) hooks->Move(At(800, 400 - i));
  hooks->Up(At(800, 300));
  EXPECT_NEAR(boxes->BoxOff("tbox").y, -100, 0.05);
  EXPECT_EQ(DesignRect(W("tb1")), (ZvIRect{620, 60, 200, 700}));
  for (int i = 0; i < 60; ++i) Frame();
  clock.Advance(1);

  tabs->OnTabClicked("bar", 1);
  EXPECT_EQ(boxes->BoxOff("tbox"), Vec2());
  EXPECT_EQ(DesignRect(W("tb2")), (ZvIRect{620, 160, 200, 100}));
  const ZvPage* page = state.CurrentPage();
  EXPECT_FALSE(boxes->WinOf(page, page->WidgetOnPage("tbox")).scrollableY);  // tab two fits
  hooks->Drag(At(800, 400), At(800, 300), 5);
  EXPECT_EQ(boxes->BoxOff("tbox"), Vec2());
}

TEST_F(PagesTest, BarsAndBoxesInAPopupAreMeasuredOnThePageUnderIt) {
  Apply();
  popups->OpenPopup("popw");  // over the home page, which owns no tabs and no list content
  EXPECT_FALSE(tabs->SegsOf("bar"));
  EXPECT_TRUE(W("bar")->Find("Text"));
  canvas->SetDragThreshold(0);
  EXPECT_EQ(Hit(400, 350)->Name(), "W_pitem");  // the popup (at 240, 100) shows its list
  hooks->Drag(At(400, 350), At(400, 250), 10);
  EXPECT_EQ(boxes->BoxOff("plist"), Vec2());
  const ZvPage* home = state.CurrentPage();
  EXPECT_FALSE(boxes->WinOf(home, state.project->PageById("popw")->WidgetOnPage("plist")).hasCont);

  pages->ShowPage("tabs");
  popups->OpenPopup("popw");  // the page under owns tabs for a bar of that id
  ASSERT_TRUE(tabs->SegsOf("bar"));
  EXPECT_EQ(tabs->SegsOf("bar")->size(), 4u);
}

TEST_F(PagesTest, PositionLineShowsTheVisibleFractionAndWhereItIs) {
  Apply();
  pages->ShowPage("scroll");
  UiObject* line = W("list")->Find("BoxScrollLine");
  UiObject* hline = W("hlist")->Find("BoxScrollLine");
  ASSERT_TRUE(line && hline);
  const float size = 400.f / 1180;  // viewport over the content bounds 110..1290
  struct Case {
    const char* what;
    UiObject* o;
    Vec2 min, max, offMin, offMax;
  } at0[] = {
      {"vertical, at the top", line, {1, 1 - size}, {1, 1}, {-2, 0}, {0, 0}},
      {"horizontal, at the start", hline, {0, 0}, {400.f / 980, 0}, {0, 0}, {0, 2}},
  };
  for (const Case& c : at0) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.o->GetComponent<platform::UiImage>()->Enabled());
    EXPECT_TRUE(RectNear(platform::Rect(c.o->AnchorMin().x, c.o->AnchorMin().y, c.o->AnchorMax().x, c.o->AnchorMax().y),
                         platform::Rect(c.min.x, c.min.y, c.max.x, c.max.y), 1e-5f));
    EXPECT_EQ(c.o->OffsetMin(), c.offMin);
    EXPECT_EQ(c.o->OffsetMax(), c.offMax);
  }
  canvas->SetDragThreshold(0);
  hooks->Down(At(250, 450));
  for (int i = 1; i <= 80; ++i) hooks->Move(At(250, 450 - 10.0f * i));  // far past the end
  hooks->Up(At(250, -350));
  EXPECT_FLOAT_EQ(boxes->BoxOff("list").y, -790);
  EXPECT_NEAR(line->AnchorMin().y, 0, 1e-5f);
  EXPECT_NEAR(line->AnchorMax().y, size, 1e-5f);
}

}  // namespace
