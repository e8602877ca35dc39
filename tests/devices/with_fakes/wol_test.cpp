// Wake-on-LAN of the system control: packet layout, destinations, and what a receiver gets.
#include "devices/ZvWakeOnLan.h"

#include <gtest/gtest.h>

#include "devices/FakeDeviceHost.h"
#include "devices/ZvDeviceTransport.h"
#include "devices/with_fakes/FakePeer.h"
#include "platform/sys/ManualScheduler.h"
#include "support/LogCapture.h"

namespace {

const std::string kMagicHex = "ffffffffffff" + [] {
  std::string s;
  for (int i = 0; i < 16; ++i) s += "001122aabbcc";
  return s;
}();

TEST(WakeOnLanPacket, SixFfThenTheMacSixteenTimes) {
  auto mac = ZvDeviceTransport::ParseMac("00:11:22:AA:bb:cc");
  ASSERT_TRUE(mac.has_value());
  std::string packet = ZvWakeOnLan::MagicPacket(*mac);
  ASSERT_EQ(packet.size(), ZvWakeOnLan::kPacketBytes);
  std::string hex;
  for (unsigned char c : packet) {
    static const char d[] = "0123456789abcdef";
    hex += d[c >> 4];
    hex += d[c & 15];
  }
  EXPECT_EQ(hex, kMagicHex);
}

TEST(WakeOnLanDestinations, BroadcastAddressAndSubnetBroadcast) {
  struct Case {
    const char* ip;
    std::vector<std::string> want;
    bool ignored;
  };
  const Case cases[] = {
      {"192.168.1.20", {"255.255.255.255", "192.168.1.20", "192.168.1.255"}, false},
      {" 10.1.2.3 ", {"255.255.255.255", "10.1.2.3", "10.1.2.255"}, false},
      {"10.0.0.255", {"255.255.255.255", "10.0.0.255"}, false},
      {"10.0.0.0", {"255.255.255.255", "10.0.0.0"}, false},
      {"", {"255.255.255.255"}, false},
      {"abc", {"255.255.255.255"}, true},
      {"10.0.0.256", {"255.255.255.255"}, true},
      {"::1", {"255.255.255.255", "::1"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ip);
    bool ignored = !c.ignored;
    EXPECT_EQ(ZvWakeOnLan::Destinations(c.ip, &ignored), c.want);
    EXPECT_EQ(ignored, c.ignored);
  }
}

TEST(WakeOnLanSend, BadMacWarnsAndSendsNothing) {
  platform::ManualScheduler pool;
  FakeDeviceHost host(pool);
  for (const char* mac : {"00:11:22:33:44:5", "00:11:22:33:44:55:6", ""}) {
    SCOPED_TRACE(mac);
    LogCapture log;
    ZvWakeOnLan::WakeOnLan(host, mac, "127.0.0.20", "开机唤醒");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{std::string("[ZV] 开机唤醒：MAC 格式错误 ") + mac});
    EXPECT_TRUE(host.TakeLogLines().empty());
  }
}

// Broadcasts leave loopback only inside the private namespace the test runner makes.
TEST(WakeOnLanSend, ReceiverSeesEachDestinationOnPort9090) {
  if (!InPrivateNetns()) GTEST_SKIP() << "needs a private network namespace (unshare -rn) for broadcasts";
  struct Case {
    const char* ip;
    std::vector<std::string> dests;
    std::string warning;
  };
  const Case cases[] = {
      {"127.0.0.20", {"255.255.255.255", "127.0.0.20", "127.0.0.255"}, ""},
      {"127.0.0.255", {"255.255.255.255", "127.0.0.255"}, ""},
      {"127.0.0.0", {"255.255.255.255", "127.0.0.0"}, ""},
      {"", {"255.255.255.255"}, ""},
      {"pc-7", {"255.255.255.255"}, "[ZV] 开机唤醒：目标 IP 格式不对，已忽略 pc-7"},
  };
  platform::ManualScheduler pool;
  FakeDeviceHost host(pool);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ip);
    FakePeer receiver("wol_receiver.py", {});
    ASSERT_TRUE(receiver.Ready());
    LogCapture log;
    ZvWakeOnLan::WakeOnLan(host, "00-11-22 aa:BB:cc", c.ip, "开机唤醒");
    std::string joined;
    for (const auto& dest : c.dests) {
      std::string got;
      ASSERT_TRUE(receiver.WaitLine("RECV ", 3000, &got));
      EXPECT_EQ(got, dest + " " + kMagicHex);
      joined += (joined.empty() ? "" : " / ") + dest;
    }
    EXPECT_FALSE(receiver.WaitLine("RECV ", 200, nullptr));  // nothing beyond the list
    EXPECT_EQ(host.TakeLogLines(),
              std::vector<std::string>{"开机唤醒已发送 00-11-22 aa:BB:cc → " + joined + " 端口 9090"});
    std::vector<std::string> warnings;
    if (!c.warning.empty()) warnings.push_back(c.warning);
    EXPECT_EQ(log.Lines(), warnings);
  }
}

}  // namespace
