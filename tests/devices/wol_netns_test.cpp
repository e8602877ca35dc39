// Wake-on-LAN and port-1 sends; run inside a loopback-only network namespace by netns_harness_test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devices/ZvDeviceTransport.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/net/Tcp.h"
#include "platform/net/Udp.h"
#include "platform/sys/PlatformLog.h"

namespace {

bool InNamespace() { return std::getenv("ZV_IN_NETNS") != nullptr; }

std::shared_ptr<ZvProject> OneTarget(const std::string& targetJson) {
  std::string err;
  auto json = ZvJson::Parse(R"({"pages": [], "targets": [)" + targetJson + "]}", &err);
  return json ? ZvProject::FromJObject(*json, &err) : nullptr;
}

struct Listener {
  explicit Listener(int port) {
    std::string err;
    sock = platform::UdpOpen(port, true, &err);
    EXPECT_TRUE(sock.Valid()) << err;
  }
  // Datagrams that arrive until a quiet 300 ms.
  std::vector<platform::UdpPacket> Drain() {
    std::vector<platform::UdpPacket> got;
    platform::UdpPacket p;
    std::string err;
    while (platform::UdpRecvFrom(sock, 300, &p, &err) == platform::IoStatus::Ok) got.push_back(p);
    return got;
  }
  platform::Socket sock;
};

class InNetns : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InNamespace()) GTEST_SKIP() << "runs inside a network namespace only";
    dir = std::filesystem::temp_directory_path() / ("zv_wol_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string WolFile() {
    std::ifstream in(dir / "wol.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir;
};

TEST_F(InNetns, MagicPacketsGoToBroadcastAndTheTarget) {
  std::string magic(6, '\xFF');
  for (int i = 0; i < 16; ++i) magic += std::string("\x00\x11\x22\x33\x44\x55", 6);
  struct Case {
    const char* name;
    std::string target;
    std::vector<int> ports;
    size_t perPort;
    std::string summary;
  };
  const Case cases[] = {
      {"auto ports, with address",
       R"({"id": "w", "proto": "wol", "mac": "00-11-22-33-44-55", "ip": " 127.0.0.1 ", "wolPort": 0})",
       {9, 7},
       2,
       "魔术包已发送 00-11-22-33-44-55 → 255.255.255.255 / 127.0.0.1 端口 9,7（自动）· 共 4 个包 / 408 字节（广播 + "
       "目标 IP 各一份）"},
      {"own port",
       R"({"id": "w", "proto": "wol", "mac": "001122334455", "ip": "127.0.0.1", "wolPort": 4000})",
       {4000},
       2,
       "魔术包已发送 001122334455 → 255.255.255.255 / 127.0.0.1 端口 4000（指定）· 共 2 个包 / 204 字节（广播 + 目标 "
       "IP 各一份）"},
      {"malformed address is ignored",
       R"({"id": "w", "proto": "WOL", "mac": "00:11:22:33:44:55", "ip": "abc", "wolPort": 9})",
       {9, 7},
       1,
       "魔术包已发送 00:11:22:33:44:55 → 255.255.255.255 端口 9,7（自动）· 共 2 个包 / 204 字节（广播 + 目标 IP "
       "各一份）"},
      {"broadcast only",
       R"({"id": "w", "proto": "wol", "mac": "00:11:22:33:44:55"})",
       {9, 7},
       1,
       "魔术包已发送 00:11:22:33:44:55 → 255.255.255.255 端口 9,7（自动）· 共 2 个包 / 204 字节（只发广播 "
       "255.255.255.255，同参考代码）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int p : c.ports) listeners.push_back(std::make_unique<Listener>(p));
    auto project = OneTarget(c.target);
    ASSERT_NE(project, nullptr);
    auto r = ZvDeviceTransport::SendToTarget(project.get(), "w", "ignored", "", dir.string());
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.text, c.summary);
    EXPECT_TRUE(r.bytes.empty());
    for (auto& l : listeners) {
      auto got = l->Drain();
      ASSERT_EQ(got.size(), c.perPort);
      for (auto& p : got) EXPECT_EQ(p.data, magic);
    }
  }
  std::string record = WolFile();
  EXPECT_NE(record.find(
                "] 唤醒 00-11-22-33-44-55\n  发送目标: 255.255.255.255 / 127.0.0.1\n  端口: 9,7（自动）  共发出 4 "
                "个包（1 轮）\n"
                "  唤醒端口设置: 0（0/9 = 自动发 9 与 7；其它值 = 只发该端口）\n"
                "  发送方式: 受限广播 255.255.255.255 + 目标 IP 各一份（只在目标 IP 上多补一份单播）\n  pad 本机网卡:\n"
                "    lo  127.0.0.1  掩码 255.0.0.0\n"),
            std::string::npos)
      << record;
  EXPECT_NE(record.find("  发送方式: **只发受限广播 255.255.255.255**（同现场参考代码）\n"), std::string::npos);
  EXPECT_EQ(record.substr(record.size() - 2), "\n\n");
}

TEST_F(InNetns, NoPacketSentIsAFailureWithTheSummary) {
  // Without the broadcast route every send of a broadcast-only target fails.
  ASSERT_EQ(std::system("ip route del 255.255.255.255/32 dev lo"), 0);
  std::vector<std::string> warnings;
  platform::SetLogSink([&](platform::LogLevel level, std::string_view line) {
    if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
  });
  auto project = OneTarget(R"({"id": "w", "proto": "wol", "mac": "001122334455", "wolPort": 4000})");
  auto r = ZvDeviceTransport::SendToTarget(project.get(), "w", "", "", dir.string());
  platform::SetLogSink({});
  ASSERT_EQ(std::system("ip route add 255.255.255.255/32 dev lo"), 0);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "一个魔术包都没发出去（网络不可用）");
  EXPECT_EQ(r.text,
            "魔术包已发送 001122334455 → 255.255.255.255 端口 4000（指定）· 共 0 个包 / 0 字节"
            "（只发广播 255.255.255.255，同参考代码）");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("WOL 发送失败 255.255.255.255:4000 — "), std::string::npos) << warnings[0];
  EXPECT_NE(WolFile().find("共发出 0 个包（1 轮）"), std::string::npos);
}

TEST_F(InNetns, WolFileIsCappedLikeTheRunFile) {
  auto project = OneTarget(R"({"id": "w", "proto": "wol", "mac": "001122334455"})");
  const auto path = dir / "wol.txt";
  struct Case {
    size_t before;
    bool kept;
  };
  for (Case c : {Case{524288, true}, Case{524289, false}}) {
    SCOPED_TRACE(c.before);
    std::ofstream(path, std::ios::trunc) << std::string(c.before, 'x');
    ASSERT_TRUE(ZvDeviceTransport::SendToTarget(project.get(), "w", "", "", dir.string()).ok);
    auto size = std::filesystem::file_size(path);
    if (c.kept)
      EXPECT_GT(size, c.before);
    else
      EXPECT_LT(size, 4096u);  // deleted, then one record appended
  }
}

TEST_F(InNetns, PortsZeroAndOneMeanPortOne) {
  std::string err;
  platform::Socket udp = platform::UdpOpen(1, false, &err);
  ASSERT_TRUE(udp.Valid()) << err;
  platform::Socket tcp = platform::TcpListen(1, 8, &err);
  ASSERT_TRUE(tcp.Valid()) << err;
  for (int port : {0, 1}) {
    SCOPED_TRACE(port);
    auto project =
        OneTarget(R"({"id": "u", "proto": "udp", "ip": "127.0.0.1", "port": )" + std::to_string(port) +
                  R"(}, {"id": "t", "proto": "tcp", "ip": "127.0.0.1", "port": )" + std::to_string(port) + "}");
    EXPECT_TRUE(ZvDeviceTransport::SendToTarget(project.get(), "u", "hi", "", "").ok);
    platform::UdpPacket p;
    ASSERT_EQ(platform::UdpRecvFrom(udp, 2000, &p, &err), platform::IoStatus::Ok);
    EXPECT_EQ(p.data, "hi");
    // The TCP send connects (the backlog holds it) and waits 400 ms for a reply that never comes.
    auto r = ZvDeviceTransport::SendToTarget(project.get(), "t", "hi", "", "");
    EXPECT_TRUE(r.ok) << r.error;
    std::string peer;
    platform::Socket conn = platform::TcpAccept(tcp, &peer);
    ASSERT_TRUE(conn.Valid());
    char buf[8];
    EXPECT_EQ(platform::RecvExact(conn, buf, 2, 2000, &err), platform::IoStatus::Ok);
    EXPECT_EQ(std::string(buf, 2), "hi");
  }
}

}  // namespace
