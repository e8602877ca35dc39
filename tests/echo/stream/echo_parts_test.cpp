// The echo stream's parts without a network: messages, send queue, JPEG pool, frame path, watchdog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TestDecoder.h"
#include "echo/stream/ZvEchoFrames.h"
#include "echo/stream/ZvEchoMessages.h"
#include "echo/stream/ZvEchoSendQueue.h"
#include "echo/stream/ZvEchoWatchdog.h"
#include "echo/stream/ZvJpegPool.h"
#include "platform/gfx/Texture.h"
#include "support/JpegMaker.h"
#include "support/LogCapture.h"

namespace {

size_t Count(const std::vector<std::string>& lines, const std::string& text) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

TEST(EchoMessages, AreCompactWithKeysInTheChannelsOrder) {
  EXPECT_EQ(ZvEchoMessages::Subscribe({60, 1920, 30, "ev1"}),
            R"({"t":"sub","quality":60,"maxW":1920,"fps":30,"client":"ev1"})");
  EXPECT_EQ(ZvEchoMessages::Subscribe({75, 1280, 15, "屏\"1"}),
            R"({"t":"sub","quality":75,"maxW":1280,"fps":15,"client":"屏\"1"})");
  EXPECT_EQ(ZvEchoMessages::Unsubscribe(), R"({"t":"unsub"})");
  EXPECT_EQ(ZvEchoMessages::Text("你好"), R"({"t":"input","type":"text","s":"你好"})");
  EXPECT_EQ(ZvEchoMessages::Text(""), "");
  EXPECT_EQ(ZvEchoMessages::Key(13, true), R"({"t":"input","type":"key","vk":13,"down":true})");
  EXPECT_EQ(ZvEchoMessages::Key(8, false), R"({"t":"input","type":"key","vk":8,"down":false})");
}

TEST(EchoMessages, ReadsSubOkAndIgnoresEverythingElse) {
  auto ok = ZvEchoMessages::ReadSubOk(R"({"t":"sub.ok","sid":7,"w":1920,"h":1080,"quality":60})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->sid, 7);
  EXPECT_EQ(ok->w, 1920);
  EXPECT_EQ(ok->h, 1080);
  EXPECT_EQ(ok->quality, 60);
  auto partial = ZvEchoMessages::ReadSubOk(R"({"t":"sub.ok","w":1280.0,"h":"720"})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->w, 1280);
  EXPECT_EQ(partial->h, 0) << "a number given as text reads 0";
  EXPECT_EQ(partial->quality, 0);
  for (const char* other : {"", "not json", "[1,2]", R"({"t":"sub"})", R"({"t":1})", "{\"t\":\"sub.ok\"\x00}"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(ZvEchoMessages::ReadSubOk(other));
  }
}

TEST(EchoSendQueue, MovesMergeAtTheEndAndNeverOvertakeAPress) {
  ZvEchoSendQueue q;
  q.Push("down", ZvEchoCoalesce::No);
  q.Push("move1", ZvEchoCoalesce::Move);
  q.Push("move2", ZvEchoCoalesce::Move);
  q.Push("move3", ZvEchoCoalesce::Move);
  q.Push("up", ZvEchoCoalesce::No);
  q.Push("move4", ZvEchoCoalesce::Move);
  std::vector<std::string> out;
  while (auto f = q.Pop()) out.push_back(*f);
  EXPECT_EQ(out, (std::vector<std::string>{"down", "move3", "up", "move4"}));

  // A move already taken by the network thread is not replaced.
  q.Push("moveA", ZvEchoCoalesce::Move);
  EXPECT_EQ(q.Pop(), "moveA");
  q.Push("moveB", ZvEchoCoalesce::Move);
  EXPECT_EQ(q.Size(), 1u);
  EXPECT_EQ(q.Pop(), "moveB");
}

TEST(EchoSendQueue, HoldsAtMost256FramesAndKeepsTheNewest) {
  ZvEchoSendQueue q;
  q.Push("move", ZvEchoCoalesce::Move);
  for (int i = 0; i < 300; ++i) q.Push("click" + std::to_string(i), ZvEchoCoalesce::No);
  EXPECT_EQ(q.Size(), 256u);
  EXPECT_EQ(q.Pop(), "click44");
  q.Push("move2", ZvEchoCoalesce::Move);  // the first move is long gone: appended
  std::vector<std::string> out;
  while (auto f = q.Pop()) out.push_back(*f);
  EXPECT_EQ(out.front(), "click45");
  EXPECT_EQ(out.back(), "move2");
  EXPECT_EQ(out.size(), 256u);
}

TEST(JpegPool, RentsPowersOfTwoFrom64KiBAndKeepsAtMostFour) {
  ZvJpegPool pool;
  struct Case {
    size_t need, size;
  };
  for (Case c : {Case{1, 65536}, Case{65536, 65536}, Case{65537, 131072}, Case{300000, 524288}}) {
    EXPECT_EQ(pool.Rent(c.need).size, c.size) << c.need;
  }
  for (int i = 0; i < 6; ++i) pool.Return(pool.Rent(1000 + i));
  EXPECT_EQ(pool.Held(), 1u) << "the same buffer goes round";
  std::vector<ZvJpegBuffer> out;
  for (int i = 0; i < 6; ++i) out.push_back(pool.Rent(1000));
  for (auto& b : out) pool.Return(std::move(b));
  EXPECT_EQ(pool.Held(), 4u);
  // Rent drops pooled buffers that are too short on its way to a long enough one.
  ZvJpegBuffer big = pool.Rent(200000);
  EXPECT_EQ(big.size, 262144u);
  EXPECT_EQ(pool.Held(), 0u);
  pool.TurnPoolingOff();
  EXPECT_EQ(pool.Rent(40000).size, 40000u);
  pool.Return(pool.Rent(10));
  EXPECT_EQ(pool.Held(), 0u);
}

class EchoFramesTest : public ::testing::Test {
 protected:
  void Make(echotest::TestDecoder::Mode mode, int sleepMs = 0) {
    decoder = std::make_shared<echotest::TestDecoder>(mode, sleepMs);
    frames = std::make_shared<ZvEchoFrames>(decoder);
    gen = frames->NewGeneration();
  }
  // A received picture as the network thread hands it over.
  bool Put(const std::string& jpeg) {
    ZvJpegBuffer b = frames->Rent(jpeg.size());
    std::memcpy(b.data.get(), jpeg.data(), jpeg.size());
    return frames->Put(gen, std::move(b), jpeg.size(), 1.0);
  }
  // The decoding thread's work, then the frame step.
  ZvEchoFrames::Step Step() {
    ZvEchoFrames::StepInfo info;
    auto step = frames->DecodeStep(*back, &info);
    if (step == ZvEchoFrames::Step::Decoded) frames->Publish(*back, info);
    return step;
  }
  LogCapture log;
  std::shared_ptr<echotest::TestDecoder> decoder;
  std::shared_ptr<ZvEchoFrames> frames;
  std::shared_ptr<platform::Texture> back = platform::Texture::Filled(2, 2, platform::Color::Clear());
  std::shared_ptr<platform::Texture> shown = platform::Texture::Filled(2, 2, platform::Color::Clear());
  uint64_t gen = 0;
};

TEST_F(EchoFramesTest, OnlyTheNewestOfTwoWaitingFramesIsDecodedAndTheOlderIsNotRecycled) {
  Make(echotest::TestDecoder::Mode::Real);
  ASSERT_TRUE(Put(jpegmaker::Make(40, 30, 70, 1)));
  ASSERT_TRUE(Put(jpegmaker::Make(80, 60, 70, 2)));
  EXPECT_EQ(frames->StatRx(), 2);
  EXPECT_EQ(Step(), ZvEchoFrames::Step::Decoded);
  EXPECT_EQ(Step(), ZvEchoFrames::Step::Nothing);
  EXPECT_EQ(frames->Pool().Held(), 1u) << "only the decoded frame's buffer came back";
  const uint64_t id = shown->Id();
  double at = 0;
  ASSERT_TRUE(frames->TakePicture(*shown, &at));
  EXPECT_EQ(shown->Width(), 80);
  EXPECT_EQ(shown->Id(), id);
  EXPECT_EQ(at, 1.0);
  EXPECT_FALSE(frames->TakePicture(*shown, &at)) << "one picture, handed over once";
  EXPECT_EQ(frames->StatDecode(), 1);
  EXPECT_EQ(frames->StatDecode(), 0) << "read and reset";
  EXPECT_TRUE(frames->PictureShown());
}

TEST_F(EchoFramesTest, AStoppedGenerationChangesNothing) {
  Make(echotest::TestDecoder::Mode::Real);
  const uint64_t old = gen;
  gen = frames->NewGeneration();
  ZvJpegBuffer b = frames->Rent(10);
  EXPECT_FALSE(frames->Put(old, std::move(b), 10, 0));
  EXPECT_FALSE(frames->CountEmpty(old));
  EXPECT_FALSE(frames->NoteConnected(old));
  EXPECT_EQ(frames->RxSeen(), 0);
  EXPECT_EQ(frames->Connections(), 0u);
  // A picture decoded for the old generation is not handed over.
  ASSERT_TRUE(Put(jpegmaker::Make(16, 16)));
  ZvEchoFrames::StepInfo info;
  ASSERT_EQ(frames->DecodeStep(*back, &info), ZvEchoFrames::Step::Decoded);
  frames->NewGeneration();
  frames->Publish(*back, info);
  EXPECT_FALSE(frames->TakePicture(*shown, nullptr));
}

TEST_F(EchoFramesTest, ADecoderThatRefusesPooledBuffersTurnsPoolingOffForGood) {
  Make(echotest::TestDecoder::Mode::RefuseLongBuffers);
  std::string jpeg = jpegmaker::Make(200, 150, 90, 3);
  ASSERT_LT(jpeg.size(), 65536u);
  ASSERT_TRUE(Put(jpeg));
  EXPECT_EQ(Step(), ZvEchoFrames::Step::Decoded);
  EXPECT_FALSE(frames->Pooling());
  ASSERT_TRUE(frames->TakePicture(*shown, nullptr));
  EXPECT_EQ(shown->Width(), 200);
  ASSERT_TRUE(Put(jpeg));
  EXPECT_EQ(Step(), ZvEchoFrames::Step::Decoded);
  auto calls = decoder->Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].bufferSize, 65536u);
  EXPECT_EQ(calls[1].bufferSize, jpeg.size()) << "the exact copy";
  EXPECT_EQ(calls[2].bufferSize, jpeg.size()) << "later buffers have the exact length";
  EXPECT_EQ(Count(log.Lines(), "JPEG 解码器不接受超长缓冲 ⇒ 改用精确长度（每帧多一次分配）"), 1u);
}

TEST_F(EchoFramesTest, AFailedDecodeIsLoggedWithItsLengthAndTheOldPictureStays) {
  Make(echotest::TestDecoder::Mode::Real);
  ASSERT_TRUE(Put(jpegmaker::Make(24, 24)));
  ASSERT_EQ(Step(), ZvEchoFrames::Step::Decoded);
  ASSERT_TRUE(frames->TakePicture(*shown, nullptr));
  ASSERT_TRUE(Put(std::string(1234, 'z')));
  EXPECT_EQ(Step(), ZvEchoFrames::Step::Failed);
  EXPECT_FALSE(frames->TakePicture(*shown, nullptr));
  EXPECT_EQ(shown->Width(), 24);
  EXPECT_EQ(Count(log.Lines(), "[ZV] JPEG 解码失败 (len=1234)"), 1u);
  EXPECT_EQ(frames->Pool().Held(), 1u) << "a failed frame's buffer goes back too";
}

TEST_F(EchoFramesTest, SlowDecodingSkipsEveryOtherFrameOnceAPictureIsShown) {
  struct Case {
    int sleepMs;
    bool keyboard;
    const char* want;  // d = decoded, s = skipped, for six frames after the first picture
  };
  // Quick decodes stay far below both thresholds, slow ones far above the one in force.
  for (Case c :
       {Case{0, false, "dddddd"}, Case{0, true, "dddddd"}, Case{25, true, "sdsdsd"}, Case{45, false, "sdsdsd"}}) {
    SCOPED_TRACE(std::to_string(c.sleepMs) + (c.keyboard ? " keyboard" : ""));
    Make(echotest::TestDecoder::Mode::Real, c.sleepMs);
    frames->SetKeyboardBusy(c.keyboard);
    std::string jpeg = jpegmaker::Make(32, 32);
    ASSERT_TRUE(Put(jpeg));
    ASSERT_EQ(Step(), ZvEchoFrames::Step::Decoded) << "nothing is skipped before a picture is shown";
    ASSERT_TRUE(frames->TakePicture(*shown, nullptr));
    std::string got;
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(Put(jpeg));
      got += Step() == ZvEchoFrames::Step::Skipped ? 's' : 'd';
      frames->TakePicture(*shown, nullptr);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(frames->StatSkip(), int(std::count(got.begin(), got.end(), 's')));
  }
}

TEST(EchoWatchdog, RebuildsAfter4QuietSecondsAndRestartsOnPicturesAndConnections) {
  struct Tick {
    double now;
    int rxSeen;
    uint64_t connections;
    bool fires;
  };
  ZvEchoWatchdog wd;
  wd.Reset(0.0, 0, 0);
  const std::vector<Tick> ticks = {
      {3.5, 0, 1, false},                       // a reconnect at 3.5 s: its own window for a first picture
      {7.4, 0, 1, false},  {7.6, 0, 1, true},   // 4.1 s after the connection came up
      {11.5, 0, 1, false}, {11.7, 0, 1, true},  // the window restarted at the rebuild
      {12.0, 5, 1, false}, {15.9, 5, 1, false}, {16.1, 5, 1, true},
  };
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.now);
    EXPECT_EQ(wd.Check(t.now, t.rxSeen, t.connections), t.fires);
  }
}

}  // namespace
