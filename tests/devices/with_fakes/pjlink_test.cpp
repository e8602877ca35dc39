// PJLink client against the fake projector: bytes on the wire, digests, replies, error texts.
#include "devices/ZvPjlink.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <optional>
#include <thread>

#include "devices/with_fakes/FakePeer.h"
#include "platform/net/Socket.h"
#include "platform/net/Tcp.h"
#include "support/FixtureFile.h"

namespace {

// Inside the private namespace port 4352 is ours; outside, this loopback address keeps clear of others.
const std::string kIp = "127.0.43.52";

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// A connected pair: what the test writes to `peer` is read from `client`.
struct Pair {
  Pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    client = platform::Socket(fds[0]);
    peer = platform::Socket(fds[1]);
  }
  platform::Socket client, peer;
};

TEST(PjlinkText, Md5HexAndErrorTexts) {
  EXPECT_EQ(ZvPjlink::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ZvPjlink::Md5Hex("498e4a67JBMIAProjectorLink"), "5d8409bc1c3fa39749434aa3a5c38682");
  EXPECT_EQ(ZvPjlink::Md5Hex("投影"), "16ad4ad549114e866aa75f1f067d3c8b");  // UTF-8 bytes

  const std::pair<const char*, const char*> codes[] = {
      {"ERR1", "投影机不支持该命令（ERR1，可能不是 Class 1 设备）"},
      {"ERR2", "投影机拒绝了该参数（ERR2：当前状态不接受，如已经是该状态）"},
      {"ERR3", "投影机忙（ERR3：正在冷却/预热）"},
      {"ERR4", "投影机执行失败（ERR4：设备内部错误）"},
      {"ERRA", "认证失败（ERRA：密码不对，或设备设了密码但这里没填）"},
      {"ERR?", "投影机返回错误：ERR?"},
      {"err1", "投影机返回错误：err1"},
  };
  for (const auto& [code, text] : codes) EXPECT_EQ(ZvPjlink::PjErrText(code), text) << code;
}

TEST(PjlinkReadLine, EveryLineEndPairEndsOneLineAndHighBytesBecomeQuestionMarks) {
  Pair p;
  std::string err;
  ASSERT_EQ(platform::SendAll(p.peer, "A\r\nB\n\rC\r\rD\n\nE\rF\xC3\xA9G\n", 1000, &err), platform::IoStatus::Ok);
  p.peer.Shutdown();
  std::string carry;
  std::vector<std::string> lines;
  while (auto line = ZvPjlink::ReadPjLine(p.client, &carry, 1000)) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C", "D", "E", "F??G"}));
  EXPECT_EQ(carry, "");
}

TEST(PjlinkReadLine, LineSplitAcrossReadsAndTextLeftInTheCarry) {
  Pair p;
  std::string err, carry = "%1PO";
  std::thread writer([&] {
    std::string e;
    platform::SendAll(p.peer, "WR=", 1000, &e);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::SendAll(p.peer, "1\rPJ", 1000, &e);
  });
  auto line = ZvPjlink::ReadPjLine(p.client, &carry, 2000);
  writer.join();
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "%1POWR=1");
  EXPECT_EQ(carry, "PJ");
}

TEST(PjlinkReadLine, ALineThatNeverEndsIsDroppedAtTheBound) {
  Pair p;
  std::atomic<size_t> written{0};
  std::thread writer([&] {
    std::string chunk(4096, 'A'), e;
    while (written < (size_t(64) << 20) && platform::SendAll(p.peer, chunk, 2000, &e) == platform::IoStatus::Ok)
      written += chunk.size();
  });
  std::string carry;
  auto line = ZvPjlink::ReadPjLine(p.client, &carry, 5000);
  p.client.Shutdown();  // wakes the writer
  writer.join();
  EXPECT_FALSE(line.has_value());
  EXPECT_LE(carry.size(), ZvPjlink::kMaxLineBytes);
}

// Whether a line is refused must not depend on where the reads split the bytes: a line that
// crosses the bound in the same read that brings its end is refused too.
TEST(PjlinkReadLine, ALineLongerThanTheBoundIsRefusedWhereverTheReadsSplitIt) {
  const size_t kMax = ZvPjlink::kMaxLineBytes;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::optional<std::string>> want;  // ReadPjLine's results in turn
  };
  // A projector's greeting of 4494 bytes with a reply line behind it, as a fuzzer sent it.
  const std::string found = ReadFixture("devices/with_fakes/fixtures/overlong_first_line.bin");
  const Case cases[] = {
      {"at the bound", std::string(kMax, 'A') + "\r%1POWR=1\r", {std::string(kMax, 'A'), "%1POWR=1"}},
      {"one past the bound", std::string(kMax + 1, 'A') + "\r\n%1POWR=1\r", {std::nullopt, "%1POWR=1"}},
      {"past the bound within one read", std::string(kMax + 300, 'A') + "\rB\r", {std::nullopt, "B"}},
      {"found", found, {std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    std::string err;
    // Written at once, so the line end arrives in the read that crosses the bound.
    ASSERT_EQ(platform::SendAll(p.peer, c.bytes, 1000, &err), platform::IoStatus::Ok);
    p.peer.Shutdown();
    std::string carry;
    // Compared by length and head, so a failure does not print kilobytes of line.
    auto brief = [](const std::optional<std::string>& l) {
      return l ? std::to_string(l->size()) + ":" + l->substr(0, 16) : std::string("none");
    };
    for (const auto& want : c.want) EXPECT_EQ(brief(ZvPjlink::ReadPjLine(p.client, &carry, 1000)), brief(want));
  }
}

const std::string kNoReply = "等不到应答（确认 127.0.43.52 是投影机、网络控制已开）";

enum class Op { On, Off, Query };

struct SessionCase {
  const char* name;
  std::vector<std::string> fake;
  Op op;
  std::string pwd;
  std::string wantSent;  // the command line on the wire, CR included
  std::string wantReply;
  int wantState;  // queries only
  std::string wantError;
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class PjlinkSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PjlinkSessionTest, ExchangeOnTheWire) {
  const auto& c = GetParam();
  std::vector<std::string> args{"--host", kIp};
  args.insert(args.end(), c.fake.begin(), c.fake.end());
  FakePeer projector("pjlink_projector.py", args);
  ASSERT_TRUE(projector.Ready());
  std::string error, reply;
  int state = -9;
  std::optional<platform::ErrorKind> kind;
  auto take = [&](const platform::Error& e) {
    error = e.text;
    kind = e.kind;
  };
  if (c.op == Op::Query) {
    auto r = ZvPjlink::PjlinkQueryPower(kIp, c.pwd);
    state = r.ValueOr(-1);
    if (!r) take(r.Err());
  } else {
    auto r = ZvPjlink::PjlinkSetPower(kIp, c.pwd, c.op == Op::On);
    reply = r ? *r : r.Err().reply;
    if (!r) take(r.Err());
  }
  std::string sent;
  ASSERT_TRUE(projector.WaitLine("RECV ", 5000, &sent));
  EXPECT_EQ(sent, Hex(c.wantSent));
  EXPECT_EQ(error, c.wantError);
  if (!c.wantError.empty()) {
    // The kind follows from the text: a line that never came, one that cannot be read, or a no.
    using K = platform::ErrorKind;
    K want = c.wantError == kNoReply                                                                  ? K::Timeout
             : c.wantError.starts_with("应答格式不认识") || c.wantError.starts_with("查询没回状态值") ? K::BadReply
                                                                                                      : K::Rejected;
    EXPECT_EQ(kind, want);
  }
  if (c.op == Op::Query)
    EXPECT_EQ(state, c.wantState);
  else
    EXPECT_EQ(reply, c.wantReply);
}

const std::string kDigest = "5d8409bc1c3fa39749434aa3a5c38682";  // 498e4a67 + JBMIAProjectorLink
const std::string kPwd = "JBMIAProjectorLink";
const std::string kErra = "认证失败（ERRA：密码不对，或设备设了密码但这里没填）";

INSTANTIATE_TEST_SUITE_P(
    Pjlink, PjlinkSessionTest,
    ::testing::Values(
        SessionCase{"OpenOn", {}, Op::On, "", "%1POWR 1\r", "%1POWR=OK", 0, ""},
        SessionCase{"OpenOnPasswordUnused", {}, Op::On, kPwd, "%1POWR 1\r", "%1POWR=OK", 0, ""},
        SessionCase{"LoginOn", {"--password", kPwd}, Op::On, kPwd, kDigest + "%1POWR 1\r", "%1POWR=OK", 0, ""},
        SessionCase{
            "LoginQuery", {"--password", kPwd, "--state", "3"}, Op::Query, kPwd, kDigest + "%1POWR ?\r", "", 3, ""},
        SessionCase{"LowerCaseGreeting",
                    {"--greeting", "pjlink 1 498e4a67", "--password", kPwd},
                    Op::Off,
                    kPwd,
                    kDigest + "%1POWR 0\r",
                    "%1POWR=OK",
                    0,
                    ""},
        SessionCase{"WrongPassword",
                    {"--password", kPwd},
                    Op::On,
                    "wrong",
                    "6e1f94dfe98193e11ec62f43ceaa43af%1POWR 1\r",
                    "PJLINK ERRA",
                    0,
                    kErra},
        SessionCase{"PasswordMissing", {"--password", kPwd}, Op::Query, "", "%1POWR ?\r", "", -1, kErra},
        SessionCase{"BareWordGreetingHasNoRandom", {"--greeting", "PJLINK"}, Op::Query, kPwd, "%1POWR ?\r", "", 0, ""},
        SessionCase{"QueryOn", {"--state", "1"}, Op::Query, "", "%1POWR ?\r", "", 1, ""},
        SessionCase{"QueryLf", {"--state", "1", "--eol", "lf"}, Op::Query, "", "%1POWR ?\r", "", 1, ""},
        SessionCase{"QueryCrLf", {"--state", "2", "--eol", "crlf"}, Op::Query, "", "%1POWR ?\r", "", 2, ""},
        SessionCase{"QueryBusy",
                    {"--reply", "%1POWR=ERR3"},
                    Op::Query,
                    "",
                    "%1POWR ?\r",
                    "",
                    -1,
                    "投影机忙（ERR3：正在冷却/预热）"},
        SessionCase{
            "QueryTwoDigits", {"--reply", "%1POWR=12"}, Op::Query, "", "%1POWR ?\r", "", -1, "查询没回状态值：12"},
        SessionCase{
            "QueryNoEquals", {"--reply", "garbage"}, Op::Query, "", "%1POWR ?\r", "", -1, "应答格式不认识：garbage"},
        SessionCase{
            "BarePjlinkReply", {"--reply", "PJLINK"}, Op::On, "", "%1POWR 1\r", "PJLINK", 0, "投影机返回错误：ERR?"},
        SessionCase{"OffWhileCoolingIsSuccess", {"--reply", "%1POWR=2"}, Op::Off, "", "%1POWR 0\r", "%1POWR=2", 0, ""},
        SessionCase{"OnWhileWarmingUpFails",
                    {"--reply", "%1POWR=3"},
                    Op::On,
                    "",
                    "%1POWR 1\r",
                    "%1POWR=3",
                    0,
                    "投影机回状态 3（命令未生效）"},
        SessionCase{"OffAnsweredOnFails",
                    {"--reply", "%1POWR=1"},
                    Op::Off,
                    "",
                    "%1POWR 0\r",
                    "%1POWR=1",
                    0,
                    "投影机回状态 1（命令未生效）"},
        SessionCase{"OnRefused",
                    {"--reply", "%1POWR=ERR2"},
                    Op::On,
                    "",
                    "%1POWR 1\r",
                    "%1POWR=ERR2",
                    0,
                    "投影机拒绝了该参数（ERR2：当前状态不接受，如已经是该状态）"},
        // No greeting within 600 ms: the command still goes out, bare, and its answer is read.
        SessionCase{"NoGreeting", {"--greeting", "", "--state", "1"}, Op::Query, kPwd, "%1POWR ?\r", "", 1, ""},
        // A first line that is no greeting is the reply itself.
        SessionCase{"FirstLineIsTheReply", {"--greeting", "%1POWR=3"}, Op::Query, kPwd, "%1POWR ?\r", "", 3, ""},
        SessionCase{"Silent", {"--silent"}, Op::On, "", "%1POWR 1\r", "", 0, kNoReply}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PjlinkSession, EndlessLineEndsTheCallWithoutAReply) {
  FakePeer projector("pjlink_projector.py", {"--host", kIp, "--endless"});
  ASSERT_TRUE(projector.Ready());
  auto r = ZvPjlink::PjlinkQueryPower(kIp, "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.Err().text, kNoReply);
  EXPECT_TRUE(projector.WaitLine("ENDLESS ", 5000, nullptr));  // the connection was closed
}

TEST(PjlinkSession, ConnectFailures) {
  auto refused = ZvPjlink::PjlinkQueryPower("127.0.43.54", "");  // nobody listens
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Err().kind, platform::ErrorKind::Refused);
  EXPECT_EQ(refused.Err().text, "连不上投影机 127.0.43.54:4352（Connection refused）");

  // A listener whose queue is full drops the handshake: the 1500 ms limit ends the call.
  std::string err;
  platform::Socket full = platform::TcpListenOn("127.0.43.53", ZvPjlink::kPort, 0, &err);
  ASSERT_TRUE(full.Valid()) << err;
  std::vector<platform::Socket> fillers;
  for (int i = 0; i < 8; ++i) {
    auto s = platform::TcpConnect("127.0.43.53", ZvPjlink::kPort, 300);
    if (!s) break;  // the queue is full now
    fillers.push_back(std::move(s).Value());
  }
  ASSERT_LT(fillers.size(), 8u);
  auto late = ZvPjlink::PjlinkSetPower("127.0.43.53", "", true);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.Err().kind, platform::ErrorKind::Timeout);
  EXPECT_EQ(late.Err().text, "连不上投影机 127.0.43.53:4352（连接超时）");
  EXPECT_EQ(late.Err().reply, "");
}

}  // namespace
