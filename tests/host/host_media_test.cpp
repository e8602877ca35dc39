// The run host's media commands against the fake servers: actions and name fallbacks, each by
// the exact request it sends, or by sending nothing.
#include <gtest/gtest.h>

#include "host/HostTestKit.h"
#include "host/ZvMediaBridge.h"
#include "host/ZvMediaSeam.h"
#include "model/ZvAction.h"
#include "support/FakeMediaServer.h"

namespace {

using hosttest::HostFixture;

class HostMediaTest : public HostFixture {
 protected:
  static void SetUpTestSuite() {
    vx = new FakeMediaServer("vexlo");
    qz = new FakeMediaServer("qzora");
  }
  static void TearDownTestSuite() {
    delete vx;
    delete qz;
  }
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(vx->Ready() && qz->Ready());
    host->SetMediaSeam(MakeMediaBridge(*host));
    Json vxw = {{"id", "vx"}, {"type", "vexlo"}, {"vxIp", vx->Host()}, {"vxPort", vx->Port()}, {"vxW", 3}};
    Json qzw = {{"id", "qz"}, {"type", "qzora"}, {"qzIp", qz->Host() + ":1"}, {"qzPort", qz->Port()}};
    Json none = {{"id", "none"}, {"type", "vexlo"}};
    Json stop = {{"id", "stop"}, {"type", "button"}, {"name", "暂停播放"}};
    Json slider = {{"id", "sl"}, {"type", "slider"}, {"vxOw", "vx"}};
    Json qslider = {{"id", "qsl"}, {"type", "slider"}, {"vxOw", "qz"}};
    Json lost = {{"id", "lost"}, {"type", "slider"}, {"vxOw", "none"}};
    Json page = {{"id", "p"}, {"widgets", {vxw, qzw, none, stop, slider, qslider, lost}}};
    Use(ZvJson::Dump(Json{{"name", "m"}, {"startPage", "p"}, {"pages", {page}}}));
  }
  void TearDown() override {
    HostFixture::TearDown();
    ASSERT_TRUE(vx->Reset());
    ASSERT_TRUE(qz->Reset());
    for (auto* s : {vx, qz}) EXPECT_TRUE(s->TakeAllRequests());
  }
  void Act(const Json& action, const std::string& value = "") {
    host->RunOneAction(ZvAction::FromJObject(action), 0, nullptr, value);
    Settle();
  }
  // Request lines and bodies ("GET /x" or "POST /x {body}") that arrive within a short while.
  static std::vector<std::string> Seen(FakeMediaServer& s) {
    std::vector<std::string> out;
    while (auto req = s.NextRequest(150)) {
      std::string line = (*req)["line"].get<std::string>();
      line = line.substr(0, line.rfind(" HTTP/"));
      std::string body = (*req)["body"].get<std::string>();
      out.push_back(body.empty() ? line : line + " " + body);
    }
    return out;
  }

  static FakeMediaServer* vx;
  static FakeMediaServer* qz;
};
FakeMediaServer* HostMediaTest::vx = nullptr;
FakeMediaServer* HostMediaTest::qz = nullptr;

TEST_F(HostMediaTest, ActionsAndFallbacksByTheirExactRequests) {
  const std::string vstate = "GET /api/pad/state?win=3";
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<std::pair<std::string, Json>> vxRoutes, qzRoutes;
    std::vector<std::string> toVx, toQz;
  };
  const Json dur200 = {{"body", R"({"durSec":200})"}};
  const Case cases[] = {
      {"fallback seek of 50 of 200 s",
       [&] { host->HandleLocalEvent("sl", "change", "50"); },
       {{"/api/pad/state", dur200}},
       {},
       {vstate, R"(POST /api/playctl {"win":3,"act":"seek:100.00"})"},
       {}},
      {"fallback seek is not limited",
       [&] { host->HandleLocalEvent("sl", "change", "150"); },
       {{"/api/pad/state", dur200}},
       {},
       {vstate, R"(POST /api/playctl {"win":3,"act":"seek:300.00"})"},
       {}},
      {"fallback seek with the state failing",
       [&] { host->HandleLocalEvent("sl", "change", "50"); },
       {{"/api/pad/state", {{"status", 500}}}},
       {},
       {vstate, R"(POST /api/playctl {"win":3,"act":"seek"})"},
       {}},
      {"fallback seek without a duration",
       [&] { host->HandleLocalEvent("sl", "change", "50"); },
       {{"/api/pad/state", {{"body", R"({"durSec":0.1})"}}}},
       {},
       {vstate, R"(POST /api/playctl {"win":3,"act":"seek"})"},
       {}},
      {"fallback by name to the first player",
       [&] { host->HandleLocalEvent("stop", "click", ""); },
       {},
       {},
       {R"(POST /api/playctl {"win":3,"act":"pause"})"},
       {}},
      {"fallback to a Qzora player seeks the Qzora way",
       [&] { host->HandleLocalEvent("qsl", "change", "50"); },
       {},
       {},
       {},
       {"GET /api/state", "GET /api/cmd?cmd=seek+40.0"}},
      {"fallback without an address sends nothing",
       [&] { host->HandleLocalEvent("lost", "change", "50"); },
       {},
       {},
       {},
       {}},
      {"vxseek of 25 % on Vexlo",
       [&] {
         Act({{"kind", "vxseek"}, {"vxOw2", "vx"}, {"vxSeek", 25}});
       },
       {},
       {},
       {vstate, R"(POST /api/playctl {"win":3,"act":"seek:60.00"})"},
       {}},
      {"vxseek of 25 % of an 80 s video on Qzora",
       [&] {
         Act({{"kind", "vxseek"}, {"vxOw2", "qz"}, {"vxSeek", 25}});
       },
       {},
       {},
       {},
       {"GET /api/state", "GET /api/cmd?cmd=seek+20.0"}},
      {"a Qzora seek goes out whatever its command word",
       [&] {
         Act({{"kind", "vxseek"}, {"vxOw2", "qz"}, {"vxAct", "pptlast"}}, "50");
       },
       {},
       {},
       {},
       {"GET /api/state", "GET /api/cmd?cmd=seek+40.0"}},
      {"no Qzora seek without a video",
       [&] {
         Act({{"kind", "vxseek"}, {"vxOw2", "qz"}, {"vxSeek", 25}});
       },
       {},
       {{"/api/state", {{"body", R"({"playback":{"video":false,"duration":80}})"}}}},
       {},
       {"GET /api/state"}},
      {"no Qzora seek without a state",
       [&] {
         Act({{"kind", "vxseek"}, {"vxOw2", "qz"}, {"vxSeek", 25}});
       },
       {},
       {{"/api/state", {{"body", "[]"}}}},
       {},
       {"GET /api/state"}},
      {"pptlast on Qzora sends nothing",
       [&] {
         Act({{"kind", "vxctl"}, {"vxOw2", "qz"}, {"vxAct", "pptlast"}});
       },
       {},
       {},
       {},
       {}},
      {"pptlast on Vexlo",
       [&] {
         Act({{"kind", "vxctl"}, {"vxOw2", "vx"}, {"vxAct", "pptlast"}});
       },
       {},
       {},
       {R"(POST /api/playctl {"win":3,"act":"pptlast"})"},
       {}},
      {"volup on Qzora",
       [&] {
         Act({{"kind", "vxctl"}, {"vxOw2", "qz"}, {"vxAct", "volup"}});
       },
       {},
       {},
       {},
       {"GET /api/cmd?cmd=vol%2b"}},
      {"pptfirst on Qzora",
       [&] {
         Act({{"kind", "vxctl"}, {"vxOw2", "qz"}, {"vxAct", "pptfirst"}});
       },
       {},
       {},
       {},
       {"GET /api/cmd?cmd=media-1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vx->Reset());
    ASSERT_TRUE(qz->Reset());
    for (const auto& [k, r] : c.vxRoutes) ASSERT_TRUE(vx->Route(k, r));
    for (const auto& [k, r] : c.qzRoutes) ASSERT_TRUE(qz->Route(k, r));
    c.run();
    Settle();
    EXPECT_EQ(Seen(*vx), c.toVx);
    EXPECT_EQ(Seen(*qz), c.toQz);
  }
}

TEST_F(HostMediaTest, ThePanelsLiveWindowIsAddressed) {
  host->onVxWin = [](const std::string& id) { return id == "vx" ? 5 : 0; };
  Act({{"kind", "vxctl"}, {"vxOw2", "vx"}, {"vxAct", "next"}});
  EXPECT_EQ(Seen(*vx), std::vector<std::string>{R"(POST /api/playctl {"win":5,"act":"next"})"});
  host->onVxWin = [](const std::string&) { return 0; };
  host->HandleLocalEvent("stop", "click", "");
  Settle();
  EXPECT_EQ(Seen(*vx), std::vector<std::string>{R"(POST /api/playctl {"win":3,"act":"pause"})"});
}

TEST_F(HostMediaTest, BaseAddressesAndTheRunLines) {
  hosttest::LogCapture log;
  EXPECT_EQ(host->Media().VxBaseUrlOf(*host->FindWidgetById("vx")), vx->Base());
  // The port written into the address gives way to the panel's own.
  EXPECT_EQ(host->Media().VxBaseUrlOf(*host->FindWidgetById("qz")), qz->Base());
  EXPECT_EQ(host->Media().VxBaseUrlOf(*host->FindWidgetById("none")), "");
  host->HandleLocalEvent("lost", "change", "50");
  host->HandleLocalEvent("sl", "change", "50");
  Settle();
  EXPECT_TRUE(log.Has("兜底：Vexlo 没配 IP"));
  EXPECT_TRUE(log.Has("兜底(名字→指令) → " + vx->Base() + " win=3 seek"));
}

}  // namespace
