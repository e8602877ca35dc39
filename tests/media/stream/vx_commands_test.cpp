// The command requests of a player panel against the fake Vexlo and Qzora servers: each exact
// request and the status texts their replies show.
#include "media/stream/ZvVxCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "media/stream/ZvVxBridge.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "platform/sys/Clock.h"
#include "platform/sys/WorkerPool.h"
#include "support/FakeMediaServer.h"

namespace {

// Sends panel commands through ZvVxCommands and checks the exact request that reaches each fake
// server and the status texts that result. FakeSide plays the panel: it hands out the project and
// the per-widget state, and records each status as the owner id, a '|' and the message. The
// fixture fills a project with widgets that point at the servers directly, through an owner, or
// nowhere. A test then issues a command, polls the call until it is done and compares both sides.
class FakeSide : public ZvVxPanelSide {
 public:
  const ZvProject* Project() const override { return project.get(); }
  // operator[] creates an empty entry for an unknown widget id. References into a std::map stay
  // valid when others are added, so returning one is sound.
  const ZvVxRt& VxRtOf(const ZvWidget& w) override { return rts[w.id]; }
  const ZvQzCache& QzCacheOf(const ZvWidget& w) override { return caches[w.id]; }
  void VxStat(const std::string& msg, const std::string& oid) override { stats.push_back(oid + "|" + msg); }

  std::shared_ptr<ZvProject> project;
  std::map<std::string, ZvVxRt> rts;
  std::map<std::string, ZvQzCache> caches;
  // Grows until a test clears it. An empty owner id with an empty message is recorded as "|".
  std::vector<std::string> stats;
};

ZvWidget Widget(const std::string& id, const std::string& type) {
  ZvWidget w;
  w.id = id;
  w.SetType(type);
  return w;
}

class VxCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both servers must be up before their host and port are copied into the widgets below.
    ASSERT_TRUE(_vx.Ready());
    ASSERT_TRUE(_qz.Ready());
    ZvWidget vx = Widget("vx", "vexlo");
    vx.vxIp = _vx.Host();
    vx.vxPort = _vx.Port();
    ZvWidget qz = Widget("qz", "qzora");
    qz.qzIp = _qz.Host();
    qz.qzPort = _qz.Port();
    // The control bars carry no address of their own and reach a server only through the panel
    // named in vxOwner.
    ZvWidget bar = Widget("bar", "vxctl");
    bar.vxOwner = "vx";
    ZvWidget qbar = Widget("qbar", "vxctl");
    qbar.vxOwner = "qz";
    // Names an owner that is not in the project, so the lookup finds no panel.
    ZvWidget lost = Widget("lost", "vxctl");
    lost.vxOwner = "nope";
    // This panel exists but has no address, unlike the missing owner above. Both must lead to no
    // request.
    ZvWidget noAddr = Widget("noaddr", "vexlo");
    ZvWidget barNoAddr = Widget("barnoaddr", "vxctl");
    barNoAddr.vxOwner = "noaddr";
    ZvWidget alone = Widget("alone", "vxctl");  // no owner named and no address of its own
    _side.project = std::make_shared<ZvProject>();
    _side.project->pages.resize(1);
    // The list holds copies, so a change to the local widgets after this line would not reach the
    // project.
    _side.project->pages[0].widgets = {vx, qz, bar, qbar, lost, noAddr, barNoAddr, alone};
    // This is the 2 that shows up as "win":2 in the expected Vexlo bodies.
    _side.rts["vx"].win = 2;
  }
  // The id must be one from SetUp, because the lookup result is dereferenced directly.
  const ZvWidget& W(const std::string& id) { return *_side.project->FindWidgetById(id); }

  // Polls the call once a "frame" until its reply is in; the real-time deadline only catches a hang.
  static void Finish(const std::shared_ptr<ZvVxCall>& call) {
    // VxPlay and the others return null when they send nothing, so this comes before the first
    // Poll. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(call);
    auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!call->Poll()) {
      ASSERT_LT(std::chrono::steady_clock::now(), hang);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  static void ExpectRequest(FakeMediaServer& srv, const std::string& line, const std::string& body) {
    auto req = srv.NextRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ((*req)["line"], line + " HTTP/1.1");
    EXPECT_EQ((*req)["body"], body);
    // No test here logs in, so the bridge has no cookie to send.
    EXPECT_TRUE(FakeMediaServer::HeaderValues(*req, "Cookie").empty());
  }

  FakeMediaServer _vx{"vexlo"};
  FakeMediaServer _qz{"qzora"};
  platform::ManualClock _clock;
  platform::WorkerPool _pool{2, 8};
  FakeSide _side;
  ZvVxBridge _bridge{_pool, _clock};
  // Declared last because it refers to _bridge and _side, and _bridge in turn to _pool and _clock.
  // Members are destroyed in reverse order, so each user goes before what it uses.
  ZvVxCommands _cmds{_bridge, _side};
};

TEST_F(VxCommandsTest, PlayAFile) {
  // The space, quotes, slash and non-ASCII letters put both the JSON escaping (Vexlo) and the
  // query escaping (Qzora) to work.
  const std::string rel = "video/开场 \"1\".mp4";
  struct Case {
    const char* name;
    std::string panel, libId;
    Json reply;
    std::string line, body;
    std::vector<std::string> stats;
  };
  // Each play records one empty message. A Vexlo failure adds a second with the reply's text, or
  // "HTTP 401" when that body is empty. The Qzora case answered with 500 adds nothing, as that
  // reply is not judged.
  const Case cases[] = {
      {"vexlo",
       "vx",
       "",
       Json{{"body", "{\"ok\":true}"}},
       "POST /api/play",
       R"({"win":2,"rel":"video/开场 \"1\".mp4"})",
       {"|"}},
      {"vexlo empty reply is success",
       "vx",
       "",
       Json{{"body", ""}},
       "POST /api/play",
       R"({"win":2,"rel":"video/开场 \"1\".mp4"})",
       {"|"}},
      {"vexlo refused",
       "vx",
       "",
       Json{{"status", 500}, {"body", "文件不存在"}},
       "POST /api/play",
       R"({"win":2,"rel":"video/开场 \"1\".mp4"})",
       {"|", "|播放失败：文件不存在"}},
      {"vexlo login asked",
       "vx",
       "",
       Json{{"status", 401}, {"body", ""}},
       "POST /api/play",
       R"({"win":2,"rel":"video/开场 \"1\".mp4"})",
       {"|", "|播放失败：HTTP 401"}},
      {"qzora main by default",
       "qz",
       "",
       Json{{"status", 500}},
       "GET /api/item/play?id=main&name=video%2f%e5%bc%80%e5%9c%ba+%221%22.mp4",
       "",
       {"|"}},
      {"qzora chosen library",
       "qz",
       "g 1",
       Json{{"body", "{}"}},
       "GET /api/item/play?id=g+1&name=video%2f%e5%bc%80%e5%9c%ba+%221%22.mp4",
       "",
       {"|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMediaServer& srv = c.panel == "vx" ? _vx : _qz;
    ASSERT_TRUE(srv.Route(c.panel == "vx" ? "/api/play" : "/api/item/play", c.reply));
    // An empty libId makes the request ask for id=main; "g 1" is sent as g+1.
    _side.caches[c.panel].libId = c.libId;
    _side.stats.clear();
    std::string base = c.panel == "vx" ? _vx.Base() : _qz.Base();
    Finish(_cmds.VxPlay(base, W(c.panel), rel));
    ExpectRequest(srv, c.line, c.body);
    EXPECT_EQ(_side.stats, c.stats);
  }
}

TEST_F(VxCommandsTest, PlayAGroup) {
  struct Case {
    const char* name;
    std::string panel;
    Json reply;
    std::string line, body;
    std::string stat;
  };
  // Unlike playing a file, success also leaves a text here, so each case records exactly one.
  // Qzora has no group request: the name travels as a command made of a fixed word, a space and
  // the group.
  const Case cases[] = {
      {"vexlo", "vx", Json{{"body", "{\"ok\":true}"}}, "POST /api/playgroup", R"({"win":2,"group":"展厅A"})",
       "|播放组：展厅A"},
      {"vexlo empty reply", "vx", Json{{"body", ""}}, "POST /api/playgroup", R"({"win":2,"group":"展厅A"})",
       "|播放组：展厅A"},
      {"vexlo refused", "vx", Json{{"status", 404}, {"body", "无此组"}}, "POST /api/playgroup",
       R"({"win":2,"group":"展厅A"})", "|播放失败：无此组"},
      {"qzora, reply unread", "qz", Json{{"status", 500}}, "GET /api/cmd?cmd=%e5%88%97%e8%a1%a8+%e5%b1%95%e5%8e%85A",
       "", "|播放组：展厅A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMediaServer& srv = c.panel == "vx" ? _vx : _qz;
    ASSERT_TRUE(srv.Route(c.panel == "vx" ? "/api/playgroup" : "/api/cmd", c.reply));
    _side.stats.clear();
    Finish(_cmds.VxPlayGroup(srv.Base(), W(c.panel), "展厅A"));
    ExpectRequest(srv, c.line, c.body);
    EXPECT_EQ(_side.stats, std::vector<std::string>{c.stat});
  }
  _side.stats.clear();
  // An empty group name is refused before anything is sent, with a null call and no status text.
  EXPECT_EQ(_cmds.VxPlayGroup(_vx.Base(), W("vx"), ""), nullptr);
  EXPECT_EQ(_cmds.VxPlayGroup(_qz.Base(), W("qz"), ""), nullptr);
  EXPECT_TRUE(_side.stats.empty());
}

TEST_F(VxCommandsTest, ControlBarCommandsAndSeeks) {
  struct Case {
    const char* name;
    std::string widget, act;
    double sec;               // < 0: a command, else a seek of that widget
    FakeMediaServer* server;  // nullptr: nothing is sent
    std::string line, body;
  };
  // Vexlo gets the command word unchanged, while Qzora gets a mapped one: volup becomes vol+, sent
  // as vol%2b. pptlast maps to an empty word, so no request is made. Seeks carry two decimals for
  // Vexlo (75.456 gives 75.46) and one for Qzora.
  const Case cases[] = {
      {"vexlo owner", "bar", "pause", -1, &_vx, "POST /api/playctl", R"({"win":2,"act":"pause"})"},
      {"vexlo word unchanged", "bar", "pptlast", -1, &_vx, "POST /api/playctl", R"({"win":2,"act":"pptlast"})"},
      {"the panel itself", "vx", "next", -1, &_vx, "POST /api/playctl", R"({"win":2,"act":"next"})"},
      {"qzora owner", "qbar", "volup", -1, &_qz, "GET /api/cmd?cmd=vol%2b", ""},
      {"qzora mapped", "qbar", "pptfirst", -1, &_qz, "GET /api/cmd?cmd=media-1", ""},
      {"qzora has no pptlast", "qbar", "pptlast", -1, nullptr, "", ""},
      {"owner missing", "lost", "pause", -1, nullptr, "", ""},
      {"owner without address", "barnoaddr", "pause", -1, nullptr, "", ""},
      {"no owner at all", "alone", "pause", -1, nullptr, "", ""},
      {"vexlo seek", "vx", "", 100, &_vx, "POST /api/playctl", R"({"win":2,"act":"seek:100.00"})"},
      {"vexlo seek decimals", "vx", "", 75.456, &_vx, "POST /api/playctl", R"({"win":2,"act":"seek:75.46"})"},
      {"qzora seek", "qz", "", 20, &_qz, "GET /api/cmd?cmd=seek+20.0", ""},
      {"seek without address", "noaddr", "", 5, nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sign of sec picks the method, so a seek to 0 would still count as a seek.
    auto call = c.sec < 0 ? _cmds.VxCtlOn(W(c.widget), c.act) : _cmds.VxSeekTo(W(c.widget), c.sec);
    if (!c.server) {
      EXPECT_EQ(call, nullptr);
      // There is no request to take here; the totals after the loop cover these cases.
      continue;
    }
    Finish(call);
    ExpectRequest(*c.server, c.line, c.body);
  }
  // Nothing went out for the refused cases.
  EXPECT_EQ(_vx.Records("REQ ").size(), 5u);
  // The three are volup, pptfirst and the seek. The five for Vexlo are pause, pptlast, next and
  // two seeks, so a stray request from a refused case would change a total.
  EXPECT_EQ(_qz.Records("REQ ").size(), 3u);
  EXPECT_TRUE(_side.stats.empty());
}

TEST_F(VxCommandsTest, ARepliedCallAfterItsCommandsAreGoneShowsNothing) {
  ASSERT_TRUE(_vx.Route("/api/play", Json{{"status", 500}, {"body", "x"}}));
  std::shared_ptr<ZvVxCall> call;
  {
    // These commands live only in this scope, while the bridge, the side and the returned call
    // outlive them.
    ZvVxCommands cmds(_bridge, _side);
    call = cmds.VxPlay(_vx.Base(), W("vx"), "a.mp4");
  }
  // Drops what VxPlay recorded when it started, so anything found later must come from the reply.
  _side.stats.clear();
  // The reply is a 500, which would normally add a failure text. The handler has to notice that
  // its commands object is gone and leave the side alone.
  Finish(call);
  EXPECT_TRUE(_side.stats.empty());
}

}  // namespace
