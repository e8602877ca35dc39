// Device transport against the Python fake devices on 127.0.0.1: bytes out, replies back, limits.
#include "devices/ZvDeviceTransport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "devices/FakeDevice.h"
#include "devices/FakeDeviceHost.h"
#include "devices/ZvDeviceControl.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/net/Tcp.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/sys/WorkerPool.h"

#include <chrono>
#include <thread>

namespace {

// Both arguments are pasted unchanged into JSON arrays, so they must be objects separated by
// commas, without a comma at the end. Text that does not parse gives nullptr, which callers have
// to check.
std::shared_ptr<ZvProject> ProjectWithTargets(const std::string& targetsJson, const std::string& widgetsJson = "") {
  std::string err;
  auto json = ZvJson::Parse(
      R"({"pages": [{"id": "p", "widgets": [)" + widgetsJson + R"(]}], "targets": [)" + targetsJson + "]}", &err);
  if (!json) return nullptr;
  return ZvProject::FromJObject(*json, &err);
}

// Nothing is escaped here: a quote or backslash in id, proto or ip would break the JSON.
std::string Target(const std::string& id, const std::string& proto, const std::string& ip, int port) {
  return R"({"id": ")" + id + R"(", "proto": ")" + proto + R"(", "ip": ")" + ip + R"(", "port": )" +
         std::to_string(port) + "}";
}

// Builds a fresh project for each call, so no project state passes from one send to the next.
ZvSendResult Send(const std::string& targets, const std::string& id, const std::string& data,
                  const std::string& fmt = "ascii") {
  auto p = ProjectWithTargets(targets);
  // ASSERT cannot be used in a function that returns a value. After a failure here the call still
  // goes on, and SendToTarget answers a null project with an error result.
  EXPECT_NE(p, nullptr);
  return ZvDeviceTransport::SendToTarget(p.get(), id, data, fmt, "");
}

TEST(TransportPieces, ParseDataBytesToTextMac) {
  struct Data {
    const char* data;
    const char* fmt;
    std::string bytes;
  };
  const Data data[] = {
      {"01 0a FF", "hex", std::string("\x01\x0A\xFF", 3)},
      {"01 0a F", "HEX", std::string("\x01\x0A", 2)},  // capitals; a lone last digit is dropped
      {"0x41,42", "Hex", std::string("\x04\x14", 2)},  // only digits count: 0 4 1 4 2, the last dropped
      {"PWR ON\r", "ascii", "PWR ON\r"},
      {"温度", "", "温度"},
      {"01", "other", "01"},
  };
  for (const auto& d : data) {
    SCOPED_TRACE(d.data);
    // A format other than hex leaves the data as it is: "01" with "other" stays the two characters
    // 30 31 and does not become one byte 01.
    EXPECT_EQ(ZvDeviceTransport::ParseData(d.data, d.fmt), d.bytes);
  }
  struct Text {
    std::string bytes;
    std::string text;
  };
  // Control characters become visible escapes, so CR LF turns into four characters. A backslash is
  // doubled, which keeps a real tab apart from a backslash followed by a t. The string with a zero
  // byte needs its length given, or it would end after the "a".
  const Text texts[] = {
      {"OK\r\n", "OK\\r\\n"},
      {std::string("a\0b", 3), "a\\0b"},
      {"\x07\x1F\x7F", "\\x07\\x1F\\x7F"},
      {"\t\\", "\\t\\\\"},
      {"温度", "温度"},
      {"\xFF\x41", ""},  // not UTF-8: no text (the bytes still travel)
      {"", ""},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(ZvDeviceTransport::BytesToText(t.bytes), t.text);
  }
  // The separators may differ within one address, but the digits must make exactly six bytes; five
  // and seven are both refused below.
  auto mac = ZvDeviceTransport::ParseMac("aa:BB-cc dd.ee_ff");
  // Must stop the test on failure, as the next lines dereference the optional.
  ASSERT_TRUE(mac.has_value());
  EXPECT_EQ((*mac)[0], 0xAA);
  EXPECT_EQ((*mac)[5], 0xFF);
  EXPECT_FALSE(ZvDeviceTransport::ParseMac("aa:bb:cc:dd:ee").has_value());
  EXPECT_FALSE(ZvDeviceTransport::ParseMac("aa:bb:cc:dd:ee:ff:00").has_value());
  for (const char* ip : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.0.0.100"})
    EXPECT_TRUE(ZvDeviceTransport::IsIpLiteral(ip)) << ip;
  // Leading zeros are refused as the socket layer refuses them ("010" would read as octal elsewhere).
  for (const char* ip : {"localhost", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.", "", "1..2.3", " 1.2.3.4", "01.2.3.4",
                         "1.2.3.04", "127.0.0.001", "1.00.3.4"})
    EXPECT_FALSE(ZvDeviceTransport::IsIpLiteral(ip)) << ip;
}

TEST(TransportPieces, HttpAddressAndBodies) {
  struct Case {
    const char* ip;
    int port;
    const char* url;
  };
  // Port 0 adds nothing to the address. Only a colon in the host part counts as an own port: those
  // in "q=1:2", in "user:pw@" and inside the brackets of [::1] do not, so these rows still gain
  // the configured port.
  const Case cases[] = {
      {"127.0.0.1", 0, "http://127.0.0.1"},
      {"127.0.0.1", 8080, "http://127.0.0.1:8080"},
      {"https://127.0.0.1/api/x", 0, "https://127.0.0.1/api/x"},
      // The port goes after the host, before the path, query or fragment.
      {"127.0.0.1/ok.txt", 8080, "http://127.0.0.1:8080/ok.txt"},
      {"https://127.0.0.1/api/x", 8080, "https://127.0.0.1:8080/api/x"},
      {"http://h/p", 1, "http://h:1/p"},
      {"http://h?q=1:2", 81, "http://h:81?q=1:2"},
      {"http://user:pw@h#top", 81, "http://user:pw@h:81#top"},
      {"http://[::1]/x", 81, "http://[::1]:81/x"},
      // An address with its own port keeps it rather than gain a second one.
      {"http://h:90/x", 81, "http://h:90/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ip);
    ZvTarget t;
    t.ip = c.ip;
    t.port = c.port;
    EXPECT_EQ(ZvDeviceTransport::HttpAddress(t), c.url);
  }
  // A byte order mark chooses the decoding and is not part of the result. FF FE 4F 00 4B 00 is
  // read low byte first and FE FF 00 4F 00 4B high byte first, and both give "OK" in UTF-8.
  EXPECT_EQ(ZvDeviceTransport::DecodeBody("\xEF\xBB\xBFOK"), "OK");
  EXPECT_EQ(ZvDeviceTransport::DecodeBody(std::string("\xFF\xFEO\0K\0", 6)), "OK");
  EXPECT_EQ(ZvDeviceTransport::DecodeBody(std::string("\xFE\xFF\0O\0K", 6)), "OK");
  // A byte that is not valid UTF-8 becomes U+FFFD (EF BF BD) while its neighbours stay.
  // BytesToText differs: it gives no text at all for such bytes.
  EXPECT_EQ(ZvDeviceTransport::DecodeBody("a\xFFz"), "a\xEF\xBF\xBDz");
}

// These targets fail because of their own settings, so no fake device is started. A failed send
// must leave both text and bytes empty, so that a caller cannot take anything in them for a reply.
TEST(TransportPieces, FailuresWithoutNetwork) {
  const std::string targets = Target("bad", "carrier-pigeon", "127.0.0.1", 5) + "," +
                              Target("host", "udp", "localhost", 5) + "," +
                              R"({"id": "w0", "proto": "wol", "ip": "127.0.0.1"},
                                 {"id": "w1", "proto": "wol", "mac": "aa:bb", "ip": "127.0.0.1"})";
  struct Case {
    const char* id;
    const char* error;
  };
  const Case cases[] = {
      {"missing", "通讯库中没有该目标"},
      {"bad", "不支持的协议: carrier-pigeon"},
      {"w0", "未配置 MAC"},
      {"w1", "MAC 格式错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto r = Send(targets, c.id, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.text.empty());
    EXPECT_TRUE(r.bytes.empty());
  }
  // The same name is accepted for TCP, see OversizedReplyIsCutAtTheBuffer. The wording of this
  // error is left open and only its presence is checked.
  auto r = Send(targets, "host", "x");  // UDP needs an address literal
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  // A null project gives the same error as an unknown id, although "bad" is an id used above.
  EXPECT_EQ(ZvDeviceTransport::SendToTarget(nullptr, "bad", "x", "", "").error, "通讯库中没有该目标");
}

// No descriptor left: the Wake-on-LAN socket cannot be opened, and the call says so instead of
// reporting its packets as unsent for want of a network; no record is written.
TEST(TransportPieces, WolSocketThatCannotBeOpenedIsReported) {
  const std::string dir = ::testing::TempDir() + "zv_wol_nofd";
  // The directory has to exist, or the missing wol.txt checked below would prove nothing about the
  // record.
  std::filesystem::create_directories(dir);
  auto p = ProjectWithTargets(R"({"id": "w", "proto": "wol", "mac": "aa:bb:cc:dd:ee:ff"})");
  ASSERT_NE(p, nullptr);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without extra rights.
  tight.rlim_cur = 0;  // no new descriptor at all; the open ones stay usable
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  // The result is only stored here and checked after the limit is back, since whatever runs in
  // between can open no file or socket.
  ZvSendResult r = ZvDeviceTransport::SendToTarget(p.get(), "w", "", "", dir);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(r.ok);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(r.error.rfind("UDP 套接字打开失败: ", 0), 0u) << r.error;
  EXPECT_FALSE(std::filesystem::exists(dir + "/wol.txt"));
  // The directory name is fixed, so leftovers would be seen by the next run.
  std::filesystem::remove_all(dir);
}

// A UDP send counts as successful once the bytes are out: the silent and late rows are ok too,
// just with empty bytes. An empty datagram gives the same result as silence, while a reply that is
// not UTF-8 has bytes but no text.
TEST(TransportUdp, BytesOutRepliesBack) {
  struct Case {
    const char* name;
    std::vector<std::string> fakeArgs;
    std::string proto, data, fmt;
    std::string wantRecv;  // hex the fake saw
    bool wantReply;
    std::string wantText, wantBytes;
  };
  const Case cases[] = {
      {"text command", {"--reply", "4f4b0d0a"}, "udp", "PING", "ascii", "50494e47", true, "OK\\r\\n", "OK\r\n"},
      {"hex command in capitals", {"--reply", "07"}, "UDP", "01 02 0", "HEX", "0102", true, "\\x07", "\x07"},
      {"reply from another sender counts", {"--reply", "4f4b", "--from-other"}, "udp", "Q", "", "51", true, "OK", "OK"},
      {"silent", {"--silent"}, "udp", "Q", "", "51", false, "", ""},
      {"late reply", {"--reply", "4f4b", "--delay-ms", "1200"}, "udp", "Q", "", "51", false, "", ""},
      {"empty datagram", {}, "udp", "Q", "", "51", false, "", ""},
      {"not UTF-8", {"--reply", "ff41"}, "udp", "Q", "", "51", true, "", "\xFF\x41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"udp"};
    args.insert(args.end(), c.fakeArgs.begin(), c.fakeArgs.end());
    // A new fake for each row means that WaitLine cannot pick up a RECV line of an earlier row.
    FakeDevice fake(args);
    // The port is part of the target built below, so the row cannot go on without it.
    ASSERT_GT(fake.Port(), 0);
    auto r = Send(Target("t", c.proto, "127.0.0.1", fake.Port()), "t", c.data, c.fmt);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.error, "");
    std::string line;
    ASSERT_TRUE(fake.WaitLine("RECV ", 3000, &line));
    // The whole line is compared, so a missing or an extra byte fails as well: "01 02 0" must
    // arrive as 0102.
    EXPECT_EQ(line, "RECV " + c.wantRecv + " 127.0.0.1");
    EXPECT_EQ(!r.bytes.empty(), c.wantReply);
    EXPECT_EQ(r.text, c.wantText);
    EXPECT_EQ(r.bytes, c.wantBytes);
  }
}

// The reply is whatever one read brings within the wait. In the split row "ABC" comes first and
// "DEF" 300 ms later, so only three bytes are returned. Silence, a late reply and a close by the
// peer all leave the send ok with nothing received.
TEST(TransportTcp, BytesOutOneReadBack) {
  struct Case {
    const char* name;
    std::vector<std::string> fakeArgs;
    std::string data, fmt;
    std::string wantRecv;
    std::string wantText;
    size_t wantBytes;
  };
  const Case cases[] = {
      {"reply", {"--reply", "4f4b0d0a"}, "PWR?", "", "5057523f", "OK\\r\\n", 4},
      {"hex command", {"--reply", "06"}, "aa 55", "hex", "aa55", "\\x06", 1},
      {"split reply gives its first part", {"--reply", "414243444546", "--split-ms", "300"}, "Q", "", "51", "ABC", 3},
      {"silent", {"--silent"}, "Q", "", "51", "", 0},
      {"late", {"--reply", "4f4b", "--delay-ms", "900"}, "Q", "", "51", "", 0},
      {"closed by the peer", {"--close"}, "Q", "", "51", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"tcp"};
    args.insert(args.end(), c.fakeArgs.begin(), c.fakeArgs.end());
    FakeDevice fake(args);
    ASSERT_GT(fake.Port(), 0);
    auto r = Send(Target("t", "tcp", "127.0.0.1", fake.Port()), "t", c.data, c.fmt);
    EXPECT_TRUE(r.ok) << r.error;
    std::string line;
    ASSERT_TRUE(fake.WaitLine("RECV ", 3000, &line));
    EXPECT_EQ(line, "RECV " + c.wantRecv);
    EXPECT_EQ(r.text, c.wantText);
    EXPECT_EQ(r.bytes.size(), c.wantBytes);
  }
}

// One read may return less than the buffer holds, depending on how the data arrives, so the size
// is checked as a range from 1 to 8192 and not as an exact number.
TEST(TransportTcp, OversizedReplyIsCutAtTheBuffer) {
  FakeDevice fake({"tcp", "--size", "100000"});
  ASSERT_GT(fake.Port(), 0);
  auto r = Send(Target("t", "tcp", "localhost", fake.Port()), "t", "Q");  // a name resolves for TCP
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_GT(r.bytes.size(), 0u);
  EXPECT_LE(r.bytes.size(), 8192u);
  // The position is npos only if the reply holds nothing but the fake's filler letter.
  EXPECT_EQ(r.bytes.find_first_not_of('A'), std::string::npos);
}

TEST(TransportTcp, RefusedAndTimedOutConnections) {
  // A port that nobody listens on any more.
  int freePort;
  {
    // The fake lives just for this block. Its end closes the listener and leaves a port number
    // that was in use a moment ago, so the connect is refused at once instead of timing out.
    FakeDevice gone({"tcp"});
    freePort = gone.Port();
  }
  auto refused = Send(Target("t", "tcp", "127.0.0.1", freePort), "t", "Q");
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.error.empty());
  // A refusal must stay distinguishable from the time-out tested below.
  EXPECT_NE(refused.error, "连接超时");

  // A listener whose accept queue is full drops further handshakes: the connect times out.
  std::string err;
  platform::Socket listener = platform::TcpListenOn("127.0.0.1", 0, 0, &err);
  ASSERT_TRUE(listener.Valid()) << err;
  std::vector<platform::Socket> fillers;
  // Nothing accepts these connections, so the completed ones fill the queue. How many fit is up to
  // the kernel, so a connect that fails after its 300 ms is not an error here but a sign that the
  // queue is full.
  for (int i = 0; i < 4; ++i) {
    auto s = platform::TcpConnect("127.0.0.1", listener.LocalPort(), 300);
    if (s) fillers.push_back(std::move(s).Value());
  }
  auto timedOut = Send(Target("t", "tcp", "127.0.0.1", listener.LocalPort()), "t", "Q");
  EXPECT_FALSE(timedOut.ok);
  EXPECT_EQ(timedOut.error, "连接超时");
}

// The tests of this fixture share one fake server, started before the first and deleted after the
// last. Its RECV lines are therefore shared too, and a test must wait for the lines of its own
// requests.
class TransportHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { _fake = new FakeDevice({"http"}); }
  static void TearDownTestSuite() { delete _fake; }
  // The data is a marker: HTTP targets send no command, and the exact RECV line checked in the
  // tests would differ if one were sent.
  ZvSendResult Get(const std::string& proto, const std::string& ip, int port) {
    return Send(Target("h", proto, ip, port), "h", "COMMAND-NOT-SENT");
  }
  static FakeDevice* _fake;
};
FakeDevice* TransportHttp::_fake = nullptr;

TEST_F(TransportHttp, BodiesStatusesAndAddresses) {
  const int port = _fake->Port();
  ASSERT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* name;
    std::string proto, ip;
    int port;
    bool ok;
    std::string text, error, path;
  };
  // Rows with a whole address carry the port inside base and pass 0, so that none is added. The
  // newline row shows that HTTP text is not escaped as UDP and TCP replies are, and the 302 row
  // that just the 404 status counts as a failure here.
  const Case cases[] = {
      {"bare address", "http", "127.0.0.1", port, true, "OK", "", "/"},
      {"https with a bare IP goes over http", "https", "127.0.0.1", port, true, "OK", "", "/"},
      {"whole address", "http", base + "/v?body=PWR%3D1", 0, true, "PWR=1", "", "/v?body=PWR%3D1"},
      {"unescaped body", "http", base + "/e?body=a%0Ab", 0, true, "a\nb", "", "/e?body=a%0Ab"},
      {"utf-16 body", "http", base + "/u?bom=utf16le&body=%E6%B8%A9", 0, true, "温", "",
       "/u?bom=utf16le&body=%E6%B8%A9"},
      {"404 fails", "http", base + "/n?status=404&body=nope", 0, false, "", "HTTP 404", "/n?status=404&body=nope"},
      {"302 is a success with its body", "http", base + "/r?status=302&body=moved&location=/x", 0, true, "moved", "",
       "/r?status=302&body=moved&location=/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Get(c.proto, c.ip, c.port);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.text, c.text);
    // The bytes hold the decoded body as well: the UTF-16 row expects UTF-8 in both fields. After
    // the 404 both are empty although the server sent "nope".
    EXPECT_EQ(r.bytes, c.text);
    EXPECT_EQ(r.error, c.error);
    std::string line;
    ASSERT_TRUE(_fake->WaitLine("RECV GET ", 3000, &line));
    EXPECT_EQ(line, "RECV GET " + c.path + " -");  // no headers of its own, no command
  }
  EXPECT_TRUE(_fake->Lines("RECV GET /x").empty());  // the redirect was not followed
}

// The body of 17 MiB is cut to 16 MiB and still counts as a success. A reply that takes 4000 ms is
// a failure, unlike a silent TCP or UDP device, where the send stays ok.
TEST_F(TransportHttp, LongBodyIsCutAndSlowReplyFails) {
  ASSERT_GT(_fake->Port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(_fake->Port());
  auto big = Get("http", base + "/big?size=17825792", 0);
  ASSERT_TRUE(big.ok) << big.error;
  EXPECT_EQ(big.text.size(), 16777216u);
  auto slow = Get("http", base + "/slow?delay_ms=4000", 0);
  EXPECT_FALSE(slow.ok);
  EXPECT_FALSE(slow.error.empty());
}

// Polls through the whole chain: TickTogglePoll, the pool item, the exchange, OnDeviceData.
TEST(PollEndToEnd, RepliesOfFakeDevicesReachTheHandOffs) {
  FakeDevice udp({"udp", "--reply", "5057523d4f4e"});      // "PWR=ON"
  FakeDevice tcp({"tcp", "--reply", "564f4c3a34320d0a"});  // "VOL:42\r\n"
  ASSERT_GT(udp.Port(), 0);
  ASSERT_GT(tcp.Port(), 0);
  // Queued polls run only inside RunPending, on this thread. This fixes the order of the hand-offs
  // and keeps the fake clock still during the exchanges.
  platform::ManualScheduler pool;
  auto host = std::make_shared<FakeDeviceHost>(pool);
  ZvDeviceControl dc(host);
  // With pollHex "50 3F" goes out as the two bytes 50 3F, while "VOL?" goes out as text, 564f4c3f.
  // The reply "PWR=ON" satisfies the startswith rule and shows "ON"; readKey cuts 42 out of
  // "VOL:42\r\n".
  host->SetProject(R"({"pages": [{"id": "p", "widgets": [
      {"id": "pw", "name": "Power", "type": "toggle", "bind": {"enable": true, "source": "u", "pollCmd": "50 3F",
        "pollHex": true, "pollMs": 300, "mode": "startswith", "value": "PWR=ON", "onTrue": {"text": "ON"}}},
      {"id": "vol", "name": "Volume", "type": "slider", "bind": {"enable": true, "source": "t", "use": "read",
        "pollCmd": "VOL?", "pollMs": 300, "readKey": "VOL:{value}"}}]}],
    "targets": [)" +
                   Target("u", "udp", "127.0.0.1", udp.Port()) + "," + Target("t", "tcp", "127.0.0.1", tcp.Port()) +
                   "]}");
  host->SetNow(0);
  dc.TickTogglePoll();  // first sight
  // One period after the first sight both widgets are due. The first tick queued nothing, so
  // exactly two items wait in the pool.
  host->SetNow(300);
  dc.TickTogglePoll();
  EXPECT_EQ(pool.RunPending(), 2);
  std::string line;
  EXPECT_TRUE(udp.WaitLine("RECV 503f", 3000, &line));
  EXPECT_TRUE(tcp.WaitLine("RECV 564f4c3f", 3000, &line));
  auto got = host->TakeHandOffs();
  // The entries are indexed below, so a wrong count has to end the test.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind + got[0].ctl + got[0].text, "statepwON");
  EXPECT_TRUE(got[0].on);
  EXPECT_EQ(got[1].kind + got[1].ctl + got[1].text, "readvol42");
  EXPECT_TRUE(got[1].hasVal);
  EXPECT_DOUBLE_EQ(got[1].val, 42);
  // The receive time is taken from the host's fake clock, not from real time.
  EXPECT_EQ(dc.DevRecvAt("u"), 300);
  EXPECT_EQ(dc.DevRecvAt("t"), 300);
  // Those replies came within the millisecond the polls started (the clock stood still), so the
  // reply time is not later than the start: the polls were still answered, and the next round
  // reports no silence.
  host->SetNow(600);
  dc.TickTogglePoll();
  EXPECT_EQ(pool.RunPending(), 2);
  EXPECT_TRUE(udp.WaitLine("RECV 503f", 3000, &line));
  got = host->TakeHandOffs();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind + got[0].ctl + got[0].text, "statepwON");
  EXPECT_EQ(got[1].kind + got[1].ctl + got[1].text, "readvol42");
}

// On the real pool a silent device gets one poll per widget at a time: frames that come due while
// the first polls still wait for their replies (400 ms) start no further sends and report
// nothing; the first due time after they ended reports the silence once, then sends again.
TEST(PollEndToEnd, SilentDeviceHoldsOnePollPerWidgetOnTheRealPool) {
  FakeDevice tcp({"tcp", "--silent"});
  ASSERT_GT(tcp.Port(), 0);
  platform::WorkerPool pool(4, 64);
  auto host = std::make_shared<FakeDeviceHost>(pool);
  ZvDeviceControl dc(host);
  std::string widgets;
  const int kWidgets = 12;
  for (int i = 0; i < kWidgets; ++i) {
    // JSON allows no comma after the last element, so it goes in front of each widget but the
    // first.
    if (i) widgets += ",";
    widgets += R"({"id": "w)" + std::to_string(i) +
               R"(", "type": "toggle", "bind": {"enable": true, "source": "t", "pollCmd": "Q", "pollMs": 200}})";
  }
  host->SetProject(R"({"pages": [{"id": "p", "widgets": [)" + widgets + R"(]}], "targets": [)" +
                   Target("t", "tcp", "127.0.0.1", tcp.Port()) + "]}");
  // One frame is 200 ms, the same as pollMs, so each frame after the first makes all widgets due
  // again.
  auto tick = [&](int frame) {
    host->SetNow(int64_t(frame) * 200);
    dc.TickBindTimeout();
    dc.TickTogglePoll();
  };
  // Wait (bounded) for the pool to go idle.
  auto settle = [&] { EXPECT_TRUE(pool.WaitIdle(20000)); };
  // The loop does not sleep: the fake clock runs to 4000 ms while the first polls still wait in
  // real time. Frame 0 is the first sight, frame 1 starts twelve polls, and frames 2 to 20 find
  // them in flight.
  for (int frame = 0; frame <= 20; ++frame) tick(frame);
  settle();
  // A successful WaitLine uses up its line, so twelve waits need twelve sends, and a thirteenth
  // line would show up in the next check.
  for (int i = 0; i < kWidgets; ++i) EXPECT_TRUE(tcp.WaitLine("RECV 51", 3000, nullptr)) << i;
  EXPECT_FALSE(tcp.WaitLine("RECV", 300, nullptr));
  EXPECT_TRUE(host->TakeHandOffs().empty());  // still in flight at every due time: nothing said

  // At 4200 ms the earlier polls have ended without a reply, so this tick reports the silence and
  // sends the second set.
  tick(21);
  settle();
  for (int i = 0; i < kWidgets; ++i) EXPECT_TRUE(tcp.WaitLine("RECV 51", 3000, nullptr)) << i;
  auto got = host->TakeHandOffs();
  // One report per widget: the second set ended after the tick and has not been reported yet.
  EXPECT_EQ(got.size(), size_t(kWidgets));
  for (const auto& h : got) EXPECT_FALSE(h.on);
  // Locals are destroyed in reverse order, so dc goes before the pool. Shutting the pool down
  // first makes sure that no worker is still running by then.
  pool.Shutdown();
}

}  // namespace
