// Socket slot: a stop from another thread ends a rebuilding receive loop, even mid-rebuild.
#include "platform/net/SocketSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "platform/net/Udp.h"
#include "support/Wait.h"

using namespace platform;

TEST(SocketSlot, StopEndsALoopThatRebuildsItsSocket) {
  SocketSlot slot;
  std::atomic<int> installed{0};
  // The shape of a discovery loop: receive until failure, rebuild, go on until stopped.
  auto loop = std::async(std::launch::async, [&] {
    int rounds = 0;
    for (;;) {
      std::string err;
      if (!slot.Replace(UdpOpenOn("127.0.0.1", 0, false, &err))) return rounds;
      installed.fetch_add(1);
      UdpPacket packet;
      IoStatus status = UdpRecvFrom(slot.Get(), -1, &packet, &err);
      if (slot.Stopped()) return rounds;
      if (status != IoStatus::Ok) ++rounds;
    }
  });
  ASSERT_TRUE(testwait::Eventually([&] { return installed.load() > 0; }));
  slot.Stop();
  ASSERT_EQ(loop.wait_for(testwait::kHang), std::future_status::ready) << "loop did not end";
  EXPECT_EQ(loop.get(), 0);
}

TEST(SocketSlot, ASocketInstalledAfterStopIsShutAtOnce) {
  SocketSlot slot;
  slot.Stop();
  std::string err;
  EXPECT_FALSE(slot.Replace(UdpOpenOn("127.0.0.1", 0, false, &err)));
  ASSERT_TRUE(slot.Get().Valid());
  UdpPacket packet;
  EXPECT_EQ(UdpRecvFrom(slot.Get(), -1, &packet, &err), IoStatus::Closed);
  slot.Reset();
  EXPECT_FALSE(slot.Get().Valid());
}
