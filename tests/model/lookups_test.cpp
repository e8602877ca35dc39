// Project-wide lookups: first match in document order and each lookup's rule for an empty id.
#include <gtest/gtest.h>

#include "ModelText.h"

namespace {

// A project with repeated page, widget, target and command set ids, blank ids, and two pages
// marked as home, so that a lookup which picks the wrong duplicate is noticed.
class Lookups : public testing::Test {
 protected:
  void SetUp() override {
    const ReadResult r = ReadProjectText(R"({"pages":[
      {"id":"p1","widgets":[{"id":""},{"id":"w1","name":"first"}]},
      {"id":"p2","isHome":true,"widgets":[{"id":"w1","name":"second"},{"id":"w2"}]},
      {"id":"p1","name":"dup"},
      {"id":"p3","isHome":true}],
      "targets":[{"name":"blank"},{"id":"t1","name":"a"},{"id":"t1","name":"b"}],
      "cmdSets":[{"name":"blank"},{"id":"s1","name":"a"},{"id":"s1","name":"b"}]})");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use p without
    // checking it.
    ASSERT_NE(r.project, nullptr) << r.err;
    // Shares ownership, so the project and the addresses the tests compare outlive the local
    // result.
    p = r.project;
  }
  std::shared_ptr<const ZvProject> p;
};

TEST_F(Lookups, FirstMatchInDocumentOrder) {
  EXPECT_EQ(p->PageById("p1"), &p->pages[0]);
  // Ids are compared with their case.
  EXPECT_EQ(p->PageById("P1"), nullptr);
  EXPECT_EQ(p->PageById("none"), nullptr);
  // p2 and p3 are both marked; the first marked page wins, even over p1, which stands earlier in
  // the list.
  EXPECT_EQ(p->HomePageId(), "p2");
  EXPECT_EQ(p->FindWidget("w1")->name, "first");
  EXPECT_EQ(p->FindWidget("w2"), &p->pages[1].widgets[1]);
  EXPECT_EQ(p->FindTarget("t1")->name, "a");
  EXPECT_EQ(p->FindCmdSet("s1")->name, "a");
  EXPECT_EQ(p->FindTarget("zz"), nullptr);
}

// FindWidget and FindTarget treat an empty id like any other and can match a record without one.
// FindWidgetById and FindCmdSet refuse it, although a blank command set exists.
TEST_F(Lookups, EmptyIdRules) {
  EXPECT_EQ(p->FindWidget(""), &p->pages[0].widgets[0]);  // matches a widget whose id is empty
  EXPECT_EQ(p->FindWidgetById(""), nullptr);
  EXPECT_EQ(p->FindTarget("")->name, "blank");
  EXPECT_EQ(p->FindCmdSet(""), nullptr);
}

// Without pages the answer is an empty string; with pages but none marked as home, it is the first
// page.
TEST(HomePage, FallsBackToFirstPage) {
  ZvProject p;
  EXPECT_EQ(p.HomePageId(), "");
  p.pages.resize(2);
  p.pages[0].id = "a";
  p.pages[1].id = "b";
  EXPECT_EQ(p.HomePageId(), "a");
}

TEST(Assets, LaterHashReplacesEarlier) {
  const ReadResult r = ReadProjectText(
      R"({"assets":[{"hash":"h1","ext":"jpg","w":10,"h":20},{"hash":"h2"},{"hash":"h1","ext":"webp"}]})");
  ASSERT_NE(r.project, nullptr) << r.err;
  ASSERT_EQ(r.project->assets.size(), 2u);
  EXPECT_EQ(r.project->AssetOf("h1")->ext, "webp");
  // The later entry has no width, so 0 instead of 10 shows that the records are replaced whole and
  // not merged.
  EXPECT_EQ(r.project->AssetOf("h1")->w, 0);
  EXPECT_EQ(r.project->AssetOf("h2")->ext, "png");
  EXPECT_EQ(r.project->AssetOf("h3"), nullptr);
}

}  // namespace
