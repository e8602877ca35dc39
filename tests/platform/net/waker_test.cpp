// The waker, the wait on a socket or a waker, the read-side peek and a cancelled connect.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "LoopbackPair.h"
#include "platform/net/TcpOptions.h"
#include "platform/net/Waker.h"

using platform::ReadState;
using platform::WakeResult;

TEST(Waker, ANotificationEndsOneWaitAndDoesNotQueue) {
  platform::Waker w;
  ASSERT_TRUE(w.Valid());
  // A limit of 0 only polls, and a new waker has nothing pending.
  EXPECT_FALSE(w.Wait(0));
  w.Notify();
  w.Notify();
  EXPECT_TRUE(w.Wait(1000));
  EXPECT_FALSE(w.Wait(10)) << "two notifications before a wait end that one wait";
  // Whether Notify or Wait comes first makes no difference, because a notification is kept until a
  // wait takes it.
  std::thread t([&] { w.Notify(); });
  EXPECT_TRUE(w.Wait(10000));
  t.join();
}

TEST(Waker, WaitOnASocketTellsDataFromAWakeUp) {
  auto p = looptest::MakePair();
  platform::Waker w;
  EXPECT_EQ(platform::WaitReadableOrWoken(p.client, w, 20), WakeResult::Timeout);
  w.Notify();
  // This wait also uses up the notification, so the next one can report the data and not the
  // earlier wake-up.
  EXPECT_EQ(platform::WaitReadableOrWoken(p.client, w, 1000), WakeResult::Woken);
  ASSERT_EQ(platform::SendAll(p.server, "x", 1000, nullptr), platform::IoStatus::Ok);
  EXPECT_EQ(platform::WaitReadableOrWoken(p.client, w, 1000), WakeResult::Readable);
}

TEST(TcpOptions, PeekTellsWaitingDataAClosedPeerAndAReset) {
  auto p = looptest::MakePair();
  std::string err;
  EXPECT_TRUE(platform::SetReceiveBufferSize(p.client, 131072));
  EXPECT_EQ(platform::PeekReadState(p.client, &err), ReadState::Nothing);
  platform::SendAll(p.server, "ab", 1000, nullptr);
  platform::Waker w;
  // Lets the bytes arrive before the peek, which does not wait itself. The result is left to the
  // peek to check.
  platform::WaitReadableOrWoken(p.client, w, 1000);
  EXPECT_EQ(platform::PeekReadState(p.client, &err), ReadState::Data);
  EXPECT_EQ(platform::PeekReadState(p.client, &err), ReadState::Data) << "the peek takes nothing";
  char buf[2];
  // The two bytes have to be read before the close is tested, since data still waiting would be
  // reported ahead of the end of the stream.
  ASSERT_EQ(platform::RecvExact(p.client, buf, 2, 1000, &err), platform::IoStatus::Ok);
  p.server.Close();
  // The end of the stream also makes a socket readable, so this wait ends when the close arrives.
  platform::WaitReadableOrWoken(p.client, w, 1000);
  EXPECT_EQ(platform::PeekReadState(p.client, &err), ReadState::Closed);
}

TEST(TcpConnect, ACancelEndsAConnectThatWouldHang) {
  // A listener whose accept queue is full drops further connection requests: the connect hangs.
  std::string err;
  platform::Socket listener = platform::TcpListenOn("127.0.0.1", 0, 1, &err);
  ASSERT_TRUE(listener.Valid()) << err;
  std::vector<platform::Socket> fill;
  // On Linux a backlog of 1 lets two finished connections wait, so two connects fill the queue.
  for (int i = 0; i < 2; ++i) {
    auto queued = platform::TcpConnect("127.0.0.1", listener.LocalPort(), 2000);
    if (queued) fill.push_back(std::move(queued).Value());
  }
  platform::Waker cancel;
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel.Notify();
  });
  // The notification comes after about 100 ms, far inside the 20 s limit, so Cancelled shows that
  // the waker ended the connect.
  auto s = platform::TcpConnect("127.0.0.1", listener.LocalPort(), 20000, &cancel);
  t.join();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.Err().kind, platform::ErrorKind::Cancelled);
  EXPECT_EQ(s.Err().text, "connect cancelled");
  // Without a cancel the waker changes nothing.
  auto again = platform::TcpConnect("127.0.0.1", listener.LocalPort(), 200, &cancel);
  // The cancelled connect used up the notification. Had it stayed pending, this attempt would end
  // as Cancelled and not run to its 200 ms limit.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.Err().kind, platform::ErrorKind::Timeout);
  EXPECT_EQ(again.Err().text, "connect timed out");
}
