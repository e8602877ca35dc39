// Echo routing: endpoint resolution of targets, agent addresses and ports, "echo.cfg" to ready
// agents only, and the per-view override queries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HostTestKit.h"
#include "host/ZvEchoRouter.h"

using namespace hosttest;
using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

namespace {

class EchoRouterTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    Use(R"({"targets":[{"id":"PC1","ip":"127.0.0.20"},{"id":"bare","ip":""}],"pages":[{"id":"p"}]})");
  }
  void AddAgent(int conn, const std::string& id, const std::string& ip, int echoPort, const std::string& name,
                bool editor = false, bool ready = true) {
    ZvLinkPeerInfo info;
    info.conn = conn;
    info.id = id;
    info.ip = ip;
    info.echoPort = echoPort;
    info.name = name;
    info.editor = editor;
    info.ready = ready;
    peers->Add(info);
  }
  ZvHost::EchoEndpoint Resolve(const std::string& target, bool on = true) {
    return host->ResolveEcho(target, on, 70, 1280, 20);
  }
  static std::string Where(const ZvHost::EchoEndpoint& e) { return e.host + ":" + std::to_string(e.port); }
};

constexpr const char* kCfg = R"({"t":"echo.cfg","on":true,"quality":70,"maxW":1280,"fps":20})";

TEST_F(EchoRouterTest, ProjectTargetResolvesToTheAgentAtItsAddressAndTellsIt) {
  AddAgent(2, "agentA", "127.0.0.20", 25000, "展台电脑");
  auto e = Resolve("PC1");
  EXPECT_EQ(Where(e), "127.0.0.20:25000");
  EXPECT_EQ(e.name, "展台电脑");
  EXPECT_TRUE(e.on && e.remote);
  EXPECT_EQ(e.note, "");
  EXPECT_THAT(peers->sent, ElementsAre(std::string("2:") + kCfg));
  EXPECT_TRUE(log.Has("回显请求 -> 展台电脑 (127.0.0.20:25000) [按 IP 直连]"));
}

TEST_F(EchoRouterTest, AgentIdResolvesToItsAddressAndAnnouncedPort) {
  AddAgent(3, "agentB", "127.0.0.30", 0, "B");
  AddAgent(4, "ed", "127.0.0.40", 26000, "编辑器", /*editor=*/true);
  auto e = Resolve(" agentB ");
  EXPECT_EQ(Where(e), "127.0.0.30:24692") << "a port not above 0 is the default";
  EXPECT_EQ(e.name, "B");
  EXPECT_THAT(peers->sent, ElementsAre(std::string("3:") + kCfg));
  EXPECT_TRUE(log.Has("回显请求 -> B (127.0.0.30:24692) [远端被控端]"));

  // An editor registered under the id is no echo source: the id is read as an address.
  peers->sent.clear();
  e = Resolve("ed");
  EXPECT_EQ(Where(e), "ed:24692");
  EXPECT_EQ(e.name, "ed");
  EXPECT_TRUE(peers->sent.empty());
}

TEST_F(EchoRouterTest, AddressesTakeTheirPortUnlessAnAgentThereAnnouncesOne) {
  struct Case {
    std::string target, where, name;
  };
  const Case withoutAgent[] = {
      {"127.0.0.9:7000", "127.0.0.9:7000", "127.0.0.9"},
      {"127.0.0.9:0", "127.0.0.9:24692", "127.0.0.9"},
      {"127.0.0.9:70000", "127.0.0.9:24692", "127.0.0.9"},
      {"127.0.0.9:x", "127.0.0.9:24692", "127.0.0.9"},
      {"127.0.0.9", "127.0.0.9:24692", "127.0.0.9"},
      {"  pc9  ", "pc9:24692", "pc9"},
      {"bare", "bare:24692", "bare"},
  };
  for (const Case& c : withoutAgent) {
    SCOPED_TRACE(c.target);
    auto e = Resolve(c.target);
    EXPECT_EQ(Where(e), c.where);
    EXPECT_EQ(e.name, c.name);
    EXPECT_TRUE(e.on && e.remote);
  }
  EXPECT_TRUE(peers->sent.empty());

  AddAgent(5, "quiet", "127.0.0.9", 0, "");
  AddAgent(6, "agentC", "127.0.0.9", 25000, "C");
  auto e = Resolve("127.0.0.9:7000");
  EXPECT_EQ(Where(e), "127.0.0.9:7000") << "the first agent at the address decides, and it announced no port";
  EXPECT_EQ(e.name, "127.0.0.9");
  EXPECT_THAT(peers->sent, ElementsAre(std::string("5:") + kCfg));

  peers->peers.erase(peers->peers.begin());
  peers->sent.clear();
  e = Resolve("127.0.0.9:7000");
  EXPECT_EQ(Where(e), "127.0.0.9:25000");
  EXPECT_EQ(e.name, "C");
  EXPECT_THAT(peers->sent, ElementsAre(std::string("6:") + kCfg));
}

TEST_F(EchoRouterTest, AnAgentThatDidNotSayHelloIsFoundButNotTold) {
  AddAgent(7, "", "127.0.0.50", 25001, "late", false, /*ready=*/false);
  auto e = Resolve("127.0.0.50");
  EXPECT_EQ(Where(e), "127.0.0.50:25001");
  EXPECT_TRUE(peers->sent.empty());
}

TEST_F(EchoRouterTest, MissingInvalidAndStoppedTargetsGiveNoEndpoint) {
  AddAgent(2, "agentA", "127.0.0.20", 25000, "A");
  struct Case {
    std::string target;
    bool on;
    std::string note, line;
  };
  const std::string missing = "未指定回显目标（请在编辑器为回显控件选择被控端或填写 IP）";
  const Case cases[] = {
      {"", true, missing, "回显请求缺少目标 —— 不显示画面（本机回显已移除）"},
      {" local ", true, missing, "回显请求缺少目标"},
      {"hub", true, missing, "回显请求缺少目标"},
      {"host", true, missing, "回显请求缺少目标"},
      {"a b", true, "回显目标无效：a b", "回显目标无效: a b"},
      {"pc/1", true, "回显目标无效：pc/1", "回显目标无效: pc/1"},
      {"pc\\1", true, "回显目标无效：pc\\1", "回显目标无效: pc\\1"},
      {":5000", true, "回显目标无效：:5000", "回显目标无效: :5000"},
      {"PC1", false, "已停止", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    log.Clear();
    auto e = Resolve(c.target, c.on);
    EXPECT_FALSE(e.on);
    EXPECT_FALSE(e.remote);
    EXPECT_EQ(Where(e), ":24692");
    EXPECT_EQ(e.name, "");
    EXPECT_EQ(e.note, c.note);
    if (!c.line.empty()) {
      EXPECT_TRUE(log.Has(c.line));
    }
    EXPECT_FALSE(log.Has("回显请求 ->"));
  }
  EXPECT_TRUE(peers->sent.empty());
}

TEST_F(EchoRouterTest, OverridesReplaceAViewsOwnSettings) {
  ZvEchoRouter& echo = host->Echo();
  echo.SetOverride("ev1", {"pc7", false, 40, 0});
  echo.SetOverride("ev2", {"pc8", true, 0, 12});
  echo.SetOverride("ev3", {"", false, 0, 0});
  struct Case {
    std::string id;
    std::string src;
    bool off;
    int quality, fps;
  };
  const Case cases[] = {
      {"ev1", "pc7", false, 40, 30},  {"ev2", "", true, 60, 12},  {"ev3", "own", false, 60, 30},
      {"none", "own", false, 60, 30}, {"", "own", false, 60, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(echo.EchoSrcFor(c.id, "own"), c.src);
    EXPECT_EQ(echo.EchoOffFor(c.id), c.off);
    EXPECT_EQ(echo.EchoQualityFor(c.id, 60), c.quality);
    EXPECT_EQ(echo.EchoFpsFor(c.id, 30), c.fps);
  }
}

TEST_F(EchoRouterTest, EchoCommandsGoToReadyPeersWithTheirSetMembersOnly) {
  peers->AddPeer(2, true);
  peers->AddPeer(3, false);
  host->Echo().SendEchoCmd(true, "ev1", "", 0, 15);
  host->Echo().SendEchoCmd(false, "", "pc1", 50, 0);
  EXPECT_THAT(peers->sent, ElementsAre(R"(2:{"t":"echo.cmd","on":true,"widget":"ev1","fps":15})",
                                       R"(2:{"t":"echo.cmd","on":false,"src":"pc1","quality":50})"));
}

}  // namespace
