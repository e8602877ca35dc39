// Tab bars: segment layout and line, switching shows exactly the active tab, taps and their events,
// drags on two screens with the fling, set-tab from the host and choices kept across pages.
#include <cmath>

#include "panel/PagesFixture.h"
#include "panel/kit/ZvColor.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

namespace {

using platform::UiObject;
using platform::Vec2;

std::string OneBarPage(int n, const std::string& barFields) {
  std::string tabs;
  for (int i = 0; i < n; ++i) tabs += std::string(i ? "," : "") + R"({"id":"t)" + std::to_string(i) + R"("})";
  return R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","isHome":true,"tabs":[)" + tabs +
         R"(],"widgets":[{"id":"bar","type":"tabs","x":0,"y":0,"z":1,)" + barFields + R"(,"style":{"text":"Bar"}}]}]})";
}

TEST_F(PagesTest, SegmentsAndScrollLineFollowTheBarLayout) {
  struct Case {
    const char* what;
    int n;
    std::string fields;
    std::vector<std::pair<Vec2, Vec2>> segAnchors;  // first and last segment
    bool line;
    std::pair<Vec2, Vec2> lineAnchors;
  } cases[] = {
      {"four tabs share 400", 4, R"("w":400,"h":60)", {{{0, 0}, {0.25f, 1}}, {{0.75f, 0}, {1, 1}}}, false, {}},
      {"150 each scroll: line 400/600 long",
       4,
       R"("w":400,"h":60,"tabItemW":150)",
       {{{0, 0}, {0.375f, 1}}, {{1.125f, 0}, {1.5f, 1}}},
       true,
       {{0, 0}, {2 / 3.0f, 0}}},
      {"no scrolling: clipped, no line",
       4,
       R"("w":400,"h":60,"tabItemW":150,"tabScroll":false)",
       {{{0, 0}, {0.375f, 1}}, {{1.125f, 0}, {1.5f, 1}}},
       false,
       {}},
      {"vertical: the first at the top",
       2,
       R"("w":140,"h":200,"tabVertical":true)",
       {{{0, 0.5f}, {1, 1}}, {{0, 0}, {1, 0.5f}}},
       false,
       {}},
      {"vertical overflow: line on the right edge",
       4,
       R"("w":140,"h":200,"tabVertical":true,"tabItemW":100)",
       {{{0, 0.5f}, {1, 1}}, {{0, -1}, {1, -0.5f}}},
       true,
       {{1, 0.5f}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Apply(OneBarPage(c.n, c.fields));
    const auto* segs = tabs->SegsOf("bar");
    ASSERT_TRUE(segs);
    ASSERT_EQ(int(segs->size()), c.n);
    UiObject* first = segs->front().rt.Get();
    UiObject* last = segs->back().rt.Get();
    EXPECT_EQ(first->Name(), "TabSeg0");
    EXPECT_EQ(std::pair(first->AnchorMin(), first->AnchorMax()), c.segAnchors[0]);
    EXPECT_TRUE(std::abs(last->AnchorMin().x - c.segAnchors[1].first.x) < 1e-5f &&
                std::abs(last->AnchorMin().y - c.segAnchors[1].first.y) < 1e-5f &&
                std::abs(last->AnchorMax().x - c.segAnchors[1].second.x) < 1e-5f &&
                std::abs(last->AnchorMax().y - c.segAnchors[1].second.y) < 1e-5f);
    UiObject* line = W("bar")->Find("TabScrollLine");
    ASSERT_TRUE(line);
    auto* img = line->GetComponent<platform::UiImage>();
    EXPECT_EQ(img->Enabled(), c.line);
    if (c.line) {
      EXPECT_NEAR(line->AnchorMin().x, c.lineAnchors.first.x, 1e-5f);
      EXPECT_NEAR(line->AnchorMin().y, c.lineAnchors.first.y, 1e-5f);
      EXPECT_NEAR(line->AnchorMax().x, c.lineAnchors.second.x, 1e-5f);
      EXPECT_NEAR(line->AnchorMax().y, c.lineAnchors.second.y, 1e-5f);
    }
  }
  Apply(OneBarPage(0, R"("w":400,"h":60)"));  // a bar owning no tab is a plain widget with its label
  EXPECT_FALSE(tabs->SegsOf("bar"));
  EXPECT_TRUE(W("bar")->Find("Text"));
  EXPECT_FALSE(W("bar")->Find("TabSeg0"));
}

class TabPageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    Apply();
    pages->ShowPage("tabs");
    calls.clear();
  }
  // Ids of the tab page's widgets that are shown.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const char* id : {"p1", "p2", "p3", "p4", "pv2", "always", "tbox", "tb1", "tb2"})
      if (W(id) && W(id)->ActiveSelf()) out.push_back(id);
    return out;
  }
  platform::Color TextColor(int seg) const { return tabs->SegsOf("bar")->at(size_t(seg)).txt->GetColor(); }
};

TEST_F(TabPageTest, SwitchingShowsExactlyTheActiveTabsWidgetsAndRaisesItsEvents) {
  const std::vector<std::string> want[] = {{"p1", "always", "tbox", "tb1"},
                                           {"p2", "always", "tbox", "tb2"},
                                           {"p3", "always", "tbox"},
                                           {"p4", "always", "tbox"}};
  EXPECT_EQ(Shown(), want[0]);
  for (int k : {1, 2, 3, 0, 3}) {
    SCOPED_TRACE(k);
    calls.clear();
    tabs->OnTabClicked("bar", k);
    EXPECT_EQ(Shown(), want[k]);
    EXPECT_EQ(calls, (std::vector<std::string>{"event:bar,click," + std::to_string(k + 1),
                                               "tabacts:tabs,t" + std::to_string(k + 1)}));
    for (int s = 0; s < 4; ++s)
      EXPECT_TRUE(NearColor(TextColor(s), ZvColor::Parse(s == k ? "#38BDF8" : "#94A3B8", {})));
  }
  // The active segment is pulled into view with a margin of 4: the last one ends the bar.
  EXPECT_FLOAT_EQ(tabs->TabOff("bar"), 200);
  calls.clear();
  tabs->OnTabClicked("bar", 9);  // clamped to the last; already active: events all the same
  EXPECT_EQ(calls, (std::vector<std::string>{"event:bar,click,4", "tabacts:tabs,t4"}));
  tabs->OnTabClicked("bar", 1);
  EXPECT_FLOAT_EQ(tabs->TabOff("bar"), 146);  // start 150 - 4
}

TEST_F(TabPageTest, ASegmentTapGoesThroughItsButtonButNotRightAfterADrag) {
  hooks->Tap(At(220, 70));  // the second segment (150..300 of the bar at x 40)
  EXPECT_EQ(calls, (std::vector<std::string>{"event:bar,click,2", "tabacts:tabs,t2"}));
  calls.clear();
  hooks->Drag(At(300, 70), At(200, 70), 5);  // ends over a segment: the release is no tap
  EXPECT_TRUE(calls.empty());
  EXPECT_FLOAT_EQ(tabs->TabOff("bar"), 100);
  clock.Advance(0.3);
  tabs->OnTabClicked("bar", 0);
  EXPECT_EQ(calls.size(), 2u);
}

class TabDragScreens : public PagesTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TabDragScreens, SegmentsFollowTheFingerThenFlingToTheEnd) {
  Make(GetParam().first, GetParam().second);
  Apply();
  pages->ShowPage("tabs");
  // 10 design pixels to the left per frame: 600 per second. The first step may go to the drag
  // threshold, so the offset is measured from after it.
  hooks->Down(At(400, 70));
  Frame();
  hooks->Move(At(390, 70));
  Frame();
  const float start = tabs->TabOff("bar");
  for (int i = 1; i <= 10; ++i) {
    hooks->Move(At(390 - 10.0f * i, 70));
    Frame();
  }
  EXPECT_NEAR(tabs->TabOff("bar"), start + 100, 0.05);
  EXPECT_NEAR(fling->tabs.vel["bar"], 600, 2);  // the smoothed estimate has settled on the finger's speed
  hooks->Up(At(290, 70));
  Frame();
  EXPECT_EQ(fling->tabs.fling.count("bar"), 1u);
  // The fling goes on from the release, decays, and stops at the end of the range.
  float last = tabs->TabOff("bar");
  int frames = 0;
  while (fling->tabs.fling.count("bar") && frames < 600) {
    Frame();
    EXPECT_GE(tabs->TabOff("bar"), last);
    last = tabs->TabOff("bar");
    ++frames;
  }
  EXPECT_LT(frames, 600);
  EXPECT_FLOAT_EQ(tabs->TabOff("bar"), 200);
  EXPECT_EQ(fling->tabs.vel["bar"], 0);
  // The scroll line has reached the last third.
  UiObject* line = W("bar")->Find("TabScrollLine");
  EXPECT_NEAR(line->AnchorMin().x, 1 / 3.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Screens, TabDragScreens,
                         ::testing::Values(std::pair{1280, 800}, std::pair{2560, 1600}, std::pair{1000, 1200}));

TEST_F(TabPageTest, AVerticalBarFollowsAnUpwardFinger) {
  Apply(OneBarPage(4, R"("w":140,"h":200,"tabVertical":true,"tabItemW":100)"));
  hooks->Down(At(70, 150));
  hooks->Move(At(70, 130));  // 20 up
  hooks->Move(At(70, 100));  // 30 more
  EXPECT_NEAR(tabs->TabOff("bar"), 50, 0.05);
  hooks->Move(At(70, 120));  // 20 back down
  EXPECT_NEAR(tabs->TabOff("bar"), 30, 0.05);
  hooks->Up(At(70, 120));
}

TEST_F(TabPageTest, SetTabReportsEachOutcomeAndAppliesOnTheBarsPage) {
  pages->ShowPage("home");
  struct Case {
    const char* bar;
    const char* tab;
    const char* line;
  } cases[] = {
      {"", "t1", "切标签：参数为空（栏= 标签=t1）"},       {"bar", "", "切标签：参数为空（栏=bar 标签=）"},
      {"nobar", "t1", "切标签：全工程没找到标签栏 nobar"}, {"bar", "v1", "切标签：标签 v1 不在栏 bar 里（可能已被删）"},
      {"bar", "t3", "切标签：bar → 第 3 页（共 4）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    diag.clear();
    tabs->ApplySetWidgetTab(c.bar, c.tab);
    EXPECT_EQ(diag, (std::vector<std::string>{c.line}));
  }
  EXPECT_EQ(tabs->CurTab("bar"), 2);
  pages->ShowPage("tabs");  // the choice shows when the page is built, pulled into view
  EXPECT_EQ(Shown(), (std::vector<std::string>{"p3", "always", "tbox"}));
  EXPECT_FLOAT_EQ(tabs->TabOff("bar"), 54);  // end 450 + 4 - 400
  calls.clear();
  tabs->ApplySetWidgetTab("bar", "t2");  // on the current page: at once, without events
  EXPECT_EQ(Shown(), (std::vector<std::string>{"p2", "always", "tbox", "tb2"}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(TabPageTest, ChoicesAndOffsetsLiveAcrossPagesAndProjects) {
  tabs->OnTabClicked("bar", 1);
  // A slow drag (120 design pixels per second) scrolls without a fling.
  hooks->Down(At(300, 70));
  for (int i = 1; i <= 50; ++i) {
    hooks->Move(At(300 - 2.0f * i, 70));
    Frame();
  }
  hooks->Up(At(200, 70));
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_TRUE(fling->tabs.fling.empty());
  const float off = tabs->TabOff("bar");
  EXPECT_GT(off, 80);
  EXPECT_LT(off, 146);  // so the active segment stays in view as it is
  pages->ShowPage("home");
  pages->ShowPage("tabs");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"p2", "always", "tbox", "tb2"}));
  EXPECT_FLOAT_EQ(tabs->TabOff("bar"), off);
  Apply();
  pages->ShowPage("tabs");
  EXPECT_EQ(tabs->CurTab("bar"), 1);
  EXPECT_FLOAT_EQ(tabs->TabOff("bar"), off);
}

}  // namespace
