// The hashed lookups of a read project against a plain search of its lists, on projects full of
// repeated ids and names; copies, hand-built and edited projects; duplicate keys in the text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ModelText.h"

namespace {

// The lookups as plain searches in document order: what the indexes must agree with.
struct Plain {
  const ZvProject& p;

  const ZvPage* Page(const std::string& id) const {
    for (const ZvPage& pg : p.pages)
      if (pg.id == id) return &pg;
    return nullptr;
  }
  const ZvWidget* Widget(const std::string& id) const {
    for (const ZvPage& pg : p.pages)
      for (const ZvWidget& w : pg.widgets)
        if (w.id == id) return &w;
    return nullptr;
  }
  static const ZvWidget* OnPage(const ZvPage& pg, const std::string& id) {
    for (const ZvWidget& w : pg.widgets)
      if (w.id == id) return &w;
    return nullptr;
  }
  const ZvWidget* WidgetOn(const std::string& pageId, const std::string& id) const {
    if (id.empty()) return nullptr;
    for (const ZvPage& pg : p.pages) {
      if (!pageId.empty() && pg.id != pageId) continue;
      if (const ZvWidget* w = OnPage(pg, id)) return w;
    }
    return nullptr;
  }
  const ZvWidget* Named(const std::string& name, const std::string& event, const std::string& exceptId) const {
    for (const ZvPage& pg : p.pages)
      for (const ZvWidget& w : pg.widgets)
        if (w.id != exceptId && w.name == name && !w.ActionsOf(event).empty()) return &w;
    return nullptr;
  }
  const ZvTarget* Target(const std::string& id) const {
    for (const ZvTarget& t : p.targets)
      if (t.id == id) return &t;
    return nullptr;
  }
  const ZvCmdSet* Set(const std::string& id) const {
    if (id.empty()) return nullptr;
    for (const ZvCmdSet& s : p.cmdSets)
      if (s.id == id) return &s;
    return nullptr;
  }
  static const ZvInstrNode* Node(const ZvCmdSet& s, const std::string& id) {
    if (id.empty()) return nullptr;
    for (const ZvInstrNode& n : s.nodes)
      if (n.id == id) return &n;
    return nullptr;
  }
};

const char* const kEvents[] = {"click", "down", "up", "change"};

// A project whose ids and names repeat within and across pages, some empty.
Json RandomProject(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  auto id = [&](const char* prefix, int pool) {
    const int k = pick(pool + 1);
    return k == pool ? std::string() : prefix + std::to_string(k);
  };
  Json pages = Json::array();
  for (int p = 0; p < 12; ++p) {
    Json widgets = Json::array();
    for (int i = pick(40); i > 0; --i) {
      Json actions = Json::object();
      for (const char* e : kEvents) {
        const int n = pick(4);  // 0: no list, 1: an empty list
        if (n == 0) continue;
        Json list = Json::array();
        for (int a = 1; a < n; ++a) list.push_back({{"target", "t"}});
        actions[e] = std::move(list);
      }
      widgets.push_back({{"id", id("w", 30)}, {"name", id("n", 6)}, {"actions", std::move(actions)}});
    }
    pages.push_back({{"id", id("p", 6)}, {"widgets", std::move(widgets)}});
  }
  Json targets = Json::array();
  for (int i = 0; i < 10; ++i) targets.push_back({{"id", id("t", 5)}, {"name", std::to_string(i)}});
  Json sets = Json::array();
  for (int i = 0; i < 6; ++i) {
    Json nodes = Json::array();
    for (int n = 0; n < 8; ++n) nodes.push_back({{"id", id("n", 5)}, {"title", std::to_string(n)}});
    sets.push_back({{"id", id("s", 3)}, {"nodes", std::move(nodes)}});
  }
  return {{"pages", std::move(pages)}, {"targets", std::move(targets)}, {"cmdSets", std::move(sets)}};
}

// Every lookup of the project agrees with the plain search, for every key that occurs and a few
// that do not.
void ExpectLookupsAgree(const ZvProject& p) {
  const Plain plain{p};
  std::vector<std::string> keys = {"", "absent", "w", "p"};
  for (int i = 0; i < 31; ++i) keys.push_back("w" + std::to_string(i));
  for (int i = 0; i < 7; ++i) {
    keys.push_back("p" + std::to_string(i));
    keys.push_back("n" + std::to_string(i));
    keys.push_back("t" + std::to_string(i));
    keys.push_back("s" + std::to_string(i));
  }
  for (const std::string& k : keys) {
    SCOPED_TRACE(k);
    EXPECT_EQ(p.PageById(k), plain.Page(k));
    EXPECT_EQ(p.FindWidget(k), plain.Widget(k));
    EXPECT_EQ(p.FindWidgetById(k), k.empty() ? nullptr : plain.Widget(k));
    EXPECT_EQ(p.FindTarget(k), plain.Target(k));
    EXPECT_EQ(p.FindCmdSet(k), plain.Set(k));
    for (const ZvPage& pg : p.pages) EXPECT_EQ(pg.WidgetOnPage(k), Plain::OnPage(pg, k));
    for (const ZvCmdSet& s : p.cmdSets) EXPECT_EQ(s.FindNode(k), Plain::Node(s, k));
    for (const std::string& pageId : {std::string(), std::string("p0"), std::string("p3"), std::string("none")})
      EXPECT_EQ(p.FindWidgetOn(pageId, k), plain.WidgetOn(pageId, k)) << "page " << pageId;
    for (const char* e : kEvents)
      for (const std::string& except : {std::string(), std::string("w1"), std::string("w7")})
        EXPECT_EQ(p.FirstNamedWithList(k, e, except), plain.Named(k, e, except)) << e << " except " << except;
  }
}

TEST(Indexes, AgreeWithAPlainSearchOnRepeatedIds) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    std::string err;
    const auto p = ZvProject::FromJObject(RandomProject(seed), &err);
    ASSERT_NE(p, nullptr) << err;
    ExpectLookupsAgree(*p);
  }
}

TEST(Indexes, CopiesHandBuiltAndEditedProjects) {
  std::string err;
  const auto read = ZvProject::FromJObject(RandomProject(7), &err);
  ASSERT_NE(read, nullptr) << err;

  // A copy answers from its own lists.
  const ZvProject copy = *read;
  EXPECT_EQ(copy, *read);
  ExpectLookupsAgree(copy);

  // A project built by hand is searched in order until it is indexed.
  ZvProject byHand;
  byHand.pages.resize(2);
  byHand.pages[1].id = "b";
  byHand.pages[1].widgets.resize(2);
  byHand.pages[1].widgets[1].id = "x";
  EXPECT_EQ(byHand.FindWidget("x"), &byHand.pages[1].widgets[1]);
  EXPECT_EQ(byHand.pages[1].WidgetOnPage("x"), &byHand.pages[1].widgets[1]);
  byHand.Reindex();
  ExpectLookupsAgree(byHand);

  // An edit after indexing: no answer names another id or a record outside the lists.
  ZvProject edited = *read;
  edited.pages.resize(3);
  for (ZvPage& pg : edited.pages) {
    if (!pg.widgets.empty()) pg.widgets.pop_back();
    for (ZvWidget& w : pg.widgets) w.id = "z" + w.id;
  }
  for (const std::string k : {"w1", "zw1", "w3", "p1"}) {
    const ZvWidget* w = edited.FindWidget(k);
    EXPECT_TRUE(!w || w->id == k) << k;
  }
  edited.Reindex();
  ExpectLookupsAgree(edited);
}

// Of two members with the same key in the text the last one counts, as the JSON parse gives it.
TEST(Indexes, DuplicateKeysInTheTextKeepTheLastValue) {
  const ReadResult r = ReadProjectText(R"({"name":"a","name":"b","pages":[
      {"id":"p1","id":"p2","widgets":[{"id":"w1","style":{"text":"x","text":"y"},"id":"w2",
        "actions":{"click":[{"kind":"goto"}],"click":[{"kind":"back"},{"kind":"home"}]}}]}],
      "targets":[{"id":"t","port":1,"port":2}]})");
  ASSERT_NE(r.project, nullptr) << r.err;
  const ZvProject& p = *r.project;
  EXPECT_EQ(p.name, "b");
  ASSERT_EQ(p.pages.size(), 1u);
  EXPECT_EQ(p.pages[0].id, "p2");
  EXPECT_EQ(p.PageById("p2"), &p.pages[0]);
  EXPECT_EQ(p.PageById("p1"), nullptr);
  ASSERT_EQ(p.pages[0].widgets.size(), 1u);
  const ZvWidget& w = p.pages[0].widgets[0];
  EXPECT_EQ(w.id, "w2");
  EXPECT_EQ(p.FindWidget("w2"), &w);
  EXPECT_EQ(p.FindWidget("w1"), nullptr);
  EXPECT_EQ(w.text, "y");
  ASSERT_EQ(w.actions.size(), 1u);
  EXPECT_EQ(w.ActionsOf("click").size(), 2u);
  EXPECT_EQ(p.FindTarget("t")->port, 2);
}

}  // namespace
