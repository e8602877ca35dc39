// TCP helpers on 127.0.0.1: round trips, refused and timed-out connects, receive and send limits.
#include "platform/net/Tcp.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/LoopbackPair.h"
#include "platform/net/Resolve.h"

using namespace platform;

TEST(Tcp, RoundTripByLiteralAndByName) {
  std::string err;
  // Port 0 lets the system pick a free port, so runs do not collide; LocalPort() then tells the
  // clients where to connect.
  Socket listener = TcpListenOn("127.0.0.1", 0, 4, &err);
  ASSERT_TRUE(listener.Valid()) << err;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    auto connected = TcpConnect(host, listener.LocalPort(), 5000);
    ASSERT_TRUE(connected) << connected.Err().text;
    Socket client = std::move(connected).Value();
    std::string peerIp;
    // Accepting after the connect on the same thread does not deadlock: the kernel finishes the
    // handshake from the listen backlog.
    Socket server = TcpAccept(listener, &peerIp);
    ASSERT_TRUE(server.Valid());
    EXPECT_EQ(peerIp, "127.0.0.1");

    // The explicit length of 11 keeps the NUL byte. Built from the literal alone, the string would
    // end after "hello" and binary data would go untested.
    const std::string hello("hello\0world", 11);
    ASSERT_EQ(SendAll(client, hello, 5000, &err), IoStatus::Ok) << err;
    std::string got(hello.size(), '\0');
    ASSERT_EQ(RecvExact(server, got.data(), got.size(), 5000, &err), IoStatus::Ok) << err;
    EXPECT_EQ(got, hello);

    ASSERT_EQ(SendAll(server, "ok", 5000, &err), IoStatus::Ok) << err;
    char buf[16];
    size_t n = 0;
    ASSERT_EQ(RecvSome(client, buf, sizeof buf, 5000, &n, &err), IoStatus::Ok) << err;
    EXPECT_EQ(std::string(buf, n), "ok");

    server.Close();  // orderly end of stream
    // n still holds 2 from the read before, so the zero below shows that RecvSome resets it at the
    // end of the stream.
    EXPECT_EQ(RecvSome(client, buf, sizeof buf, 5000, &n, &err), IoStatus::Closed);
    EXPECT_EQ(n, 0u);
  }
}

TEST(Tcp, ConnectFailuresGiveAnInvalidSocketAndAReason) {
  std::string err;
  Socket gone = TcpListenOn("127.0.0.1", 0, 1, &err);
  ASSERT_TRUE(gone.Valid()) << err;
  // Read before Close, while the socket still has its port. Afterwards nothing listens there, so a
  // connect is refused.
  int closedPort = gone.LocalPort();
  gone.Close();
  struct Case {
    std::string host;
    int port;
    ErrorKind kind;
  };
  // Ports outside 1 to 65535 must be turned down as such: 70000 cut to 16 bits would be 4464, a
  // different but valid port. The empty host has a good port, so its failure comes from the name.
  const Case cases[] = {{"127.0.0.1", closedPort, ErrorKind::Refused},
                        {"127.0.0.1", 0, ErrorKind::Invalid},
                        {"127.0.0.1", 70000, ErrorKind::Invalid},
                        {"", 80, ErrorKind::Unreachable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
    auto s = TcpConnect(c.host, c.port, 2000);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.Err().kind, c.kind);
    EXPECT_FALSE(s.Err().text.empty());
  }
}

TEST(Tcp, ConnectTimesOutWhenTheListenerNeverAccepts) {
  std::string err;
  Socket listener = TcpListenOn("127.0.0.1", 0, 1, &err);
  ASSERT_TRUE(listener.Valid()) << err;
  // Fill the accept queue; once it is full the handshake gets no answer and connect must give
  // up at its limit.
  std::vector<Socket> queued;
  std::optional<Error> failed;
  // The loop stops at the first failed connect. How many succeed before that depends on how the
  // system counts the backlog, so 16 is only an upper bound.
  for (int i = 0; i < 16 && !failed; ++i) {
    auto s = TcpConnect("127.0.0.1", listener.LocalPort(), 300);
    if (s) {
      // Held until the test ends, so that the connections stay open while the queue fills.
      queued.push_back(std::move(s).Value());
    } else {
      failed = s.Err();
    }
  }
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, ErrorKind::Timeout);
  EXPECT_EQ(failed->text, "connect timed out");
}

TEST(Tcp, ReceiveLimitsHoldWhenThePeerSendsNothingOrTooLittle) {
  auto p = looptest::MakePair();
  ASSERT_TRUE(p.server.Valid());
  std::string err;
  char buf[8];
  // A start value of 99 shows that a timed-out receive sets the count to 0 and does not just leave
  // it alone.
  size_t n = 99;
  EXPECT_EQ(RecvSome(p.server, buf, sizeof buf, 50, &n, &err), IoStatus::Timeout);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(SendAll(p.client, "abc", 1000, &err), IoStatus::Ok);
  // Only 3 of the 5 bytes exist. The call fails, yet the bytes that did come are in buf, so a
  // timeout does not mean that nothing was received.
  EXPECT_EQ(RecvExact(p.server, buf, 5, 100, &err), IoStatus::Timeout);
  EXPECT_EQ(err, "receive timed out");
  EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST(Tcp, SendAllToAPeerThatStopsReadingTimesOut) {
  auto p = looptest::MakePair();
  ASSERT_TRUE(p.server.Valid());
  std::string err;
  // Far more than both socket buffers hold, so the send must stall.
  const std::string big(32 << 20, 'x');
  // The server socket stays open but unread, which makes this a stall and not a closed connection.
  EXPECT_EQ(SendAll(p.client, big, 300, &err), IoStatus::Timeout);
  EXPECT_EQ(err, "send timed out");
}

// A slow reader gets a payload that takes far longer than the limit, as long as it keeps reading;
// the same limit as one deadline for the whole payload cuts it off.
TEST(Tcp, PatientSendLimitsOnlyTheTimeWithoutProgress) {
  for (bool patient : {true, false}) {
    SCOPED_TRACE(patient ? "patient" : "one deadline");
    auto p = looptest::MakePair();
    ASSERT_TRUE(p.server.Valid());
    // Small buffers on both ends tie the sender to the reader's pace. Large ones could swallow
    // much of the payload and let the single deadline succeed.
    int small = 32 << 10;
    ::setsockopt(p.server.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ::setsockopt(p.client.Fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // 4 MiB in reads of at most 16 KiB takes 256 reads, each followed by a 2 ms sleep: roughly 512
    // ms in all, well past the 300 ms limit, while each single pause stays far below it.
    const std::string payload(4 << 20, 'p');
    std::atomic<bool> done{false};
    size_t received = 0;
    std::thread reader([&] {
      std::string buf(16 << 10, '\0');
      std::string err;
      while (!done.load() && received < payload.size()) {
        size_t got = 0;
        // The 100 ms limit brings the reader back to check done when no more data comes.
        if (RecvSome(p.server, buf.data(), buf.size(), 100, &got, &err) == IoStatus::Ok) received += got;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // about 8 MB/s at most
      }
    });
    std::string err;
    IoStatus st = patient ? SendAllPatiently(p.client, payload, 300, &err) : SendAll(p.client, payload, 300, &err);
    // Must come before the join. After a send that was cut off, the full payload never arrives,
    // and the reader would loop on without this flag.
    done = true;
    reader.join();
    if (patient) {
      EXPECT_EQ(st, IoStatus::Ok) << err;
    } else {
      EXPECT_EQ(st, IoStatus::Timeout);
    }
  }
  // A reader that stops altogether is still found out.
  auto p = looptest::MakePair();
  ASSERT_TRUE(p.server.Valid());
  std::string err;
  EXPECT_EQ(SendAllPatiently(p.client, std::string(32 << 20, 'x'), 300, &err), IoStatus::Timeout);
}

TEST(Tcp, SendToAClosedPeerFailsWithoutSigpipe) {
  auto p = looptest::MakePair();
  ASSERT_TRUE(p.server.Valid());
  p.server.Close();
  std::string err;
  IoStatus status = IoStatus::Ok;
  // The first sends may still land in the buffer; the reset then ends the connection.
  for (int i = 0; i < 100 && status == IoStatus::Ok; ++i) status = SendAll(p.client, "ping", 1000, &err);
  // Which of the two statuses comes depends on how the system reports the broken connection. A
  // SIGPIPE would end the whole test process before this line.
  EXPECT_TRUE(status == IoStatus::Closed || status == IoStatus::Error) << static_cast<int>(status);
}

TEST(Tcp, CallsOnClosedSocketsFailAtOnce) {
  Socket none;
  std::string err, peer;
  char buf[4];
  size_t n = 0;
  // With -1 there is no time limit, so a call that tried to wait on the invalid socket would hang
  // here.
  EXPECT_EQ(SendAll(none, "x", -1, &err), IoStatus::Error);
  EXPECT_EQ(RecvSome(none, buf, sizeof buf, -1, &n, &err), IoStatus::Error);
  EXPECT_EQ(RecvExact(none, buf, sizeof buf, -1, &err), IoStatus::Error);
  EXPECT_FALSE(TcpAccept(none, &peer).Valid());
}

TEST(Resolve, LiteralsPassAndBadNamesFail) {
  // A limit of 0 leaves no time for a lookup, so a literal has to be answered without one.
  auto literal = ResolveIPv4("127.0.0.7", 0);
  ASSERT_TRUE(literal);
  EXPECT_EQ(*literal, "127.0.0.7");
  auto name = ResolveIPv4("localhost", 5000);
  ASSERT_TRUE(name) << name.Err().text;
  EXPECT_EQ(name->rfind("127.", 0), 0u) << *name;
  auto empty = ResolveIPv4("", 1000);
  EXPECT_TRUE(empty.Is(ErrorKind::Unreachable));
  // A well-formed address of the wrong family: the error says that IPv4 is missing, not that the
  // lookup failed.
  auto v6 = ResolveIPv4("::1", 1000);
  EXPECT_TRUE(v6.Is(ErrorKind::Unreachable));
  EXPECT_EQ(v6.Err().text, "no IPv4 address for ::1");
}

TEST(Tcp, ListeningOnATakenPortFailsWithAReason) {
  std::string err;
  Socket first = TcpListenOn("127.0.0.1", 0, 4, &err);
  ASSERT_TRUE(first.Valid()) << err;
  // The first socket must still be open here, as it is what holds the port.
  Socket second = TcpListenOn("127.0.0.1", first.LocalPort(), 4, &err);
  EXPECT_FALSE(second.Valid());
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(TcpListenOn("not-an-ip", 0, 4, &err).Valid());
}
