// Command sets: entry, node and group modes along their edges with delays, and the bounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/HostTestKit.h"

namespace hosttest {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Node with a send of its own name to target "t".
Json SendNode(const std::string& id, const std::string& grp = "") {
  Json n = {{"id", id}, {"title", id}, {"act", {{"target", "t"}, {"data", id}}}};
  if (!grp.empty()) n["grp"] = grp;
  return n;
}
Json StartNode(const std::string& id) { return {{"id", id}, {"act", {{"kind", "start"}}}}; }
Json Edge(const std::string& from, const std::string& to, int ms) { return {{"from", from}, {"to", to}, {"ms", ms}}; }

std::string ProjectWith(const Json& set) {
  Json p = {{"pages", Json::array({{{"id", "p"}}})}, {"cmdSets", Json::array({set})}};
  return p.dump();
}

class CmdSetTest : public HostFixture {
 protected:
  void RunSet(const std::string& json) { host->RunOneAction(ZvAction::FromJObject(Json::parse(json)), 0, nullptr, ""); }
  Strings Timeline() const {
    Strings out;
    for (const auto& s : devices->sent) out.push_back(s.command + "@" + std::to_string(Elapsed(s.atMs)));
    return out;
  }
};

// Set "cs": start T; T->A (0), A->B (1000); group g = {G1, G2, G3} with G1->G2 inner, G2->X leaving.
Json SampleSet() {
  return {{"id", "cs"},
          {"name", "S1"},
          {"groups", Json::array({{{"id", "g"}, {"name", "Grp"}}, {{"id", "ring"}, {"name", "Ring"}}})},
          {"nodes", Json::array({StartNode("T"), SendNode("A"), SendNode("B"), SendNode("G1", "g"), SendNode("G2", "g"),
                                 SendNode("G3", "g"), SendNode("X"), SendNode("R1", "ring"), SendNode("R2", "ring")})},
          {"edges", Json::array({Edge("T", "A", 0), Edge("A", "B", 1000), Edge("G1", "G2", 200), Edge("G2", "X", 0),
                                 Edge("R1", "R2", 0), Edge("R2", "R1", 0)})}};
}

TEST_F(CmdSetTest, RunShapesFollowTheirEdges) {
  struct Case {
    std::string action;
    Strings timeline;
    std::string line;
  };
  const Case cases[] = {
      {R"({"kind":"runset","cmdset":"cs"})", {"A@0", "B@1000"}, "执行指令集 ⇒ cs（从入口开始往后延续）"},
      {R"({"kind":"runset","cmdset":"cs","cmdnode":"A"})",
       {"A@0"},
       "执行指令集「S1」：只执行指定节点 ⇒ 不沿连线往后延续"},
      // Group mode follows only inner edges (G2->X leaves the group); a node id is then ignored.
      {R"({"kind":"runset","cmdset":"cs","cmdgrp":"g","cmdnode":"A"})",
       {"G1@0", "G3@0", "G2@200"},
       "执行指令集「S1」· 分组「Grp」：2 个起点，只走组内连线"},
      {R"({"kind":"runset","cmdset":"cs","cmdgrp":"ring"})",
       {},
       "执行指令集「S1」· 分组「Ring」：组内没有起点节点（组内连线成环，或成员之间没连线）"},
      {R"({"kind":"runset","cmdset":"cs","cmdgrp":"nog"})", {}, "执行指令集「S1」：分组 nog 已不存在（跳过）"},
      {R"({"kind":"runset","cmdset":"cs","cmdnode":"G2"})", {"G2@0"}, "只执行指定节点"},
      {R"({"kind":"runset","cmdset":"cs","cmdnode":"zz"})", {}, "执行指令集「S1」：节点 zz 已不存在（跳过）"},
      {R"({"kind":"runset","cmdset":"gone"})", {}, "执行指令集：找不到指令集（gone，可能已删除）"},
      {R"({"kind":"runset"})", {}, "执行指令集：没有选择指令集（跳过）"},
  };
  Use(ProjectWith(SampleSet()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    devices->sent.clear();
    log.Clear();
    const int64_t t0 = host->NowMs();
    RunSet(c.action);
    Advance(1500);
    Strings got;
    for (const auto& s : devices->sent) got.push_back(s.command + "@" + std::to_string(s.atMs - t0));
    EXPECT_EQ(got, c.timeline);
    EXPECT_TRUE(log.Has(c.line)) << c.line;
    EXPECT_EQ(host->CmdSetInflight(), 0);
  }
}

TEST_F(CmdSetTest, EntryRunWritesEachDecisionAndTheEnd) {
  Use(ProjectWith(SampleSet()));
  RunSet(R"({"kind":"runset","cmdset":"cs"})");
  Advance(1200);
  Strings lines;
  for (const auto& l : log.Lines())
    if (l.find("执行指令集") != std::string::npos) lines.push_back(l);
  EXPECT_THAT(lines, ElementsAre("执行指令集 ⇒ cs（从入口开始往后延续）", "执行指令集「S1」：进入入口，开始往后延续",
                                 "执行指令集「S1」· 节点「A」：send", "执行指令集「S1」· 节点「B」：send",
                                 "执行指令集「S1」：节点之后没有连线 ⇒ 本条流程结束"));
}

TEST_F(CmdSetTest, BranchesRunInParallelAndAJoinRunsTwice) {
  Json set = {
      {"id", "cs"},
      {"nodes", Json::array({StartNode("T"), SendNode("A"), SendNode("B"), SendNode("C")})},
      {"edges", Json::array({Edge("T", "A", 100), Edge("T", "B", 100), Edge("A", "C", 100), Edge("B", "C", 100)})}};
  Use(ProjectWith(set));
  RunSet(R"({"kind":"runset","cmdset":"cs"})");
  Advance(500);
  EXPECT_THAT(Timeline(), ElementsAre("A@100", "B@100", "C@200", "C@200"));
}

TEST_F(CmdSetTest, SelfRecursionAndDelayNodesRunNothingButEdgesGoOn) {
  Json set = {{"id", "cs"},
              {"nodes", Json::array({StartNode("T"),
                                     {{"id", "Self"}, {"act", {{"kind", "runset"}, {"cmdset", "cs"}}}},
                                     {{"id", "D"}, {"act", {{"kind", "delay"}, {"ms", 5000}}}},
                                     SendNode("A")})},
              {"edges", Json::array({Edge("T", "Self", 0), Edge("Self", "D", 0), Edge("D", "A", 0)})}};
  Use(ProjectWith(set));
  RunSet(R"({"kind":"runset","cmdset":"cs"})");
  Advance(100);
  EXPECT_THAT(Timeline(), ElementsAre("A@0"));
  EXPECT_TRUE(log.Has("执行指令集「指令集」：节点指向它自己（自递归，已跳过）"));
  EXPECT_TRUE(log.Has("未知动作类型 'delay'"));
}

TEST_F(CmdSetTest, WithoutStartNodeTheRunCannotBegin) {
  Use(ProjectWith({{"id", "cs"}, {"name", "N"}, {"nodes", Json::array({SendNode("A")})}}));
  RunSet(R"({"kind":"runset","cmdset":"cs"})");
  Advance(100);
  EXPECT_TRUE(devices->sent.empty());
  EXPECT_TRUE(log.Has("执行指令集「N」：没有入口节点，流程无法开始"));
}

TEST_F(CmdSetTest, CycleRepeatsUntilTheProjectLosesTheSet) {
  Json set = {{"id", "cs"},
              {"nodes", Json::array({StartNode("T"), SendNode("A"), SendNode("B")})},
              {"edges", Json::array({Edge("T", "A", 0), Edge("A", "B", 500), Edge("B", "A", 500)})}};
  Use(ProjectWith(set));
  RunSet(R"({"kind":"runset","cmdset":"cs"})");
  Advance(2100);
  EXPECT_THAT(Timeline(), ElementsAre("A@0", "B@500", "A@1000", "B@1500", "A@2000"));
  host->ApplyProjectOnMain(ParseProject(R"({"pages":[]})"), "");
  Advance(1000);
  EXPECT_EQ(devices->sent.size(), 5u);
  EXPECT_TRUE(log.Has("执行指令集：找不到指令集（cs，可能已删除）"));
  EXPECT_EQ(sched.PendingCount(), 0);
}

TEST_F(CmdSetTest, UndelayedCycleStopsAfterItsStepLimit) {
  Json set = {{"id", "cs"},
              {"nodes", Json::array({StartNode("T"), SendNode("A"), {{"id", "B"}, {"act", {{"kind", "var"}}}}})},
              {"edges", Json::array({Edge("T", "A", 0), Edge("A", "B", 0), Edge("B", "A", 0)})}};
  Use(ProjectWith(set));
  RunSet(R"({"kind":"runset","cmdset":"cs"})");
  Settle();
  EXPECT_EQ(sched.PendingCount(), 0) << "the loop must end on its own";
  EXPECT_EQ(log.Count("步之间没有延时"), 1u);
  // T, then A and B alternate until 4096 undelayed steps followed the entry.
  EXPECT_EQ(devices->sent.size(), 2048u);
  EXPECT_EQ(host->CmdSetInflight(), 0);
}

TEST_F(CmdSetTest, InTransitBoundDropsBranches) {
  Json edges = Json::array();
  for (int i = 0; i < 4100; ++i) edges.push_back(Edge("T", "A", 1000));
  Use(ProjectWith({{"id", "cs"}, {"nodes", Json::array({StartNode("T"), SendNode("A")})}, {"edges", edges}}));
  RunSet(R"({"kind":"runset","cmdset":"cs"})");
  Settle();
  // T itself is in transit while it schedules: 4096 waiting steps make 4097, so four are dropped.
  EXPECT_EQ(host->CmdSetInflight(), 4096);
  EXPECT_EQ(log.Count("在途步数过多（疑似振荡/指数分支），已丢弃这条分支"), 4u);
  Advance(1000);
  EXPECT_EQ(devices->sent.size(), 4096u);
  EXPECT_EQ(host->CmdSetInflight(), 0);
}

TEST_F(CmdSetTest, NestedRunSetsStopAtEightLevels) {
  auto hop = [](const std::string& id, const std::string& next) {
    return Json{
        {"id", id},
        {"nodes", Json::array({StartNode("T"), {{"id", "N"}, {"act", {{"kind", "runset"}, {"cmdset", next}}}}})},
        {"edges", Json::array({Edge("T", "N", 0)})}};
  };
  Json p = {{"pages", Json::array({{{"id", "p"}}})}, {"cmdSets", Json::array({hop("c1", "c2"), hop("c2", "c1")})}};
  Use(p.dump());
  RunSet(R"({"kind":"runset","cmdset":"c1"})");
  Settle();
  EXPECT_EQ(log.Count("执行指令集 ⇒ c"), 8u);
  EXPECT_EQ(log.Count("执行指令集：嵌套层级过深（疑似循环引用），已忽略"), 1u);
}

}  // namespace
}  // namespace hosttest
