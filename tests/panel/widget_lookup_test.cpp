// Widget lookups by id, ancestor visibility, build order keys and slider maxima across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "model/ZvProject.h"
#include "panel/kit/ZvSliderMaxima.h"
#include "panel/kit/ZvWidgetLookup.h"

namespace {

// A parse error text ends up in the failure message. The tests take references and pointers into
// the returned project, so they must hold the shared pointer for as long as they use them.
std::shared_ptr<ZvProject> Project(const std::string& json) {
  std::string err;
  auto parsed = ZvJson::Parse(json, &err);
  EXPECT_TRUE(parsed) << err;
  auto p = ZvProject::FromJObject(*parsed, &err);
  EXPECT_TRUE(p) << err;
  return p;
}

// Turns widgets into their ids in the same order, so that a wrong order prints readable names. The
// pointers must not be null.
std::vector<std::string> Ids(const std::vector<const ZvWidget*>& ws) {
  std::vector<std::string> out;
  for (auto* w : ws) out.push_back(w->id);
  return out;
}

TEST(ZvWidgetLookupTest, BuildOrderDrawsTreesAtTheirRootZ) {
  // c1 (z 100) belongs to root a (z 1) and so draws below root b (z 2); roots with the same z are
  // all built before their children; ties keep document order.
  auto p = Project(R"({"pages":[{"id":"p","widgets":[
      {"id":"c1","z":100,"parent":"a"},
      {"id":"b","z":2},
      {"id":"a","z":1},
      {"id":"a2","z":1},
      {"id":"c2","z":0,"parent":"a2"},
      {"id":"gc","z":-5,"parent":"c1"},
      {"id":"self","z":3,"parent":"self"},
      {"id":"orphan","z":1,"parent":"nowhere"}]}]})");
  const ZvPage& page = p->pages[0];
  // The root's z sorts first, then the depth in the tree, then the widget's own z. Under z 1 come
  // the roots a, a2 and orphan, then c2 (z 0) before c1 (z 100), and gc last despite its z of -5,
  // since it is one level deeper. A widget whose parent is missing or is itself counts as a root.
  EXPECT_EQ((std::vector<std::string>{"a", "a2", "orphan", "c2", "c1", "gc", "b", "self"}),
            Ids(ZvWidgetLookup::BuildOrder(page)));
  EXPECT_EQ(2, ZvWidgetLookup::ZDepth(page, ZvWidgetLookup::FindWidgetZ(page, "gc")));
  EXPECT_EQ(0, ZvWidgetLookup::ZDepth(page, nullptr));
  // The path gc, c1, a ends at a, so the answer is 1 and not gc's own -5.
  EXPECT_EQ(1, ZvWidgetLookup::ZRootZ(page, *ZvWidgetLookup::FindWidgetZ(page, "gc")));
}

TEST(ZvWidgetLookupTest, CyclesStopAfterTheStepLimits) {
  auto p = Project(R"({"pages":[{"id":"p","widgets":[
      {"id":"x","z":4,"parent":"y"},{"id":"y","z":7,"parent":"x"}]}]})");
  const ZvPage& page = p->pages[0];
  // In a cycle no root is ever reached, so the depth comes back as the step limit itself.
  EXPECT_EQ(32, ZvWidgetLookup::ZDepth(page, &page.widgets[0]));
  EXPECT_EQ(4, ZvWidgetLookup::ZRootZ(page, page.widgets[0]));  // 32 steps from x land on x
  // Neither widget of the cycle is dropped from the build order.
  EXPECT_EQ(2u, ZvWidgetLookup::BuildOrder(page).size());
  EXPECT_TRUE(ZvWidgetLookup::ParentVisible(p.get(), &page.widgets[0]));
}

// A chain w0 <- w1 <- ... <- w9 across two pages: hidden ancestors count up to the eighth.
TEST(ZvWidgetLookupTest, ParentVisibleLooksAtEightAncestors) {
  // The loop stops at 8 because w9 is the leaf itself, whose own flag is not an ancestor's.
  for (int hidden = 0; hidden < 9; ++hidden) {
    SCOPED_TRACE(hidden);
    std::string a, b;
    for (int i = 0; i < 10; ++i) {
      std::string w = "{\"id\":\"w" + std::to_string(i) + "\"" +
                      (i > 0 ? ",\"parent\":\"w" + std::to_string(i - 1) + "\"" : std::string()) +
                      (i == hidden ? ",\"visible\":false" : "") + "}";
      // The chain is cut between w4 and w5, so the parent of w5 has to be found on the other page.
      std::string& dst = i < 5 ? a : b;
      dst += (dst.empty() ? "" : ",") + w;
    }
    auto p = Project(R"({"pages":[{"id":"p1","widgets":[)" + a + R"(]},{"id":"p2","widgets":[)" + b + "]}]}");
    const ZvWidget* leaf = ZvWidgetLookup::FindWidgetById(p.get(), "w9");
    ASSERT_NE(nullptr, leaf);
    // w9's ancestors are w8 (first) .. w1 (eighth); w0 is the ninth.
    EXPECT_EQ(hidden == 0, ZvWidgetLookup::ParentVisible(p.get(), leaf));
    // The leaf itself is visible in all nine runs, so both queries must agree here. With w0 hidden
    // they still say visible, as the ninth ancestor is not looked at.
    EXPECT_EQ(hidden == 0, ZvWidgetLookup::EffVisible(p.get(), leaf));
  }
  EXPECT_TRUE(ZvWidgetLookup::ParentVisible(nullptr, nullptr));
  // Without a widget there is no ancestor to hide anything, yet there is also nothing to show, so
  // the two queries answer differently.
  EXPECT_FALSE(ZvWidgetLookup::EffVisible(nullptr, nullptr));
}

TEST(ZvWidgetLookupTest, FindByIdTakesTheFirstInDocumentOrder) {
  auto p = Project(R"({"pages":[{"id":"p1","widgets":[{"id":"","name":"e"},{"id":"d","name":"one"}]},
                               {"id":"p2","widgets":[{"id":"d","name":"two"}]}]})");
  EXPECT_EQ("one", ZvWidgetLookup::FindWidgetById(p.get(), "d")->name);
  // An empty id finds nothing, even though the first widget of this project has one.
  EXPECT_EQ(nullptr, ZvWidgetLookup::FindWidgetById(p.get(), ""));
  EXPECT_EQ(nullptr, ZvWidgetLookup::FindWidgetById(nullptr, "d"));
}

TEST(ZvSliderMaximaTest, AnswersFromAnotherThreadWhileTheUiThreadWrites) {
  ZvSliderMaxima maxima;
  maxima.Set("s", 100);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  // The thread holds references to locals of this test, so it must be joined before they go out of
  // scope.
  std::thread reader([&] {
    while (!stop.load()) {
      const float v = maxima.MaxValueOf("s", -1);
      // The fallback -1 is a valid answer, since the reader may look between Clear and the Set
      // that follows it. Anything other than these three values would be a torn or stray read.
      if (v != 100 && v != 300 && v != -1) bad.fetch_add(1);
      if (maxima.MaxValueOf("", 7) != 7) bad.fetch_add(1);
    }
  });
  for (int i = 0; i < 20000; ++i) {
    maxima.Set("s", i % 2 ? 300 : 100);
    if (i % 100 == 0) {
      maxima.Clear();
      maxima.Set("s", 100);
    }
  }
  maxima.Set("s", 300);
  stop = true;
  // After the join the counter is final and the checks below run without a second thread.
  reader.join();
  EXPECT_EQ(0, bad.load());
  EXPECT_EQ(300, maxima.MaxValueOf("s", 5));
  maxima.Erase("s");
  EXPECT_EQ(5, maxima.MaxValueOf("s", 5));
}

}  // namespace
