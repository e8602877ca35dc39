// The action reader, run targets and command sets with their graph queries.
#include <gtest/gtest.h>

#include <optional>

#include "model/ZvCmdSet.h"
#include "model/ZvReadFault.h"

namespace {

ZvAction Action(const std::string& json) { return ZvAction::FromJObject(Json::parse(json)); }

TEST(ActionReader, Defaults) {
  const ZvAction a = Action("{}");
  EXPECT_EQ(a, ZvAction{});
  EXPECT_EQ(a.kindText, "send");
  EXPECT_EQ(a.format, "ascii");
  EXPECT_EQ(a.delayMs, 200);
  EXPECT_EQ(a.echoCmd, "toggle");
  EXPECT_EQ(a.echoQuality, 60);
  EXPECT_EQ(a.echoMaxFps, 30);
  EXPECT_TRUE(a.pjOn);
  EXPECT_EQ(a.sysStep, 2);
  EXPECT_EQ(a.vxSeekPct, -1);
  EXPECT_EQ(ZvRunTarget{}.delayMs, 500);
  EXPECT_EQ(ZvInstrEdge{}.delayMs, 500);
  EXPECT_EQ(ZvInstrGroup{}.name, "分组");
  EXPECT_EQ(ZvCmdSet{}.name, "指令集");
}

TEST(ActionReader, KindsParseExactlyAndUnknownOnesKeepTheirText) {
  for (size_t i = 1; i < kZvActionKindCount; ++i) {
    const auto k = static_cast<ZvActionKind>(i);
    const std::string name(ZvActionKindName(k));
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty());
    const ZvAction a = Action(R"({"kind":")" + name + R"("})");
    EXPECT_EQ(a.kind, k);
    EXPECT_EQ(a.kindText, name);
  }
  const std::pair<const char*, const char*> unknown[] = {
      {R"({"kind":"Goto"})", "Goto"}, {R"({"kind":""})", ""}, {R"({"kind":"teleport"})", "teleport"}};
  for (const auto& [json, text] : unknown) {
    SCOPED_TRACE(json);
    const ZvAction a = Action(json);
    EXPECT_EQ(a.kind, ZvActionKind::Unknown);
    EXPECT_EQ(a.kindText, text);
  }
}

TEST(ActionReader, KindFixUps) {
  EXPECT_EQ(Action(R"({"kind":"vxctl"})").vxAct, "pause");
  EXPECT_EQ(Action(R"({"kind":"vxctl","vxAct":"play"})").vxAct, "play");
  EXPECT_EQ(Action(R"({"kind":"vxseek"})").vxAct, "");

  const ZvAction wol = Action(R"({"kind":"wol","mac":"AA:BB","ip":"10.0.0.9"})");
  EXPECT_EQ(wol.kind, ZvActionKind::SysCtl);
  EXPECT_EQ(wol.kindText, "sysctl");
  EXPECT_EQ(wol.sysOp, "wake");
  EXPECT_EQ(wol.sysMac, "AA:BB");
  EXPECT_EQ(wol.sysIp, "10.0.0.9");
  const ZvAction wol2 = Action(R"({"kind":"wol","mac":"AA:BB","sysmac":"CC:DD","sysip":"s","sysop":"x"})");
  EXPECT_EQ(wol2.sysMac, "CC:DD");
  EXPECT_EQ(wol2.sysIp, "s");
  EXPECT_EQ(wol2.sysOp, "wake");
}

TEST(ActionReader, SeekPosition) {
  struct Case {
    const char* json;
    std::optional<double> want;  // none = the read fails
  };
  const Case cases[] = {
      {"{}", -1.0},
      {R"({"vxSeek":null})", -1.0},
      {R"({"vxSeek":42.5})", 42.5},
      {R"({"vxSeek":7})", 7.0},
      {R"({"vxSeek":true})", 1.0},
      {R"({"vxSeek":false})", 0.0},
      {R"({"vxSeek":"12.5"})", 12.5},
      {R"({"vxSeek":" -3 "})", -3.0},
      {R"({"vxSeek":{}})", std::nullopt},
      {R"({"vxSeek":[]})", std::nullopt},
      {R"({"vxSeek":"abc"})", std::nullopt},
      {R"({"vxSeek":"12,5"})", std::nullopt},
      {R"({"vxSeek":""})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    if (c.want) {
      EXPECT_EQ(Action(c.json).vxSeekPct, *c.want);
    } else {
      EXPECT_THROW(Action(c.json), ZvReadFault);
    }
  }
}

TEST(ActionReader, FieldsAndRunTargets) {
  const ZvAction a = Action(R"({"kind":"run","swid":"w","swvis":-1,"swen":2,"swtab":"t2","cmdset":"s","cmdnode":"n",
    "cmdgrp":"g","valuePercent":true,"pjon":false,
    "targets":[{"page":"p","widget":"b1","ms":0},{"page":"p"},5,{"widget":"b2"}]})");
  EXPECT_EQ(a.swTarget, "w");
  EXPECT_EQ(a.swVis, -1);
  EXPECT_EQ(a.swEn, 2);
  EXPECT_EQ(a.swTab, "t2");
  EXPECT_EQ(a.cmdSetId, "s");
  EXPECT_EQ(a.cmdNodeId, "n");
  EXPECT_EQ(a.cmdGroupId, "g");
  EXPECT_TRUE(a.valuePercent);
  EXPECT_FALSE(a.pjOn);
  const std::vector<ZvRunTarget> want = {{"p", "b1", 0}, {"", "b2", 500}};
  EXPECT_EQ(a.runTargets, want);
  EXPECT_TRUE(Action(R"({"kind":"run","targets":[{"page":"p"},"x"]})").runTargets.empty());
  EXPECT_THROW(ZvAction::FromJObject(Json(5)), ZvReadFault);
}

ZvCmdSet Set() {
  return ZvCmdSet::FromJObject(Json::parse(R"({"id":"s","name":"开馆",
    "groups":[{"id":"g1","name":"灯光"},{"id":""},5,{"id":"g2"},{"id":"ring"}],
    "nodes":[{"id":"start","act":{"kind":"start"},"grp":"g1"},
             {"id":"a","grp":"g1","title":"A","x":10,"y":20,"act":{"kind":"delay","ms":50}},
             {"id":"b","grp":"g1"},
             {"id":"c","grp":"g1"},
             {"id":"x","grp":"g2"},
             {"id":""},
             {"id":"a","grp":"g2"},
             {"id":"r1","grp":"ring"},{"id":"r2","grp":"ring"}],
    "edges":[{"from":"start","to":"a"},{"from":"a","to":"b","ms":100},{"from":"x","to":"c"},
             {"from":"","to":"a"},{"from":"b"},{"from":"b","to":"ghost"},
             {"from":"r1","to":"r2"},{"from":"r2","to":"r1"}]})"));
}

TEST(CmdSet, ReadsAndSkips) {
  const ZvCmdSet s = Set();
  EXPECT_EQ(s.name, "开馆");
  ASSERT_EQ(s.groups.size(), 3u);
  EXPECT_EQ(s.groups[1].name, "分组");
  ASSERT_EQ(s.nodes.size(), 8u);
  EXPECT_EQ(s.nodes[1].act.kindText, "delay");
  EXPECT_EQ(s.nodes[1].act.delayMs, 50);
  EXPECT_EQ(s.nodes[1].x, 10);
  EXPECT_EQ(s.nodes[2].act, ZvAction{});
  ASSERT_EQ(s.edges.size(), 6u);  // the edge to a missing node stays
  EXPECT_EQ(s.edges[1].delayMs, 100);
  EXPECT_EQ(s.edges[0].delayMs, 500);
}

TEST(CmdSet, GraphQueries) {
  const ZvCmdSet s = Set();
  EXPECT_EQ(s.FindNode("a"), &s.nodes[1]);  // the first of two nodes "a"
  EXPECT_EQ(s.FindNode(""), nullptr);
  EXPECT_EQ(s.FindNode("ghost"), nullptr);
  EXPECT_EQ(s.FindGroup("g2"), &s.groups[1]);
  EXPECT_EQ(s.FindGroup(""), nullptr);

  EXPECT_TRUE(s.IsInnerEdge(&s.edges[1], "g1"));  // a -> b
  EXPECT_FALSE(s.IsInnerEdge(&s.edges[1], ""));
  EXPECT_FALSE(s.IsInnerEdge(&s.edges[1], "g2"));
  EXPECT_FALSE(s.IsInnerEdge(&s.edges[2], "g1"));  // from a node of another group
  EXPECT_FALSE(s.IsInnerEdge(&s.edges[3], "g1"));  // to a missing node
  EXPECT_FALSE(s.IsInnerEdge(nullptr, "g1"));

  // start is skipped, a and b have inner incoming edges, c's only edge comes from outside.
  EXPECT_EQ(s.GroupEntryNodes("g1"), std::vector<std::string>{"c"});
  // The second node "a" is judged by the group of the first: the edge start -> a is not inner.
  EXPECT_EQ(s.GroupEntryNodes("g2"), (std::vector<std::string>{"x", "a"}));
  EXPECT_TRUE(s.GroupEntryNodes("ring").empty());
  EXPECT_TRUE(s.GroupEntryNodes("").empty());
  EXPECT_TRUE(s.GroupEntryNodes("nope").empty());
}

}  // namespace
