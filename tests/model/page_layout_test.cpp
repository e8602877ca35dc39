// Page layout queries: tabs, ancestry, visibility, tab-bar segments, content windows and overlays.
#include <gtest/gtest.h>

#include "ModelText.h"

namespace {

// Reads one page through the full project reader, so defaults and migrations apply as they do to a
// real document. The check is non-fatal because gtest's ASSERT macros need a void function; a
// failed read therefore returns an empty page. The page is returned by value, independent of the
// project it came from.
ZvPage Page(const std::string& json) {
  const ReadResult r = ReadProjectText("{\"pages\":[" + json + "]}");
  EXPECT_NE(r.project, nullptr) << r.err;
  return r.project ? r.project->pages[0] : ZvPage{};
}

// A tab bar with only the two fields the segment layout cases vary.
ZvWidget Bar(float itemW, bool scroll) {
  ZvWidget w;
  w.SetType("tabs");
  w.tabItemW = itemW;
  w.tabScroll = scroll;
  return w;
}

// Tabs without "own" belong to the first tabs bar of the page, here bar1. The id "a" occurs twice,
// at index 0 for bar1 and at index 4 for bar2, to separate lookups by id from lookups by entry.
TEST(TabQueries, OwnershipAndActiveTab) {
  const ZvPage p = Page(R"({"widgets":[{"id":"bar1","type":"tabs"},{"id":"bar2","type":"tabs"}],
    "tabs":[{"id":"a"},{"id":"b","own":"bar2"},{"id":"c"},{"id":"d","own":"bar2"},{"id":"a","own":"bar2"}]})");
  EXPECT_EQ(p.FirstTabsBarId(), "bar1");
  EXPECT_EQ(p.TabIndexOf("c"), 2);
  EXPECT_EQ(p.TabIndexOf("a"), 0);
  EXPECT_EQ(p.TabIndexOf(""), -1);
  EXPECT_EQ(p.TabOwnerOf("a"), "bar1");
  EXPECT_EQ(p.TabOwnerOf("b"), "bar2");
  EXPECT_EQ(p.TabOwnerOf("zz"), "");
  EXPECT_EQ(p.TabListOf("bar1"), (std::vector<int>{0, 2}));
  // Lists go by the owner of each entry, so index 4 is in bar2's list although a lookup of its id
  // "a" answers bar1.
  EXPECT_EQ(p.TabListOf("bar2"), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(p.TabListOf("").empty());

  const ZvTabChoice act = {{"bar1", "c"}, {"bar2", "a"}};
  EXPECT_EQ(p.ActiveTabId(&act, "bar1"), "c");
  EXPECT_EQ(p.ActiveTabId(&act, "bar2"), "b");  // "a" belongs to bar1 (first match): fall back
  // With no choices recorded, a bar shows the first tab it owns.
  EXPECT_EQ(p.ActiveTabId(nullptr, "bar1"), "a");
  EXPECT_EQ(p.ActiveTabId(&act, ""), "");
  EXPECT_EQ(p.ActiveTabId(&act, "nobar"), "");

  // The page has a widget but no tabs bar, so a tab without "own" has no owner and is in nobody's
  // list.
  const ZvPage noBar = Page(R"({"widgets":[{"id":"x"}],"tabs":[{"id":"a"}]})");
  EXPECT_EQ(noBar.TabOwnerOf("a"), "");
  EXPECT_TRUE(noBar.TabListOf("x").empty());
}

TEST(TabQueries, TabOfWidgetWalksAtMostEightAncestors) {
  // w0 <- w1 <- ... <- w9; only w9 has a tab: w1 (8 ancestors up) finds it, w0 (9) does not.
  std::string widgets;
  for (int i = 0; i < 10; ++i) {
    widgets += "{\"id\":\"w" + std::to_string(i) + "\"";
    if (i < 9)
      widgets += ",\"parent\":\"w" + std::to_string(i + 1) + "\"";
    else
      widgets += ",\"tab\":\"t\"";
    widgets += "},";
  }
  // The loop leaves a trailing comma, which this last widget completes. Its parent does not exist,
  // so the upward walk must end there without a tab.
  widgets += R"({"id":"orphan","parent":"missing"})";
  const ZvPage p = Page("{\"widgets\":[" + widgets + "],\"tabs\":[{\"id\":\"t\"}]}");
  EXPECT_EQ(p.TabIdOfWidget(p.WidgetOnPage("w9")), "t");
  EXPECT_EQ(p.TabIdOfWidget(p.WidgetOnPage("w1")), "t");
  EXPECT_EQ(p.TabIdOfWidget(p.WidgetOnPage("w0")), "");
  EXPECT_EQ(p.TabIdOfWidget(p.WidgetOnPage("orphan")), "");
  EXPECT_EQ(p.TabIdOfWidget(nullptr), "");
  // w9 is nine steps above w0 and is still found: this walk is not held to the eight steps that
  // limit the tab lookup.
  EXPECT_TRUE(p.IsUnder(p.WidgetOnPage("w0"), "w9"));
  EXPECT_FALSE(p.IsUnder(p.WidgetOnPage("w9"), "w0"));
  EXPECT_FALSE(p.IsUnder(p.WidgetOnPage("w0"), ""));
  EXPECT_FALSE(p.IsUnder(nullptr, "w9"));
}

// a and b are each other's parent, so walks for an absent ancestor or a tab must end by
// themselves. A widget for which no tab is found counts as visible.
TEST(TabQueries, IsUnderEndsOnCycles) {
  const ZvPage p = Page(R"({"widgets":[{"id":"a","parent":"b"},{"id":"b","parent":"a"}],"tabs":[{"id":"t"}]})");
  EXPECT_FALSE(p.IsUnder(p.WidgetOnPage("a"), "c"));
  EXPECT_EQ(p.TabIdOfWidget(p.WidgetOnPage("a")), "");
  EXPECT_TRUE(p.WidgetInTab(p.WidgetOnPage("a"), nullptr));
}

// Tabs a and b belong to bar, x and y to bar2, and bar2 itself sits on tab b. A tab box takes its
// visibility from the bar named in tabFor, and the widgets inside it depend on that bar's active
// tab. The last four widgets form loops through parent and tabFor.
TEST(TabVisibility, FollowsTabsBarsAndBoxes) {
  const ZvPage p = Page(R"({"widgets":[
      {"id":"bar","type":"tabs"},
      {"id":"inA","tab":"a"},
      {"id":"childOfA","parent":"inA"},
      {"id":"inB","tab":"b"},
      {"id":"free"},
      {"id":"ghostTab","tab":"zz"},
      {"id":"bar2","type":"tabs","tab":"b"},
      {"id":"box","type":"group","tabBox":true,"tabFor":"bar2"},
      {"id":"inBoxX","parent":"box","tab":"x"},
      {"id":"loopBar","type":"tabs","parent":"loopBox","tab":"x"},
      {"id":"loopBox","type":"group","tabBox":true,"tabFor":"loopBar"},
      {"id":"boxP","type":"group","tabBox":true,"tabFor":"boxQ"},
      {"id":"boxQ","type":"group","tabBox":true,"tabFor":"boxP"}],
    "tabs":[{"id":"a"},{"id":"b"},{"id":"x","own":"bar2"},{"id":"y","own":"bar2"}]})");
  auto shown = [&](const char* id, const ZvTabChoice* act) { return p.WidgetInTab(p.WidgetOnPage(id), act); };
  const ZvTabChoice onA = {{"bar", "a"}};
  // bar shows b, which makes bar2 visible, and bar2 shows y. The box is therefore visible, but its
  // child on tab x is not.
  const ZvTabChoice onB = {{"bar", "b"}, {"bar2", "y"}};
  EXPECT_TRUE(shown("inA", &onA));
  EXPECT_TRUE(shown("childOfA", &onA));
  EXPECT_FALSE(shown("inB", &onA));
  EXPECT_TRUE(shown("inA", nullptr));  // the bar's first tab
  // The child has no tab of its own and inherits "a" from its parent, while bar now shows b.
  EXPECT_FALSE(shown("childOfA", &onB));
  EXPECT_TRUE(shown("free", &onB));
  // A tab id that no tab on the page has does not hide the widget.
  EXPECT_TRUE(shown("ghostTab", &onB));
  EXPECT_TRUE(shown("bar", &onB));
  // The box follows bar2, which sits on tab b.
  EXPECT_FALSE(shown("box", &onA));
  EXPECT_TRUE(shown("box", &onB));
  EXPECT_FALSE(shown("inBoxX", &onB));  // bar2 shows y
  const ZvTabChoice onBX = {{"bar", "b"}, {"bar2", "x"}};
  EXPECT_TRUE(shown("inBoxX", &onBX));
  EXPECT_EQ(p.TabBoxActiveTab(p.WidgetOnPage("box"), &onB), "y");
  // A widget that is not a tab box has no active tab, even though it sits on one.
  EXPECT_EQ(p.TabBoxActiveTab(p.WidgetOnPage("inA"), &onB), "");
  // Cycles through tabFor end, with the same answer every time.
  const bool loop1 = shown("loopBox", &onBX);
  // Which answer a loop gives is left open; only its end and its repeatability are checked.
  EXPECT_EQ(shown("loopBox", &onBX), loop1);
  const bool pq = shown("boxP", &onB);
  EXPECT_EQ(shown("boxP", &onB), pq);
  EXPECT_TRUE(p.WidgetInTab(nullptr, &onB));
  EXPECT_TRUE(Page(R"({"widgets":[{"id":"w","tab":"a"}]})").WidgetInTab(nullptr, nullptr));
}

TEST(TabVisibility, LongChainsOfFollowingBoxesStayCheap) {
  // b0 follows and sits in b1, b1 in b2, ... b39 is a tab bar on tab "a" of bar "top". Walking
  // every ancestor and every followed bar afresh would take exponential time here.
  std::string widgets = R"({"id":"top","type":"tabs"},)";
  for (int i = 0; i < 39; ++i) {
    // Parent and tabFor both name the next box, so each of the 39 links offers two routes to the
    // same place. Following both without remembering results would mean about 2^39 walks. Only b39
    // has a tab, so the answer for b0 must come through the whole chain.
    const std::string next = "b" + std::to_string(i + 1);
    widgets += R"({"id":"b)" + std::to_string(i) + R"(","type":"group","tabBox":true,"tabFor":")" + next +
               R"(","parent":")" + next + R"("},)";
  }
  widgets += R"({"id":"b39","type":"tabs","tab":"a"})";
  const ZvPage p = Page("{\"widgets\":[" + widgets + "],\"tabs\":[{\"id\":\"a\"},{\"id\":\"b\"}]}");
  const ZvTabChoice onA = {{"top", "a"}};
  const ZvTabChoice onB = {{"top", "b"}};
  EXPECT_TRUE(p.WidgetInTab(p.WidgetOnPage("b0"), &onA));
  EXPECT_FALSE(p.WidgetInTab(p.WidgetOnPage("b0"), &onB));
}

// The segments total itemW times n, so four of 100 need 400. An axis of 399.6 still counts as
// fitting and one of 399.4 does not, so an overflow of 0.4 is tolerated and one of 0.6 is not.
// Without an item width the axis is shared out: 300 / 4 = 75. A bar that may not scroll keeps a
// zero maximum offset even when it overflows, and with no tabs or no axis the sizes are zero and
// nothing fits.
TEST(TabLayout, SegmentsFitAndScroll) {
  struct Case {
    float itemW;
    bool scroll;
    int n;
    float axis;
    ZvPage::TabLayout want;
  };
  const Case cases[] = {
      {100, true, 4, 399.6f, {399.6f, 100, 400, 0, true}},
      {100, true, 4, 399.4f, {399.4f, 100, 400, 400 - 399.4f, false}},
      {100, false, 4, 399.4f, {399.4f, 100, 400, 0, false}},
      {0, true, 4, 300, {300, 75, 300, 0, true}},
      {100, true, 0, 300, {300, 0, 0, 0, false}},
      {100, true, 3, 0, {0, 0, 0, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.itemW << " " << c.n << " " << c.axis);
    const ZvWidget bar = Bar(c.itemW, c.scroll);
    const ZvPage::TabLayout l = ZvPage::TabLayoutOf(&bar, c.n, c.axis);
    EXPECT_FLOAT_EQ(l.axis, c.want.axis);
    EXPECT_FLOAT_EQ(l.item, c.want.item);
    EXPECT_FLOAT_EQ(l.total, c.want.total);
    // An absolute tolerance, because the small difference of two floats near 400 carries a
    // rounding error that is large relative to 0.6.
    EXPECT_NEAR(l.maxOff, c.want.maxOff, 1e-4);
    EXPECT_EQ(l.fits, c.want.fits);
  }
  // Without a bar the axis is divided evenly: 200 / 4.
  EXPECT_FLOAT_EQ(ZvPage::TabLayoutOf(nullptr, 4, 200).item, 50);
}

// Five segments of 100 on an axis of 250 can scroll by 500 - 250 = 250, four by 150. The last
// argument is a margin kept beside the segment that is brought into view.
TEST(TabLayout, OffsetsClampAndKeepSegmentsVisible) {
  const ZvWidget bar = Bar(100, true);
  const ZvPage::TabLayout five = ZvPage::TabLayoutOf(&bar, 5, 250);
  const ZvPage::TabLayout four = ZvPage::TabLayoutOf(&bar, 4, 250);
  EXPECT_FLOAT_EQ(five.maxOff, 250);
  // Segment 3 ends at 400, so its end needs offset 400 - 250 = 150, and the margin makes it 154.
  // With four segments the same 154 is cut to their maximum of 150.
  EXPECT_FLOAT_EQ(ZvPage::TabOffEnsureVisible(five, 5, 0, 3, 4), 154);
  EXPECT_FLOAT_EQ(ZvPage::TabOffEnsureVisible(four, 4, 0, 3, 4), 150);
  EXPECT_FLOAT_EQ(ZvPage::TabOffEnsureVisible(five, 5, 120, 0, 4), 0);
  // At offset 120 the start of segment 1, at 100, is hidden, so the bar scrolls back to 100 - 4 =
  // 96. For segment 0 the same sum gives -4, which is clamped to 0.
  EXPECT_FLOAT_EQ(ZvPage::TabOffEnsureVisible(five, 5, 120, 1, 4), 96);
  EXPECT_FLOAT_EQ(ZvPage::TabOffEnsureVisible(five, 5, 120, 99, 4), 250);  // index clamped to the last
  EXPECT_FLOAT_EQ(ZvPage::TabOffEnsureVisible(five, 0, 120, 1, 4), 0);
  EXPECT_FLOAT_EQ(ZvPage::TabOffClamp(five, -3), 0);
  // NaN fails ordinary comparisons, so a simple minimum and maximum might let it through; it must
  // come out as 0.
  EXPECT_FLOAT_EQ(ZvPage::TabOffClamp(five, NAN), 0);
  EXPECT_FLOAT_EQ(ZvPage::TabOffClamp(five, 999), 250);
  EXPECT_FLOAT_EQ(ZvPage::TabOffClamp(five, 20), 20);
}

// The window is the bounding box of all descendants, not just direct children: i2 hangs below i1
// and sets the bottom edge. "out" is larger than the list but is not under it, so it does not
// count. Space is measured from the edge of the box, not from the first content.
TEST(ContentWindow, VerticalHorizontalAndTabFiltered) {
  const ZvPage p = Page(R"({"widgets":[
      {"id":"list","type":"scrolllist","x":100,"y":100,"w":300,"h":200,"padT":10,"padB":-5,"ch":150},
      {"id":"i1","parent":"list","x":100,"y":150,"w":50,"h":100},
      {"id":"i2","parent":"i1","x":120,"y":380,"w":10,"h":20},
      {"id":"out","x":0,"y":0,"w":2000,"h":2000},
      {"id":"hbox","type":"group","tabBox":true,"x":0,"y":500,"w":200,"h":100,"contentDir":"h"},
      {"id":"h1","parent":"hbox","x":50,"y":500,"w":400,"h":50,"tab":"t1"},
      {"id":"h2","parent":"hbox","x":0,"y":500,"w":900,"h":50,"tab":"t2"},
      {"id":"empty","type":"scrolllist","x":0,"y":0,"w":100,"h":100,"ch":300},
      {"id":"plain","type":"group"}],
    "tabs":[{"id":"t1","contentDir":"h","padL":5},{"id":"t2","contentDir":"h"}]})");
  const ZvPage::ContentWin v = p.ContentWindowOf(p.WidgetOnPage("list"), "t2");  // a scroll list ignores tabs
  EXPECT_TRUE(v.valid && v.hasCont);
  EXPECT_FLOAT_EQ(v.x0, 100);
  EXPECT_FLOAT_EQ(v.y0, 150);
  EXPECT_FLOAT_EQ(v.x1, 150);
  EXPECT_FLOAT_EQ(v.y1, 400);
  // A negative padding is raised to zero.
  EXPECT_FLOAT_EQ(v.padB, 0);
  EXPECT_FLOAT_EQ(v.spaceW, 300);
  // In numbers 400 - 100 + 10 + 0 = 310. The declared height of 150 is smaller and has no effect.
  EXPECT_FLOAT_EQ(v.spaceH, 310);  // y1 - y + padT + padB
  // The scroll range runs from box size minus space, 200 - 310, up to zero; offsets are negative
  // because content moves up.
  EXPECT_FLOAT_EQ(v.minY, -110);
  EXPECT_FLOAT_EQ(v.maxY, 0);
  EXPECT_FLOAT_EQ(v.minX, 0);
  EXPECT_FLOAT_EQ(v.maxX, 0);
  EXPECT_TRUE(v.scrollableY);
  EXPECT_FALSE(v.scrollableX);

  const ZvPage::ContentWin h = p.ContentWindowOf(p.WidgetOnPage("hbox"), "t1");
  EXPECT_TRUE(h.valid && h.hasCont);
  EXPECT_FLOAT_EQ(h.x1, 450);  // h2 is on another tab
  EXPECT_FLOAT_EQ(h.padL, 5);  // the active tab's settings
  // The right edge of h1 at 450, measured from the box at 0, plus the left padding of 5; the
  // minimum offset is then 200 - 455.
  EXPECT_FLOAT_EQ(h.spaceW, 455);
  EXPECT_FLOAT_EQ(h.minX, -255);
  EXPECT_FLOAT_EQ(h.maxX, 0);
  EXPECT_FLOAT_EQ(h.minY, 0);
  EXPECT_FLOAT_EQ(h.maxY, 0);
  EXPECT_FALSE(h.scrollableY);
  // An empty tab id switches the filter off, so h2 with its width of 900 counts too.
  const ZvPage::ContentWin hAll = p.ContentWindowOf(p.WidgetOnPage("hbox"), "");
  EXPECT_FLOAT_EQ(hAll.x1, 900);

  const ZvPage::ContentWin e = p.ContentWindowOf(p.WidgetOnPage("empty"), "");
  EXPECT_TRUE(e.valid);
  EXPECT_FALSE(e.hasCont);
  EXPECT_FLOAT_EQ(e.x0 + e.y0 + e.x1 + e.y1, 0);
  // Without content the declared height of 300 still makes the box scroll: 100 - 300.
  EXPECT_FLOAT_EQ(e.minY, -200);
  EXPECT_FLOAT_EQ(e.maxY, 0);

  // A group that is not a tab box is no scroll viewport and has no content window.
  EXPECT_FALSE(p.ContentWindowOf(p.WidgetOnPage("plain"), "").valid);
  EXPECT_FALSE(p.ContentWindowOf(nullptr, "").valid);

  const ZvPage::BoxCfg none = p.BoxCfgOf(nullptr, "t1");
  EXPECT_EQ(none, ZvPage::BoxCfg{});
  // An unknown tab leaves the settings of the widget itself in force.
  EXPECT_EQ(p.BoxCfgOf(p.WidgetOnPage("list"), "zz").contentH, 150);
}

TEST(Overlay, RectangleAndViewportTest) {
  struct Case {
    bool overlay;
    int w, x;
    int wantW, wantX;
  };
  // Width 0 means the full screen and position -1 means centred: (1920 - 800) / 2 = 560. A
  // position of 1500 is pulled back to 1920 - 800 = 1120 so that the overlay stays on screen. One
  // wider than the screen keeps its width and starts at 0. A page that is not an overlay ignores
  // both fields.
  const Case cases[] = {
      {true, 0, -1, 1920, 0}, {true, 800, -1, 800, 560}, {true, 800, 1500, 800, 1120}, {true, 2500, -1, 2500, 0},
      {true, 800, 0, 800, 0}, {false, 800, -1, 1920, 0}, {false, 800, 300, 1920, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.overlay << " " << c.w << " " << c.x);
    ZvPage p;
    p.isOverlay = c.overlay;
    p.overlayW = c.w;
    p.overlayX = c.x;
    // Height and vertical position get the same numbers, so the one table checks that both axes
    // follow the same rule.
    p.overlayH = c.w;
    p.overlayY = c.x;
    EXPECT_EQ(p.PageW(1920), c.wantW);
    EXPECT_EQ(p.PageX(1920), c.wantX);
    EXPECT_EQ(p.PageH(1920), c.wantW);
    EXPECT_EQ(p.PageY(1920), c.wantX);
  }
  ZvWidget w;
  EXPECT_FALSE(ZvPage::IsScrollViewport(nullptr));
  w.SetType("group");
  EXPECT_FALSE(ZvPage::IsScrollViewport(&w));
  w.tabBox = true;
  EXPECT_TRUE(ZvPage::IsScrollViewport(&w));
  // The tabBox flag is still set here, which shows that it counts only on a group.
  w.SetType("button");
  EXPECT_FALSE(ZvPage::IsScrollViewport(&w));
  w.SetType("scrolllist");
  w.tabBox = false;
  EXPECT_TRUE(ZvPage::IsScrollViewport(&w));
}

}  // namespace
