// The echo stream against an in-process echo server on loopback: subscription, pictures, frame
// limits, pause, idle time-outs, closes and resets, a peer that stops reading, restarts.
#include <gtest/gtest.h>

#include <condition_variable>
#include <string>
#include <vector>

#include "EchoTestServer.h"
#include "TestDecoder.h"
#include "echo/stream/ZvEchoMessages.h"
#include "echo/stream/ZvEchoStream.h"
#include "platform/gfx/Texture.h"
#include "platform/net/FrameCodec.h"
#include "support/JpegMaker.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

namespace {

using echotest::EchoTestServer;

// The stream's connect seam over the real connect.
platform::Socket Connect(const std::string& host, int port, int timeoutMs, std::string* err) {
  auto connected = platform::TcpConnect(host, port, timeoutMs);
  if (connected) return std::move(connected).Value();
  *err = connected.Err().text;
  return platform::Socket();
}

const std::string kSub = ZvEchoMessages::Subscribe({60, 1920, 30, "ev1"});

std::string Header(uint32_t length, uint8_t kind) { return platform::EncodeFrameHeader(length, kind); }

class EchoStreamTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZvEchoStream> Start(EchoTestServer& server, ZvEchoLimits limits = {}, bool paused = false) {
    ZvEchoStreamDeps deps;
    deps.limits = limits;
    deps.decoder = decoder;
    auto s = std::make_unique<ZvEchoStream>(std::move(deps));
    s->SetSource("127.0.0.1", server.Port(), 0);
    s->SetPaused(paused);
    s->StartStream(kSub);
    return s;
  }
  bool HasLine(const std::string& text) {
    for (const auto& l : log.Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  bool WaitLine(const std::string& text, int ms = 10000) {
    return testwait::Eventually([&] { return HasLine(text); }, ms);
  }
  // The frame step, called until a picture came or the deadline passed.
  bool WaitPicture(ZvEchoStream& s, int ms = 10000) {
    return testwait::Eventually([&] { return s.TakePicture(*shown); }, ms);
  }
  std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const auto& l : log.Lines())
      if (l.find("[ZV] 回显通道: ") != std::string::npos) out.push_back(l);
    return out;
  }

  LogCapture log;
  std::shared_ptr<echotest::TestDecoder> decoder = std::make_shared<echotest::TestDecoder>();
  std::shared_ptr<platform::Texture> shown = platform::Texture::Filled(2, 2, platform::Color::Clear());
};

TEST_F(EchoStreamTest, SubscribesOnConnectingAndShowsTheAgentsPictures) {
  EchoTestServer server;
  auto s = Start(server);
  ASSERT_TRUE(server.WaitFrames(0, 1));
  EXPECT_EQ(server.Frames(0)[0].kind, 1);
  EXPECT_EQ(server.Frames(0)[0].payload, kSub);
  EXPECT_TRUE(testwait::Eventually([&] { return s->Connected(); }));
  EXPECT_TRUE(s->Ready());
  EXPECT_TRUE(HasLine("[ZV] 回显源: 127.0.0.1:" + std::to_string(server.Port()) + " (显示器 0)"));
  EXPECT_TRUE(HasLine("[ZV] 回显通道已连接 127.0.0.1:" + std::to_string(server.Port())));

  server.SendFrame(0, 1, R"({"t":"sub.ok","sid":1,"w":1920,"h":1080,"quality":60})");
  server.SendFrame(0, 1, R"({"t":"sub.ok"})");
  EXPECT_TRUE(WaitLine("[ZV] 订阅成功 1920x1080 质量60"));
  EXPECT_TRUE(WaitLine("[ZV] 订阅成功 0x0 质量0"));

  server.SendFrame(0, 2, jpegmaker::Make(64, 48, 70, 1));
  ASSERT_TRUE(WaitPicture(*s));
  EXPECT_EQ(shown->Width(), 64);
  EXPECT_EQ(shown->Height(), 48);
  EXPECT_EQ(s->StatRx(), 1);
  EXPECT_EQ(s->StatDecode(), 1);
  EXPECT_EQ(s->StatSkip(), 0);
  EXPECT_EQ(s->RxSeen(), 1);
  EXPECT_EQ(s->Connections(), 1u);
  EXPECT_GT(s->DecodeMs(), 0.0);
  EXPECT_TRUE(s->PictureShown());

  // Input goes out in order on the same connection.
  s->SendText("ab");
  s->SendKey(13, true);
  s->SendText("");
  ASSERT_TRUE(server.WaitFrames(0, 3));
  EXPECT_EQ(server.Frames(0)[1].payload, ZvEchoMessages::Text("ab"));
  EXPECT_EQ(server.Frames(0)[2].payload, ZvEchoMessages::Key(13, true));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(EchoStreamTest, FramesTheLimitsRefuseEndTheConnectionAndItComesBack) {
  struct Case {
    uint32_t length;
    const char* warning;
  };
  for (Case c : {Case{33554433, "[ZV] 回显通道: 帧长度非法 33554433"}, Case{0xFFFFFFFF, "[ZV] 回显通道: 帧长度非法 -1"},
                 Case{33554432, "[ZV] 回显通道: 接收缓冲异常"}, Case{8388604, "[ZV] 回显通道: 接收缓冲异常"}}) {
    SCOPED_TRACE(c.length);
    const size_t before = Warnings().size();
    EchoTestServer server;
    auto s = Start(server);
    ASSERT_TRUE(server.WaitFrames(0, 1));
    // A good picture first, in the same write as the bad header.
    server.Send(0, platform::EncodeFrame(2, jpegmaker::Make(16, 16)) + Header(c.length, 2) + "xyz");
    ASSERT_TRUE(testwait::Eventually([&] { return Warnings().size() > before; }));
    EXPECT_EQ(Warnings()[before], c.warning);
    // The picture counts as received; the connection's end may clear it before it is decoded.
    EXPECT_EQ(s->RxSeen(), 1);
    ASSERT_TRUE(server.WaitConnections(2)) << "reconnects after the pause";
    EXPECT_TRUE(server.WaitFrames(1, 1));
    EXPECT_EQ(server.Frames(1)[0].payload, kSub);
    EXPECT_EQ(Warnings().size(), before + 1) << ::testing::PrintToString(Warnings());
  }
}

TEST_F(EchoStreamTest, FramesWithinTheLimitsKeepTheConnection) {
  EchoTestServer server;
  auto s = Start(server);
  ASSERT_TRUE(server.WaitFrames(0, 1));
  std::string jpeg = jpegmaker::Make(48, 32, 70, 2);
  // The largest frame the receive buffer holds: read whole, then refused by the decoder.
  server.Send(0, Header(8388603, 2));
  server.Send(0, std::string(8388603, 'j'));
  EXPECT_TRUE(WaitLine("[ZV] JPEG 解码失败 (len=8388603)"));
  server.SendFrame(0, 3, "kind three is skipped");
  server.SendFrame(0, 1, "not json {");
  server.SendFrame(0, 1, "");
  server.SendFrame(0, 2, "");  // received, nothing to decode
  server.SendSplit(0, platform::EncodeFrame(2, jpeg));
  ASSERT_TRUE(WaitPicture(*s));
  EXPECT_EQ(shown->Width(), 48);
  EXPECT_EQ(s->RxSeen(), 3);
  EXPECT_EQ(s->StatRx(), 3);
  EXPECT_EQ(s->StatDecode(), 1);
  EXPECT_EQ(decoder->Calls().size(), 2u) << "the empty frame is not decoded";
  EXPECT_EQ(s->Connections(), 1u);
  EXPECT_EQ(server.Connections(), 1u);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(EchoStreamTest, APausedStreamKeepsItsSocketReadsNothingAndNoticesAClose) {
  EchoTestServer server;
  ZvEchoLimits limits;
  limits.idleFirstSec = limits.idleSec = 0.3;
  auto s = Start(server, limits);
  ASSERT_TRUE(server.WaitFrames(0, 1));
  ASSERT_TRUE(testwait::Eventually([&] { return s->Connected(); }));

  s->SetPaused(true);
  s->EnqueueJson(ZvEchoMessages::Unsubscribe());
  s->ClearNewest();
  ASSERT_TRUE(server.WaitFrames(0, 2));
  EXPECT_EQ(server.Frames(0)[1].payload, R"({"t":"unsub"})");
  server.SendFrame(0, 2, jpegmaker::Make(20, 20));
  // Well past the idle limit: a paused stream neither reads nor times out.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(s->RxSeen(), 0);
  EXPECT_TRUE(s->Connected());

  s->SetPaused(false);
  s->EnqueueJson(kSub);
  ASSERT_TRUE(server.WaitFrames(0, 3));
  EXPECT_EQ(server.Frames(0)[2].payload, kSub);
  EXPECT_TRUE(WaitPicture(*s)) << "the picture that waited is read once resumed";
  EXPECT_EQ(server.Connections(), 1u);

  s->SetPaused(true);
  server.Close(0);
  EXPECT_TRUE(WaitLine("[ZV] 回显通道: 连接已断开（暂停态）"));
  ASSERT_TRUE(server.WaitConnections(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.Frames(1).empty()) << "no subscription while paused";
  EXPECT_TRUE(testwait::Eventually([&] { return s->Connected(); }));
}

TEST_F(EchoStreamTest, ASilentAgentTimesOutAndAClosingOneIsLeftQuietly) {
  EchoTestServer server;
  ZvEchoLimits limits;
  limits.idleFirstSec = 0.4;
  limits.idleSec = 0.2;
  auto s = Start(server, limits);
  EXPECT_TRUE(WaitLine("[ZV] 回显通道: 无数据超时"));
  ASSERT_TRUE(server.WaitConnections(2));
  ASSERT_TRUE(server.WaitFrames(1, 1));

  // The peer closes while the stream reads: it ends at once and without a warning.
  size_t warnings = Warnings().size();
  server.Close(1);
  ASSERT_TRUE(server.WaitConnections(3, 2000));
  EXPECT_EQ(Warnings().size(), warnings);

  // A reset carries the socket's own reason.
  ASSERT_TRUE(server.WaitFrames(2, 1));
  server.Reset(2);
  EXPECT_TRUE(WaitLine("[ZV] 回显通道: Connection reset by peer"));
  EXPECT_TRUE(server.WaitConnections(4));
}

TEST_F(EchoStreamTest, AnAgentThatStopsReadingEndsTheConnectionOnTheStalledSend) {
  EchoTestServer server(/*read=*/false);
  ZvEchoLimits limits;
  limits.sendMs = 300;
  auto s = Start(server, limits);
  ASSERT_TRUE(testwait::Eventually([&] { return s->Connected(); }));
  const std::string big = ZvEchoMessages::Text(std::string(65536, 'k'));
  for (int i = 0; i < 256; ++i) s->EnqueueJson(big);
  EXPECT_TRUE(WaitLine("[ZV] 回显通道: 发送失败"));
  EXPECT_TRUE(server.WaitConnections(2));
}

TEST_F(EchoStreamTest, InputWhileStoppedIsDroppedAndABacklogIsWarnedOnce) {
  // Nothing listens there: the stream runs, connects in vain and keeps retrying.
  std::unique_ptr<ZvEchoStream> s;
  {
    EchoTestServer gone;
    ZvEchoStreamDeps deps;
    deps.decoder = decoder;
    s = std::make_unique<ZvEchoStream>(std::move(deps));
    EXPECT_FALSE(s->SetSource("", 5000, 0));
    s->SetSource("127.0.0.1", gone.Port(), -3);
  }
  EXPECT_EQ(s->Monitor(), 0);
  EXPECT_TRUE(s->NeedStart());
  for (int i = 0; i < 300; ++i) s->EnqueueJson(R"({"t":"input","type":"click"})");
  EXPECT_EQ(s->Queued(), 0u) << "not running: nothing queued";
  s->StartStream(kSub);
  EXPECT_FALSE(s->NeedStart());
  for (int i = 0; i < 300; ++i) s->EnqueueJson(R"({"t":"input","type":"click"})");
  EXPECT_EQ(s->Queued(), 256u);
  for (int i = 0; i < 300; ++i) s->EnqueueJson(R"({"t":"input","type":"click"})");
  EXPECT_TRUE(WaitLine("[ZV] 回显通道: Connection refused"));
  size_t backlog = 0;
  for (const auto& l : log.Lines())
    backlog += l == "[ZV] 回显通道: 输入队列积压到 25 条（网络线程跟不上）—— 已按\"只留最新位置\"合并";
  EXPECT_EQ(backlog, 1u);
  s->StopStream();
  EXPECT_FALSE(s->Ready());
  EXPECT_EQ(s->Queued(), 0u);
}

TEST_F(EchoStreamTest, RestartsWhileOldThreadsStillConnectLeaveTheNewStreamAlone) {
  // The first connects of this stream hang until released, then reach a server that at once
  // sends pictures: threads of stopped starts must end without counting or showing any.
  struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    int blocked = 0;
  };
  auto gate = std::make_shared<Gate>();
  auto stale = std::make_shared<EchoTestServer>();
  EchoTestServer fresh;
  std::atomic<int> calls{0};
  ZvEchoStreamDeps deps;
  deps.decoder = decoder;
  deps.limits.joinMs = 50;
  const int kStale = 4;
  deps.connect = [gate, stale, &calls, kStale](const std::string& host, int port, int timeoutMs, platform::Waker*,
                                               std::string* err) {
    if (calls.fetch_add(1) < kStale) {
      std::unique_lock<std::mutex> g(gate->mu);
      ++gate->blocked;
      gate->cv.notify_all();
      gate->cv.wait(g, [&] { return gate->open; });
      return Connect("127.0.0.1", stale->Port(), timeoutMs, err);
    }
    return Connect(host, port, timeoutMs, err);
  };
  auto s = std::make_unique<ZvEchoStream>(std::move(deps));
  s->SetSource("127.0.0.1", fresh.Port(), 0);
  for (int i = 0; i < kStale; ++i) {
    s->StartStream(kSub);
    std::unique_lock<std::mutex> g(gate->mu);
    ASSERT_TRUE(gate->cv.wait_for(g, std::chrono::seconds(10), [&] { return gate->blocked == i + 1; }));
  }
  s->StartStream(kSub);
  ASSERT_TRUE(fresh.WaitFrames(0, 1));
  fresh.SendFrame(0, 2, jpegmaker::Make(30, 20, 70, 9));
  ASSERT_TRUE(WaitPicture(*s));

  {
    std::lock_guard<std::mutex> g(gate->mu);
    gate->open = true;
  }
  gate->cv.notify_all();
  ASSERT_TRUE(stale->WaitConnections(kStale));
  for (int i = 0; i < kStale; ++i) {
    stale->SendFrame(i, 1, R"({"t":"sub.ok","w":1,"h":1,"quality":1})");
    stale->SendFrame(i, 2, jpegmaker::Make(10, 10));
  }
  // Each stale thread closes its socket without subscribing: then it is gone.
  for (int i = 0; i < kStale; ++i) {
    EXPECT_TRUE(testwait::Eventually([&] { return stale->PeerClosed(i); })) << i;
    EXPECT_TRUE(stale->Frames(i).empty()) << i;
  }
  EXPECT_FALSE(s->TakePicture(*shown));
  EXPECT_EQ(shown->Width(), 30);
  EXPECT_EQ(s->RxSeen(), 1);
  EXPECT_EQ(s->Connections(), 1u);
  EXPECT_TRUE(s->Connected());
  EXPECT_FALSE(HasLine("订阅成功 1x1"));
  EXPECT_FALSE(HasLine("回显通道已连接 127.0.0.1:" + std::to_string(stale->Port())));
  EXPECT_EQ(fresh.Connections(), 1u);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(EchoStreamTest, DestroyingAStreamWhoseThreadStillConnectsIsSafe) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto entered = std::make_shared<std::atomic<bool>>(false);
  EchoTestServer server;
  {
    ZvEchoStreamDeps deps;
    deps.limits.joinMs = 20;
    deps.connect = [release, entered](const std::string& host, int port, int timeoutMs, platform::Waker*,
                                      std::string* err) {
      entered->store(true);
      testwait::Eventually([&] { return release->load(); });
      return Connect(host, port, timeoutMs, err);
    };
    ZvEchoStream s(std::move(deps));
    s.SetSource("127.0.0.1", server.Port(), 0);
    s.StartStream(kSub);
    ASSERT_TRUE(testwait::Eventually([&] { return entered->load(); }));
  }
  release->store(true);
  ASSERT_TRUE(server.WaitConnections(1));
  EXPECT_TRUE(testwait::Eventually([&] { return server.PeerClosed(0); }));
  EXPECT_TRUE(server.Frames(0).empty());
}

}  // namespace
