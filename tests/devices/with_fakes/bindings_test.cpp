// Bound widgets through the device-control facade: PJLink and ping polls reach the state hand-off.
#include <gtest/gtest.h>

#include <fstream>

#include "devices/FakeDeviceHost.h"
#include "devices/ZvDeviceControl.h"
#include "devices/with_fakes/FakePeer.h"
#include "platform/sys/ManualScheduler.h"
#include "support/LogCapture.h"

namespace {

// The page has no targets, since the pjlink and ping bindings carry their own address.
std::string Project(const std::string& widgets) { return R"({"pages": [{"id": "p1", "widgets": [)" + widgets + "]}]}"; }

// A piece of a bind object without outer braces or a final comma, so it has to be the last entry
// of that object.
std::string Looks() { return R"("onTrue": {"text": "开"}, "onFalse": {"text": "关"})"; }

struct Rig {
  Rig() : host(std::make_shared<FakeDeviceHost>(pool)), dc(host) {}
  // First sight at t, the poll one period later; the pool items run here.
  void PollOnce(int64_t t) {
    host->SetNow(t);
    dc.TickBindTimeout();
    dc.TickTogglePoll();
    // Runs the queued polls before returning, so their hand-offs can be taken right after
    // PollOnce.
    pool.RunPending();
  }
  // Members are built in the order of declaration: host needs the pool and dc needs host, so this
  // order must stay.
  platform::ManualScheduler pool;
  std::shared_ptr<FakeDeviceHost> host;
  ZvDeviceControl dc;
};

std::vector<std::string> States(const std::vector<HandOff>& all) {
  std::vector<std::string> out;
  for (const auto& h : all)
    if (h.kind == "state") out.push_back(h.ctl + "=" + (h.on ? "on " : "off ") + h.text);
  return out;
}

// Two widgets ask the same projector, one with the right password and one with a wrong one, so
// both the success and the failure path are searched for passwords.
TEST(Bindings, PjlinkPollShowsPowerAndKeepsThePasswordOutOfTheLog) {
  const std::string ip = "127.0.43.60";
  const std::string secret = "s3cr3t-Pw";
  FakePeer projector("pjlink_projector.py", {"--host", ip, "--password", secret, "--state", "1"});
  ASSERT_TRUE(projector.Ready());
  Rig rig;
  rig.host->SetProject(
      Project(R"({"id": "good", "type": "toggle", "bind": {"enable": true, "kind": "pjlink", "pjIp": ")" + ip +
              R"(", "pjPwd": ")" + secret + R"(", "pjMs": 500, )" + Looks() + R"(}},
         {"id": "bad", "type": "toggle", "bind": {"enable": true, "kind": "pjlink", "pjIp": ")" +
              ip + R"(", "pjPwd": "not-it", "pjMs": 500, )" + Looks() + "}}"));
  LogCapture log;
  rig.PollOnce(0);
  rig.PollOnce(500);
  EXPECT_EQ(States(rig.host->TakeHandOffs()), (std::vector<std::string>{"good=on 开", "bad=off 关"}));
  auto lines = log.Lines();
  // Exactly one line is expected: the good widget logs nothing, and the failure names the address
  // but no password.
  EXPECT_EQ(lines, std::vector<std::string>{"[ZV] PJLink 状态查询失败 " + ip +
                                            "：认证失败（ERRA：密码不对，或设备设了密码但这里没填）"});
  for (auto all : {lines, rig.host->TakeLogLines(), rig.host->DiagLines()})
    for (const auto& line : all) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
      EXPECT_EQ(line.find("not-it"), std::string::npos) << line;
    }
}

// The value may sit in the stream's buffer until close, so a refusal by the kernel shows only
// afterwards. Testing the stream before close could report success too early.
bool WriteProc(const char* path, const char* value) {
  std::ofstream f(path);
  f << value;
  f.close();
  return bool(f);
}

TEST(Bindings, PingPollShowsReachabilityAndLogsOnlyChanges) {
  if (!InPrivateNetns()) GTEST_SKIP() << "needs a private network namespace (unshare -rn) for ICMP settings";
  Rig rig;
  rig.host->SetProject(Project(R"({"id": "pc", "type": "toggle", "bind": {"enable": true, "kind": "ping",
      "pingHost": "127.0.0.7", "pingMs": 200, "pingTimeoutMs": 300, )" +
                               Looks() + "}}"));
  // This is the first sight; the polls at 200 and 400 each hand off a state, but the repeated
  // answer adds no second log line.
  rig.PollOnce(0);
  rig.PollOnce(200);
  rig.PollOnce(400);
  EXPECT_EQ(States(rig.host->TakeHandOffs()), (std::vector<std::string>{"pc=on 开", "pc=on 开"}));
  // Echo replies off: the ICMP way times out, the program (when present) hears nothing either.
  ASSERT_TRUE(WriteProc("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"));
  rig.PollOnce(600);
  EXPECT_EQ(States(rig.host->TakeHandOffs()), (std::vector<std::string>{"pc=off 关"}));
  auto diag = rig.host->DiagLines();
  // Three polls left two lines, one for each change of the answer.
  ASSERT_EQ(diag.size(), 2u);
  EXPECT_EQ(diag[0], "Ping 127.0.0.7 ⇒ 通（ICMP）");
  // Which ending appears depends on whether a ping program can be used on this machine.
  EXPECT_TRUE(diag[1] == "Ping 127.0.0.7 ⇒ 不通（回退Ping）" || diag[1] == "Ping 127.0.0.7 ⇒ 不通（三条路都不可用）")
      << diag[1];
}

}  // namespace
