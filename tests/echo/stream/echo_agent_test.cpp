// The fake echo agent of the black-box tests against the real stream: the exact "sub" it gets,
// its "sub.ok" and pictures, "unsub", and its closes, resets, raw bytes and split frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EchoTestServer.h"
#include "echo/stream/ZvEchoMessages.h"
#include "echo/stream/ZvEchoStream.h"
#include "platform/gfx/Texture.h"
#include "support/FakeProcess.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

namespace {

const std::string kSub = ZvEchoMessages::Subscribe({60, 1920, 30, "ev1"});
const std::string kAgentIp = "127.0.0.5";

class EchoAgentTest : public ::testing::Test {
 protected:
  // The agent on its own address with four pictures of 96 x 64 made at start by the JPEG maker.
  void StartAgent(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--host",  kAgentIp, "--port", "0",     "--jpeg-tool", ZV_MAKE_JPEGS,
                                     "--count", "4",      "--size", "96x64", "--fps",       "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    agent = std::make_unique<FakeProcess>("echo_agent.py", args);
    ASSERT_TRUE(agent->Ready());
    stream = std::make_unique<ZvEchoStream>();
    stream->SetSource(kAgentIp, agent->Port(), 0);
    stream->StartStream(kSub);
  }
  bool HasLine(const std::string& text) {
    for (const auto& l : log.Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // "RECV echo <n> <ms> <kind> <payload>": the payloads of connection n, kind 1.
  std::vector<std::string> JsonOf(int n) {
    std::vector<std::string> out;
    const std::string head = "RECV echo " + std::to_string(n) + " ";
    for (const auto& l : agent->Lines(head)) {
      size_t kind = l.find(' ', head.size());
      if (kind != std::string::npos && l.compare(kind + 1, 2, "1 ") == 0) out.push_back(l.substr(kind + 3));
    }
    return out;
  }

  LogCapture log;
  std::unique_ptr<FakeProcess> agent;
  std::unique_ptr<ZvEchoStream> stream;
  std::shared_ptr<platform::Texture> shown = platform::Texture::Filled(2, 2, platform::Color::Clear());
};

TEST_F(EchoAgentTest, StreamsPicturesAfterTheExactSubscriptionAndStopsOnUnsub) {
  StartAgent({});
  ASSERT_TRUE(testwait::Eventually([&] { return JsonOf(1).size() >= 1; }));
  EXPECT_EQ(JsonOf(1)[0], kSub);
  EXPECT_TRUE(testwait::Eventually([&] { return HasLine("[ZV] 订阅成功 96x64 质量60"); }));
  ASSERT_TRUE(testwait::Eventually([&] { return stream->TakePicture(*shown); }));
  EXPECT_EQ(shown->Width(), 96);
  EXPECT_EQ(shown->Height(), 64);
  ASSERT_TRUE(testwait::Eventually([&] { return stream->RxSeen() >= 10; }));

  stream->EnqueueJson(ZvEchoMessages::Unsubscribe());
  stream->EnqueueJson(kSub);
  ASSERT_TRUE(testwait::Eventually([&] { return JsonOf(1).size() >= 3; }));
  EXPECT_EQ(JsonOf(1)[1], R"({"t":"unsub"})");
  EXPECT_EQ(JsonOf(1)[2], kSub);
  EXPECT_EQ(agent->Lines("CONN ").size(), 1u) << "one socket across unsub and sub";
}

TEST_F(EchoAgentTest, ReconnectsAfterTheAgentClosesOrResets) {
  struct Case {
    const char* then;
    const char* warning;  // none for an orderly close
  };
  for (Case c : {Case{"close", nullptr}, Case{"reset", "[ZV] 回显通道: Connection reset by peer"}}) {
    SCOPED_TRACE(c.then);
    StartAgent({"--after", "2", "--then", c.then});
    ASSERT_TRUE(agent->WaitLine("CONN 2", 20000, nullptr));
    ASSERT_TRUE(testwait::Eventually([&] { return JsonOf(2).size() >= 1; }));
    EXPECT_EQ(JsonOf(2)[0], kSub);
    if (c.warning) {
      EXPECT_TRUE(testwait::Eventually([&] { return HasLine(c.warning); }));
    }
    stream.reset();
    agent.reset();
  }
  EXPECT_FALSE(HasLine("无数据超时"));
}

TEST_F(EchoAgentTest, RawBytesAndSplitFramesReachTheStreamAsSent) {
  StartAgent({"--raw-hex", "ffffffff02"});
  EXPECT_TRUE(testwait::Eventually([&] { return HasLine("[ZV] 回显通道: 帧长度非法 -1"); }));
  EXPECT_TRUE(agent->WaitLine("CONN 2", 20000, nullptr));
  stream.reset();
  agent.reset();

  StartAgent({"--split"});
  ASSERT_TRUE(testwait::Eventually([&] { return stream->TakePicture(*shown); }, 20000));
  EXPECT_EQ(shown->Width(), 96);
  EXPECT_TRUE(HasLine("[ZV] 订阅成功 96x64 质量60"));
}

}  // namespace
