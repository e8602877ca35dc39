// Reachability: checksum and echo layout, the order of the ways, change-only log lines, the
// ping program's argument vector, and real echoes inside a private network namespace.
#include "devices/ZvPing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "devices/FakeDeviceHost.h"
#include "devices/with_fakes/FakePeer.h"
#include "platform/sys/ManualScheduler.h"

namespace {

TEST(PingPacket, InternetChecksum) {
  const std::pair<std::string, uint16_t> cases[] = {
      {std::string(), 0xFFFF},
      {std::string("\x00\x01\xF2\x03\xF4\xF5\xF6\xF7", 8), 0x220D},  // the RFC 1071 example
      {std::string("\xFF\xFF", 2), 0x0000},                          // words adding up to 0xFFFF
      {std::string("\x01", 1), 0xFEFF},                              // odd last byte is the high byte
      {std::string("\xFF\xFF\x00\x01", 4), 0xFFFE},                  // the carry folds back in
  };
  for (const auto& [bytes, want] : cases) EXPECT_EQ(ZvPing::IcmpCk(bytes), want) << bytes.size();
}

TEST(PingPacket, EchoRequestLayout) {
  std::string p = ZvPing::EchoRequest(0xBEEF);
  ASSERT_EQ(p.size(), 40u);
  std::string head = p.substr(0, 8);
  head[2] = head[3] = 0;
  EXPECT_EQ(head, std::string("\x08\x00\x00\x00\xBE\xEF\x00\x01", 8));
  for (size_t i = 8; i < 40; ++i) EXPECT_EQ(uint8_t(p[i]), i);
  EXPECT_EQ(ZvPing::IcmpCk(p), 0);  // a correct checksum makes the whole sum check out
}

TEST(PingProgram, HostCheckAndArguments) {
  const std::pair<const char*, bool> hosts[] = {
      {"127.0.0.1", true},
      {"pc-7.local", true},
      {"-f", false},
      {"a b", false},
      {"a\tb", false},
      {"", false},
      {"a\nb", false},
      {"a\xE3\x80\x80"
       "b",
       false},  // U+3000
  };
  for (const auto& [host, safe] : hosts) EXPECT_EQ(ZvPing::IsSafeHostArg(host), safe) << host;

  const std::pair<int, const char*> waits[] = {{200, "1"}, {1000, "1"}, {1001, "2"}, {2500, "3"}};
  for (const auto& [t, w] : waits)
    EXPECT_EQ(ZvPing::PingArgs("ping", "127.0.0.1", t),
              (std::vector<std::string>{"ping", "-c", "1", "-W", w, "127.0.0.1"}))
        << t;
  EXPECT_EQ(ZvPing::PingViaExec("127.0.0.1", 1000), ZvPingAnswer::Unavailable);  // not Android
}

// Scripted ways: each returns the answer set for it and records the call.
struct Script {
  ZvPingAnswer icmp = ZvPingAnswer::Unavailable, exec = ZvPingAnswer::Unavailable, platform = ZvPingAnswer::Unavailable;
  std::vector<std::string> calls;
};
Script g_script;

ZvPingAnswer Record(const char* way, ZvPingAnswer a, int t) {
  g_script.calls.push_back(std::string(way) + " " + std::to_string(t));
  return a;
}
const ZvPingWays kScripted{
    [](const std::string&, int t) { return Record("icmp", g_script.icmp, t); },
    [](const std::string&, int t) { return Record("exec", g_script.exec, t); },
    [](const std::string&, int t) { return Record("platform", g_script.platform, t); },
};

TEST(PingHost, FirstAnsweringWayDecidesAndNamesTheLine) {
  using A = ZvPingAnswer;
  struct Case {
    const char* host;
    A icmp, exec, platform;
    int timeout;
    bool want;
    std::vector<std::string> calls;
    std::string line;
  };
  const Case cases[] = {
      {"w-icmp", A::Reachable, A::Reachable, A::Reachable, 1000, true, {"icmp 1000"}, "Ping w-icmp ⇒ 通（ICMP）"},
      {"w-v6only", A::Unreachable, A::Reachable, A::Reachable, 0, false, {"icmp 200"}, "Ping w-v6only ⇒ 不通（ICMP）"},
      {"w-exec",
       A::Unavailable,
       A::Unreachable,
       A::Reachable,
       100,
       false,
       {"icmp 200", "exec 200"},
       "Ping w-exec ⇒ 不通（系统ping）"},
      {"w-platform",
       A::Unavailable,
       A::Unavailable,
       A::Reachable,
       2500,
       true,
       {"icmp 2500", "exec 2500", "platform 2500"},
       "Ping w-platform ⇒ 通（回退Ping）"},
      {"w-none",
       A::Unavailable,
       A::Unavailable,
       A::Unavailable,
       300,
       false,
       {"icmp 300", "exec 300", "platform 300"},
       "Ping w-none ⇒ 不通（三条路都不可用）"},
      // Control characters of a host are written as escapes, never raw into run.txt.
      {"w\x07"
       "bell\ttab\n",
       A::Reachable,
       A::Reachable,
       A::Reachable,
       1000,
       true,
       {"icmp 1000"},
       "Ping w\\x07bell\\ttab\\n ⇒ 通（ICMP）"},
  };
  platform::ManualScheduler pool;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    FakeDeviceHost host(pool);
    g_script = Script{c.icmp, c.exec, c.platform, {}};
    EXPECT_EQ(ZvPing::PingHost(host, c.host, c.timeout, kScripted), c.want);
    EXPECT_EQ(g_script.calls, c.calls);
    EXPECT_EQ(host.DiagLines(), std::vector<std::string>{c.line});
  }
}

TEST(PingHost, OnlyChangesAreWritten) {
  platform::ManualScheduler pool;
  FakeDeviceHost host(pool);
  g_script = Script{};
  EXPECT_FALSE(ZvPing::PingHost(host, "", 1000, kScripted));  // no host: nothing asked, nothing written
  EXPECT_TRUE(g_script.calls.empty());
  const ZvPingAnswer seq[] = {ZvPingAnswer::Reachable, ZvPingAnswer::Reachable, ZvPingAnswer::Unreachable,
                              ZvPingAnswer::Unreachable, ZvPingAnswer::Reachable};
  for (ZvPingAnswer a : seq) {
    g_script.icmp = a;
    ZvPing::PingHost(host, "w-changes", 1000, kScripted);
  }
  EXPECT_EQ(host.DiagLines(), (std::vector<std::string>{"Ping w-changes ⇒ 通（ICMP）", "Ping w-changes ⇒ 不通（ICMP）",
                                                        "Ping w-changes ⇒ 通（ICMP）"}));
}

// A stand-in "ping" first on PATH: records its arguments, exits as told, or hangs.
class FakePingProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("zv_ping_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::create_symlink(std::string(ZV_FAKES_DIR) + "/fake_ping.py", dir / "ping");
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    ::setenv("ZV_FAKE_PING_LOG", (dir / "args.txt").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    ::unsetenv("ZV_FAKE_PING_LOG");
    ::unsetenv("ZV_FAKE_PING_EXIT");
    std::filesystem::remove_all(dir);
  }
  std::string TakeArgs() {
    std::ifstream in(dir / "args.txt");
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::remove(dir / "args.txt");
    return s.str();
  }
  std::filesystem::path dir;
  std::string oldPath;
};

TEST_F(FakePingProgram, ExitStatusArgumentsAndOverstay) {
  struct Case {
    const char* exit;
    std::string host;
    int timeout;
    ZvPingAnswer want;
    std::string args;
  };
  const std::string marker = (dir / "marker").string();
  const Case cases[] = {
      {"0", "127.0.0.1", 200, ZvPingAnswer::Reachable, "-c\n1\n-W\n1\n127.0.0.1\n--\n"},
      {"1", "127.0.0.1", 2500, ZvPingAnswer::Unreachable, "-c\n1\n-W\n3\n127.0.0.1\n--\n"},
      {"2", "pc-7", 1000, ZvPingAnswer::Unreachable, "-c\n1\n-W\n1\npc-7\n--\n"},
      // One argument, never a shell: the redirection must not create the marker.
      {"0", "127.0.0.1;:>" + marker, 1000, ZvPingAnswer::Reachable, "-c\n1\n-W\n1\n127.0.0.1;:>" + marker + "\n--\n"},
      {"0", "-f", 1000, ZvPingAnswer::Unavailable, ""},
      {"0", "127.0.0.1 -f", 1000, ZvPingAnswer::Unavailable, ""},
      {"hang", "127.0.0.1", 200, ZvPingAnswer::Unavailable, "-c\n1\n-W\n1\n127.0.0.1\n--\n"},  // killed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + " exit " + c.exit);
    ::setenv("ZV_FAKE_PING_EXIT", c.exit, 1);
    EXPECT_EQ(ZvPing::PingViaPlatform(c.host, c.timeout), c.want);
    EXPECT_EQ(TakeArgs(), c.args);
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

// Stopping the group of a host ends its running ping program at once (whatever its time-out),
// refuses new ones, and the ping then reports and remembers nothing.
TEST_F(FakePingProgram, StoppedGroupEndsItsProgramsAndStartsNoMore) {
  ::setenv("ZV_FAKE_PING_EXIT", "hang", 1);
  ZvPingPrograms group;
  platform::ManualScheduler pool;
  FakeDeviceHost host(pool);
  std::atomic<bool> done{false};
  bool result = true;
  std::thread pinger([&] {
    ZvPingPrograms::Scope scope(&group);
    result = ZvPing::PingHost(host, "127.0.0.1", 30000, ZvPingWays{nullptr, nullptr, &ZvPing::PingViaPlatform});
    done = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(dir / "args.txt") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(dir / "args.txt")) << "the program never started";
  EXPECT_FALSE(done.load());
  group.Stop();
  pinger.join();  // returns once the program is killed, not after 30 s
  EXPECT_FALSE(result);
  EXPECT_TRUE(host.DiagLines().empty());
  TakeArgs();
  {
    ZvPingPrograms::Scope scope(&group);
    EXPECT_EQ(ZvPing::PingViaPlatform("127.0.0.1", 1000), ZvPingAnswer::Unavailable);
  }
  EXPECT_EQ(TakeArgs(), "");  // not started at all
  EXPECT_EQ(ZvPingPrograms::Current(), nullptr);
}

bool WriteProc(const char* path, const char* value) {
  std::ofstream f(path);
  f << value;
  f.close();
  return bool(f);
}

bool HavePingProgram() {
  for (const char* p : {"/usr/bin/ping", "/bin/ping", "/usr/sbin/ping", "/sbin/ping"})
    if (::access(p, X_OK) == 0) return true;
  return false;
}

struct RealCase {
  const char* host;
  bool echoReplies;
  bool needsProgram;
  bool want;
  std::string line;
};

// Real echoes on loopback with the namespace's switch for echo replies.
void RunRealCases(const std::vector<RealCase>& cases) {
  const bool program = HavePingProgram();
  platform::ManualScheduler pool;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    if (c.needsProgram && !program) {
      std::cout << "skipped " << c.host << ": no system ping program\n";
      continue;
    }
    ASSERT_TRUE(WriteProc("/proc/sys/net/ipv4/icmp_echo_ignore_all", c.echoReplies ? "0" : "1"));
    FakeDeviceHost host(pool);
    EXPECT_EQ(ZvPing::PingHost(host, c.host, 300), c.want);
    EXPECT_EQ(host.DiagLines(), std::vector<std::string>{c.line});
  }
}

TEST(PingReal, WithIcmpSockets) {
  if (!InPrivateNetns()) GTEST_SKIP() << "needs a private network namespace (unshare -rn) for ICMP settings";
  RunRealCases({
      {"127.0.0.1", true, false, true, "Ping 127.0.0.1 ⇒ 通（ICMP）"},
      {"::1", true, false, false, "Ping ::1 ⇒ 不通（ICMP）"},                  // no IPv4 address: no other way is asked
      {"127.0.0.3", false, true, false, "Ping 127.0.0.3 ⇒ 不通（回退Ping）"},  // the echo times out, then the program
  });
}

// netns_run.sh leaves ICMP sockets forbidden for tests whose name says so (a namespace cannot
// forbid them again once allowed).
TEST(PingReal, WithoutIcmpSockets) {
  if (!InPrivateNetns()) GTEST_SKIP() << "needs a private network namespace (unshare -rn) for ICMP settings";
  EXPECT_EQ(ZvPing::PingViaIcmp("127.0.0.1", 300), ZvPingAnswer::Unavailable);
  RunRealCases({
      {"127.0.0.2", true, true, true, "Ping 127.0.0.2 ⇒ 通（回退Ping）"},
      {"127.0.0.4", false, true, false, "Ping 127.0.0.4 ⇒ 不通（回退Ping）"},
  });
}

}  // namespace
