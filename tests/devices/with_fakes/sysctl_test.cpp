// PC agent system control against the fake agent: the command frame and every ack outcome.
#include "devices/ZvSysCtl.h"

#include <gtest/gtest.h>

#include "devices/with_fakes/FakePeer.h"

namespace {

const std::string kIp = "127.0.46.93";

TEST(SysCtlNames, OperationsAndNames) {
  EXPECT_EQ(ZvSysCtl::kSysOps,
            (std::vector<std::string>{"shutdown", "restart", "volup", "voldown", "mutetoggle", "mute", "unmute"}));
  const std::pair<const char*, const char*> names[] = {
      {"shutdown", "关机"},           {"restart", "重启"},        {"volup", "音量 +"},
      {"voldown", "音量 -"},          {"mutetoggle", "静音切换"}, {"mute", "静音"},
      {"unmute", "取消静音"},         {"wake", "开机 / 唤醒"},    {"", "（未选择操作）"},
      {"Shutdown", "（未选择操作）"},
  };
  for (const auto& [op, name] : names) EXPECT_EQ(ZvSysCtl::SysOpName(op), name) << op;
}

TEST(SysCtlSend, RefusedBeforeAnyConnection) {
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"", "shutdown"}, "未填目标 IP"},
      {{"127.0.46.94", "wake"}, "未选择操作"},  // waking never goes to the agent
      {{"127.0.46.94", ""}, "未选择操作"},
      {{"127.0.46.94", "SHUTDOWN"}, "未选择操作"},
  };
  for (const auto& [in, want] : cases) {
    auto r = ZvSysCtl::SysCtlSend(in.first, in.second, 2);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.Err().kind, platform::ErrorKind::Invalid);
    EXPECT_EQ(r.Err().text, want) << in.first << " " << in.second;
  }
}

struct AgentCase {
  const char* name;
  std::vector<std::string> fake;
  std::string op;
  int step;
  std::string wantFrame;  // "<kind> <payload>" as the agent read it
  std::string wantMsg;
  std::string wantError;
};

void PrintTo(const AgentCase& c, std::ostream* os) { *os << c.name; }

class SysCtlAgentTest : public ::testing::TestWithParam<AgentCase> {};

TEST_P(SysCtlAgentTest, OneCommandOneAck) {
  const auto& c = GetParam();
  std::vector<std::string> args{"--host", kIp};
  args.insert(args.end(), c.fake.begin(), c.fake.end());
  FakePeer agent("pc_agent.py", args);
  ASSERT_TRUE(agent.Ready());
  auto r = ZvSysCtl::SysCtlSend(kIp, c.op, c.step);
  std::string frame;
  ASSERT_TRUE(agent.WaitLine("RECV ", 5000, &frame));
  EXPECT_EQ(frame, c.wantFrame);
  EXPECT_EQ(r.ValueOr(""), c.wantMsg);
  EXPECT_EQ(r.Err().text, c.wantError);
  if (!r) {
    // The kind follows from the text: a whole answer that came late, one that cannot be read, or a no.
    using K = platform::ErrorKind;
    K want = c.wantError.ends_with("（超时）") ? K::Timeout
             : c.wantError.starts_with("回执") ? K::BadReply
                                               : K::Rejected;
    EXPECT_EQ(r.Err().kind, want);
  }
}

const char* kVol2 = R"(1 {"t":"sys.cmd","op":"volup","step":2})";

INSTANTIATE_TEST_SUITE_P(
    Agent, SysCtlAgentTest,
    ::testing::Values(
        AgentCase{"Done", {}, "volup", 2, kVol2, "done volup", ""},
        AgentCase{"StepZeroSendsOne",
                  {},
                  "shutdown",
                  0,
                  R"(1 {"t":"sys.cmd","op":"shutdown","step":1})",
                  "done shutdown",
                  ""},
        AgentCase{"StepCappedAtFifty",
                  {},
                  "voldown",
                  99,
                  R"(1 {"t":"sys.cmd","op":"voldown","step":50})",
                  "done voldown",
                  ""},
        AgentCase{"SplitAckWithKindTwo",
                  {"--mode", "split", "--kind", "2"},
                  "mute",
                  3,
                  R"(1 {"t":"sys.cmd","op":"mute","step":3})",
                  "done mute",
                  ""},
        AgentCase{"OkWithoutMsg", {"--ack", R"({"t":"sys.ack","ok":true})"}, "volup", 2, kVol2, "", ""},
        AgentCase{"RefusedWithoutMsg",
                  {"--ack", R"({"t":"sys.ack","ok":false})"},
                  "volup",
                  2,
                  kVol2,
                  "",
                  "被控端拒绝了这条操作"},
        AgentCase{"OkMissing", {"--ack", R"({"t":"sys.ack","msg":"没有权限"})"}, "volup", 2, kVol2, "", "没有权限"},
        AgentCase{"WrongType", {"--ack", R"({"t":"sys.nak","ok":true})"}, "volup", 2, kVol2, "", "回执类型不对"},
        AgentCase{"NotJson", {"--ack", "ok"}, "volup", 2, kVol2, "", "回执不是合法 JSON"},
        AgentCase{"JsonButNoObject", {"--ack", "[1]"}, "volup", 2, kVol2, "", "回执不是合法 JSON"},
        // {"t":"sys.ack","ok":true} NUL junk: the NUL does not end the text.
        AgentCase{"NulAfterTheObject",
                  {"--ack-hex", "7b2274223a227379732e61636b222c226f6b223a747275657d006a756e6b"},
                  "volup",
                  2,
                  kVol2,
                  "",
                  "回执不是合法 JSON"},
        AgentCase{"OkAsText",
                  {"--ack", R"({"t":"sys.ack","ok":"true","msg":"x"})"},
                  "volup",
                  2,
                  kVol2,
                  "",
                  "回执字段类型不对（ok 应为布尔，msg 应为文本）"},
        AgentCase{"MsgAsNumber",
                  {"--ack", R"({"t":"sys.ack","ok":true,"msg":5})"},
                  "volup",
                  2,
                  kVol2,
                  "",
                  "回执字段类型不对（ok 应为布尔，msg 应为文本）"},
        AgentCase{"LengthTooLarge", {"--mode", "length", "--length", "5000"}, "volup", 2, kVol2, "", "回执长度非法"},
        AgentCase{"LengthZero", {"--mode", "length", "--length", "0"}, "volup", 2, kVol2, "", "回执长度非法"},
        AgentCase{
            "BodyNeverComes", {"--mode", "length", "--length", "10"}, "volup", 2, kVol2, "", "回执不完整（超时）"},
        AgentCase{"NoAck", {"--mode", "silent"}, "volup", 2, kVol2, "", "目标机没回执（超时）"},
        AgentCase{"ClosedWithoutAck", {"--mode", "close"}, "volup", 2, kVol2, "", "目标机没回执（超时）"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SysCtlSend, NoAgentRunning) {
  auto r = ZvSysCtl::SysCtlSend("127.0.46.95", "restart", 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.Err().kind, platform::ErrorKind::Refused);
  EXPECT_EQ(r.Err().text, "连不上 127.0.46.95:24693（目标机上没跑被控端？Connection refused）");
}

}  // namespace
