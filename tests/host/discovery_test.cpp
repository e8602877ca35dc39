// Discovery: probe answers, the description, beacons, the announced address and socket recovery.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "host/FakeLinkHost.h"
#include "host/ZvDiscovery.h"
#include "platform/net/Interfaces.h"
#include "platform/net/Udp.h"

namespace {

int BoundPort(const platform::Socket& s) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(s.Fd(), reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// A port no one holds right now.
int FreeUdpPort() {
  std::string err;
  platform::Socket s = platform::UdpOpen(0, false, &err);
  return BoundPort(s);
}

std::optional<platform::UdpPacket> Receive(platform::Socket& s, int ms) {
  platform::UdpPacket p;
  std::string err;
  if (platform::UdpRecvFrom(s, ms, &p, &err) != platform::IoStatus::Ok) return std::nullopt;
  return p;
}

ZvDiscovery::Config LoopbackConfig(int port, int beaconPort) {
  ZvDiscovery::Config c;
  c.port = port;
  c.beaconPort = beaconPort;
  c.broadcastIp = "127.0.0.1";
  c.beaconEveryMs = 3000;
  c.rebuildPauseMs = 10;
  c.localIp = [] { return std::string("127.0.0.1"); };
  return c;
}

TEST(Discovery, DescriptionMembersInOrder) {
  FakeLinkHost host;
  ZvDiscovery d(host, LoopbackConfig(0, 0));
  EXPECT_EQ(d.DiscoveryJson(),
            "{\"name\":\"测试 Pad端\",\"ip\":\"127.0.0.1\",\"port\":24690,\"echoPort\":24692,\"protoVer\":1,"
            "\"kind\":\"android\",\"project\":\"\"}");
  auto p = std::make_shared<ZvProject>();
  p->name = "展厅";
  host.SetProject(p);
  EXPECT_NE(d.DiscoveryJson().find("\"project\":\"展厅\""), std::string::npos);
}

TEST(Discovery, ProbesAreAnsweredToTheirSourcePort) {
  FakeLinkHost host;
  std::string err;
  platform::Socket udp = platform::UdpOpen(0, false, &err);
  ASSERT_TRUE(udp.Valid()) << err;
  int port = BoundPort(udp);
  ZvDiscovery d(host, LoopbackConfig(port, FreeUdpPort()));
  d.Start(std::move(udp));

  platform::Socket probe = platform::UdpOpen(0, false, &err);
  int probePort = BoundPort(probe);
  struct Case {
    std::string text;
    bool answered;
  } cases[] = {{"ZV-FIND?V1", true},  {"ZV-FIND?V1 anything", true},
               {"ZV-FIND?V2", false}, {"zv-find?v1", false},
               {"ZV-FIND", false},    {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(platform::UdpSendTo(probe, "127.0.0.1", port, c.text, &err));
    // A valid probe after each case proves the loop still runs, and orders the answers.
    ASSERT_TRUE(platform::UdpSendTo(probe, "127.0.0.1", port, "ZV-FIND?V1#end", &err));
    int answers = 0;
    while (auto r = Receive(probe, 5000)) {
      EXPECT_EQ(r->fromPort, port);
      EXPECT_EQ(r->data, "ZV-HUB!V1|" + d.DiscoveryJson());
      ++answers;
      if (answers == (c.answered ? 2 : 1)) break;
    }
    EXPECT_EQ(answers, c.answered ? 2 : 1);
    EXPECT_FALSE(Receive(probe, 20));
  }
  (void)probePort;
}

TEST(Discovery, BeaconGoesToBroadcastAndTheAnnouncedNetwork) {
  FakeLinkHost host;
  std::string err;
  platform::Socket listen = platform::UdpOpen(0, false, &err);
  int beaconPort = BoundPort(listen);
  ZvDiscovery d(host, LoopbackConfig(FreeUdpPort(), beaconPort));
  ASSERT_TRUE(d.SendBeaconOnce(&err)) << err;
  // To 127.0.0.1 (the broadcast address of this test) and to 127.0.0.255.
  for (int i = 0; i < 2; ++i) {
    auto r = Receive(listen, 5000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data, "ZV-BEACON!V1|" + d.DiscoveryJson());
  }
}

TEST(Discovery, BeaconLoopSendsAtOnceAndStopsPromptly) {
  FakeLinkHost host;
  std::string err;
  platform::Socket listen = platform::UdpOpen(0, false, &err);
  auto cfg = LoopbackConfig(FreeUdpPort(), BoundPort(listen));
  cfg.beaconEveryMs = 600000;  // only the first beacon can arrive within the test
  ZvDiscovery d(host, cfg);
  d.Start(platform::UdpOpen(cfg.port, false, &err));
  EXPECT_TRUE(Receive(listen, 5000));
  d.Stop();  // must not wait out the beacon pause
  while (Receive(listen, 0)) {
  }
  EXPECT_FALSE(Receive(listen, 50));
}

TEST(Discovery, LocalIpSkipsDownAndLoopbackInterfaces) {
  using I = platform::NetInterface;
  struct Case {
    const char* name;
    std::vector<I> list;
    std::string ip;
  } cases[] = {
      {"none", {}, "127.0.0.1"},
      {"onlyLoopback", {I{"lo", "127.0.0.1", "255.0.0.0", true, true}}, "127.0.0.1"},
      {"secondInterface",
       {I{"lo", "127.0.0.1", "255.0.0.0", true, true}, I{"wlan0", "192.168.1.20", "255.255.255.0", true}},
       "192.168.1.20"},
      {"downSkipped", {I{"eth0", "10.0.0.2", "", false}, I{"wlan0", "10.1.0.3", "", true}}, "10.1.0.3"},
      {"noAddress", {I{"eth0", "", "", true}, I{"eth1", "172.16.0.9", "", true}}, "172.16.0.9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZvDiscovery::LocalIpOf(c.list), c.ip);
  }
}

// A socket that could not be made, or whose bind failed because the port was taken, fails its
// first receive; discovery then rebuilds it once the port is free.
TEST(Discovery, SocketIsRebuiltAfterAReceiveError) {
  for (bool unboundSocket : {false, true}) {
    SCOPED_TRACE(unboundSocket ? "unbound" : "none");
    FakeLinkHost host;
    std::string err;
    // Held without address reuse, so no other socket can bind the port.
    platform::Socket holder(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(::bind(holder.Fd(), reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    int port = BoundPort(holder);
    platform::Socket start;
    if (unboundSocket) {
      bool bound = true;
      start = platform::UdpOpenKeepUnbound(port, &bound, &err);
      ASSERT_TRUE(start.Valid());
      ASSERT_FALSE(bound);
      EXPECT_FALSE(err.empty());
    }
    holder.Close();
    ZvDiscovery d(host, LoopbackConfig(port, FreeUdpPort()));
    d.Start(std::move(start));
    platform::Socket probe = platform::UdpOpen(0, false, &err);
    std::optional<platform::UdpPacket> r;
    for (int i = 0; i < 250 && !r; ++i) {
      platform::UdpSendTo(probe, "127.0.0.1", port, "ZV-FIND?V1", &err);
      r = Receive(probe, 20);
    }
    ASSERT_TRUE(r);
    EXPECT_GE(d.Rebuilds(), 1);
    EXPECT_TRUE(host.WaitLine(unboundSocket ? "W:UDP 发现接收异常：socket not bound" : "W:UDP 发现接收异常："));
    EXPECT_TRUE(host.WaitLine("UDP 发现套接字已重建"));
  }
}

TEST(Discovery, NeverRebuiltAfterStop) {
  FakeLinkHost host;
  auto cfg = LoopbackConfig(FreeUdpPort(), FreeUdpPort());
  cfg.rebuildPauseMs = 600000;
  ZvDiscovery d(host, cfg);
  d.Start(platform::Socket());
  ASSERT_TRUE([&] {
    for (int i = 0; i < 500; ++i) {
      if (host.HasLine("W:UDP 发现接收异常：")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }());
  d.Stop();  // ends the pause at once
  EXPECT_EQ(d.Rebuilds(), 0);
}

}  // namespace
