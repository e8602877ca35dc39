// UDP helpers on 127.0.0.1: round trip with the sender's port, empty datagrams, limits, broadcast.
#include "platform/net/Udp.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(Udp, RoundTripRepliesToTheSendersOwnPort) {
  std::string err;
  Socket a = UdpOpenOn("127.0.0.1", 0, false, &err);
  Socket b = UdpOpenOn("127.0.0.1", 0, false, &err);
  ASSERT_TRUE(a.Valid() && b.Valid()) << err;
  // Eight bytes with a NUL in the middle, so the length has to be given; it also checks that a
  // datagram is not cut at the NUL.
  const std::string probe("ZV\0probe", 8);
  ASSERT_TRUE(UdpSendTo(a, "127.0.0.1", b.LocalPort(), probe, &err)) << err;
  UdpPacket got;
  ASSERT_EQ(UdpRecvFrom(b, 5000, &got, &err), IoStatus::Ok) << err;
  EXPECT_EQ(got.data, probe);
  EXPECT_EQ(got.fromIp, "127.0.0.1");
  // Both ports were chosen by the system, so the packet is the only place the receiver learns
  // where to reply.
  EXPECT_EQ(got.fromPort, a.LocalPort());

  ASSERT_TRUE(UdpSendTo(b, got.fromIp, got.fromPort, "", &err)) << err;
  UdpPacket empty;
  // Old content shows that receiving an empty datagram clears the data. Such a datagram is a valid
  // message and gives Ok, unlike a TCP read of zero bytes, which means the end of the stream.
  empty.data = "stale";
  ASSERT_EQ(UdpRecvFrom(a, 5000, &empty, &err), IoStatus::Ok) << err;
  EXPECT_EQ(empty.data, "");
  EXPECT_EQ(empty.fromPort, b.LocalPort());
}

TEST(Udp, ReceiveTimesOutAndBadArgumentsFail) {
  std::string err;
  Socket a = UdpOpenOn("127.0.0.1", 0, false, &err);
  ASSERT_TRUE(a.Valid()) << err;
  UdpPacket got;
  EXPECT_EQ(UdpRecvFrom(a, 50, &got, &err), IoStatus::Timeout);
  EXPECT_EQ(err, "receive timed out");
  EXPECT_FALSE(UdpSendTo(a, "not-an-ip", 9, "x", &err));
  EXPECT_FALSE(UdpSendTo(a, "127.0.0.1", 0, "x", &err));
  Socket none;
  EXPECT_FALSE(UdpSendTo(none, "127.0.0.1", 9, "x", &err));
  EXPECT_EQ(UdpRecvFrom(none, 50, &got, &err), IoStatus::Error);
}

TEST(Udp, TwoSocketsShareAPortWithReuse) {
  std::string err;
  Socket first = UdpOpenOn("127.0.0.1", 0, false, &err);
  ASSERT_TRUE(first.Valid()) << err;
  // Both sockets are open at once and neither call asks for sharing, so UdpOpenOn itself has to
  // allow the reuse. A TCP listener on a taken port fails instead.
  Socket second = UdpOpenOn("127.0.0.1", first.LocalPort(), false, &err);
  EXPECT_TRUE(second.Valid()) << err;
}

TEST(Udp, BroadcastNeedsTheBroadcastOption) {
  // The loopback network's own broadcast address stands in for the local network's.
  std::string err;
  Socket receiver = UdpOpenOn("127.255.255.255", 0, false, &err);
  ASSERT_TRUE(receiver.Valid()) << err;
  // The two senders differ only in the third argument, which turns broadcasting on.
  Socket plain = UdpOpenOn("127.0.0.1", 0, false, &err);
  Socket caster = UdpOpenOn("127.0.0.1", 0, true, &err);
  ASSERT_TRUE(plain.Valid() && caster.Valid()) << err;
  EXPECT_FALSE(UdpSendTo(plain, "127.255.255.255", receiver.LocalPort(), "no", &err));
  ASSERT_TRUE(UdpSendTo(caster, "127.255.255.255", receiver.LocalPort(), "beacon", &err)) << err;
  UdpPacket got;
  ASSERT_EQ(UdpRecvFrom(receiver, 5000, &got, &err), IoStatus::Ok) << err;
  // Getting "beacon" first also shows that the refused "no" never went out, as it would have been
  // queued ahead.
  EXPECT_EQ(got.data, "beacon");
  EXPECT_EQ(got.fromPort, caster.LocalPort());
}
