// Shutdown from another thread wakes a call blocked without a time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/net/LoopbackPair.h"
#include "platform/net/Tcp.h"
#include "platform/net/Udp.h"

using namespace platform;

namespace {

// One blocking call to wake. The setup runs on the test's thread and picks the socket to shut
// down; the function it returns runs on another thread and gives true only for the expected
// ending.
struct WakeCase {
  const char* name;
  // Prepares the socket to shut down and returns the blocking call (which reports whether it
  // ended the way a woken call should).
  std::function<std::function<bool()>(looptest::Pair& p, Socket& udp, Socket** target)> setup;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WakeCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class ShutdownWakes : public ::testing::TestWithParam<WakeCase> {};

}  // namespace

// The setup chooses target, the returned call blocks on a second thread, and this thread shuts the
// socket down under it.
TEST_P(ShutdownWakes, BlockedCallReturns) {
  looptest::Pair p = looptest::MakePair();
  ASSERT_TRUE(p.server.Valid());
  std::string err;
  Socket udp = UdpOpenOn("127.0.0.1", 0, false, &err);
  ASSERT_TRUE(udp.Valid()) << err;
  Socket* target = nullptr;
  // The setup must set target before it returns, because it is dereferenced below. The returned
  // call refers to p and udp by reference, so both are declared before done: the future is
  // destroyed first, and its destructor waits for the call to end.
  std::function<bool()> call = GetParam().setup(p, udp, &target);
  auto done = std::async(std::launch::async, call);
  // Give the call time to block; the outcome must be the same if Shutdown comes first.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // Shutdown ends the connection but keeps the descriptor. Closing it here would free its number
  // for reuse while the other thread is still using it.
  target->Shutdown();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "call did not wake";
  // Returning is not enough: the call must also have reported the ending its case expects.
  EXPECT_TRUE(done.get());
}

// The last argument names each test after its case, so names must be unique and hold only letters,
// digits or underscores. A new case needs a call that blocks without a limit on the socket it
// stores in target.
INSTANTIATE_TEST_SUITE_P(Net, ShutdownWakes,
                         ::testing::Values(WakeCase{"TcpRecv",
                                                    [](looptest::Pair& p, Socket&, Socket** target) {
                                                      *target = &p.server;
                                                      // The client end stays open and sends nothing, so
                                                      // Closed can only come from the local Shutdown, not
                                                      // from the peer.
                                                      return std::function<bool()>([&p] {
                                                        char buf[16];
                                                        size_t n = 0;
                                                        std::string err;
                                                        return RecvSome(p.server, buf, sizeof buf, -1, &n, &err) ==
                                                               IoStatus::Closed;
                                                      });
                                                    }},
                                           WakeCase{"TcpRecvExact",
                                                    [](looptest::Pair& p, Socket&, Socket** target) {
                                                      *target = &p.server;
                                                      // Waiting for a full 16 bytes must end as Closed as
                                                      // well, and not start over after the wake-up.
                                                      return std::function<bool()>([&p] {
                                                        char buf[16];
                                                        std::string err;
                                                        return RecvExact(p.server, buf, sizeof buf, -1, &err) ==
                                                               IoStatus::Closed;
                                                      });
                                                    }},
                                           WakeCase{"TcpAccept",
                                                    [](looptest::Pair& p, Socket&, Socket** target) {
                                                      *target = &p.listener;
                                                      // TcpAccept returns a socket and no status, so being
                                                      // woken shows as an invalid socket. No further
                                                      // client connects, so nothing else ends the wait.
                                                      return std::function<bool()>([&p] {
                                                        std::string peer;
                                                        return !TcpAccept(p.listener, &peer).Valid();
                                                      });
                                                    }},
                                           WakeCase{"TcpSendStalled",
                                                    [](looptest::Pair& p, Socket&, Socket** target) {
                                                      *target = &p.client;
                                                      return std::function<bool()>([&p] {
                                                        // 32 MiB is more than the socket buffers take and
                                                        // nobody reads the other end, so the send blocks
                                                        // partway. With no limit set, only the Shutdown can
                                                        // end it.
                                                        const std::string big(32 << 20, 'x');
                                                        std::string err;
                                                        return SendAll(p.client, big, -1, &err) == IoStatus::Closed;
                                                      });
                                                    }},
                                           WakeCase{"UdpRecv",
                                                    [](looptest::Pair&, Socket& udp, Socket** target) {
                                                      *target = &udp;
                                                      // UDP has no end of stream, yet a woken receive
                                                      // reports Closed too. That keeps it apart from an
                                                      // empty datagram, which is received as Ok.
                                                      return std::function<bool()>([&udp] {
                                                        UdpPacket packet;
                                                        std::string err;
                                                        return UdpRecvFrom(udp, -1, &packet, &err) == IoStatus::Closed;
                                                      });
                                                    }}),
                         [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });
