// Reply hand-off, freezes, bind waits and poll scheduling under a manual clock and scheduler.
#include "devices/ZvDeviceControl.h"

#include <gtest/gtest.h>

#include "devices/FakeDeviceHost.h"
#include "devices/ZvBindWaits.h"
#include "devices/ZvPollProbes.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/sys/ManualScheduler.h"

#include <thread>

namespace {

// Targets: "t1" answers nothing (its protocol fails at once, no network), "t2" likewise.
const char* kTargets = R"("targets": [{"id": "t1", "proto": "none"}, {"id": "t2", "proto": "none"},
                                      {"id": "tip", "proto": "none", "ip": "127.0.0.9"}])";

std::string Project(const std::string& widgets) {
  return std::string(R"({"pages": [{"id": "p1", "widgets": [)") + widgets + "]}], " + kTargets + "}";
}

std::vector<HandOff> StateOnly(std::vector<HandOff> all) {
  std::vector<HandOff> out;
  for (auto& h : all)
    if (h.kind == "state") out.push_back(std::move(h));
  return out;
}

class DeviceControlTest : public ::testing::Test {
 protected:
  DeviceControlTest() : host(std::make_shared<FakeDeviceHost>(pool)), dc(host) {
    dc.SetProbes(std::make_shared<ZvNoProbes>());
  }
  void Tick() {
    dc.TickBindTimeout();
    dc.TickTogglePoll();
  }
  platform::ManualScheduler pool;
  std::shared_ptr<FakeDeviceHost> host;
  ZvDeviceControl dc;
};

TEST_F(DeviceControlTest, ReplyReachesEveryBoundWidgetInOrder) {
  host->SetProject(Project(R"(
    {"id": "a", "name": "A", "type": "toggle", "bind": {"enable": true, "source": "t1", "mode": "contains", "value": "ON",
      "onTrue": {"text": "开", "fill": "#0F0", "image": "on"}, "onFalse": {"text": "关", "fill": "#F00", "image": "off"}}},
    {"id": "b", "name": "B", "type": "toggle", "bind": {"enable": true, "source": "t1", "mode": "hex", "value": "50 ??"}},
    {"id": "c", "name": "C", "type": "label", "bind": {"enable": true, "source": "t1", "use": "read", "readKey": "VOL:{value}"}},
    {"id": "d", "name": "D", "type": "slider", "style": {"min": 0, "max": 1000},
      "bind": {"enable": true, "source": "t1", "use": "read", "readKey": "VOL:{value}", "readMin": 0, "readMax": 100}},
    {"id": "e", "name": "E", "type": "slider", "bind": {"enable": true, "source": "t1", "use": "read", "readSpan": "MAX:{value}"}},
    {"id": "f", "type": "toggle", "bind": {"enable": false, "source": "t1", "mode": "always"}},
    {"id": "g", "type": "toggle", "bind": {"enable": true, "source": "t2", "mode": "always"}})"));
  host->SetNow(5000);
  dc.OnDeviceData("t1", "PWR=ON;VOL:25\\r\\n", "PWR=ON;VOL:25\r\n");
  auto got = host->TakeHandOffs();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].kind, "state");
  EXPECT_EQ(got[0].ctl, "a");
  EXPECT_TRUE(got[0].on);
  EXPECT_EQ(got[0].text + got[0].fill + got[0].image, "开#0F0on");
  EXPECT_EQ(got[1].ctl, "b");
  EXPECT_TRUE(got[1].on);  // 'P' is 0x50
  EXPECT_EQ(got[2].ctl, "c");
  EXPECT_EQ(got[2].text, "25");
  EXPECT_FALSE(got[2].hasVal);  // a label gets no value
  EXPECT_EQ(got[2].fill, "");   // design colour
  EXPECT_EQ(got[3].ctl, "d");
  EXPECT_TRUE(got[3].hasVal);
  EXPECT_DOUBLE_EQ(got[3].val, 250);
  EXPECT_EQ(got[4].ctl, "e");
  EXPECT_FALSE(got[4].hasSpan);
  auto log = host->TakeLogLines();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "状态回读 A  命中");
  EXPECT_EQ(log[2], "数据读取 C = 25");
  EXPECT_EQ(log[3], "数据读取 D = 25  ⇒ 驱动位置 250");
  EXPECT_EQ(log[4],
            "数据读取 E = PWR=ON;VOL:25  ⇒ 驱动位置 25   ⚠「量程来源」本条应答里没匹配到（回落成控件设计上限）！");
  EXPECT_EQ(dc.DevRecvAt("t1"), 5000);

  dc.OnDeviceData("nobody", "x", "");  // no widget bound: the reply time still counts
  EXPECT_EQ(dc.DevRecvAt("nobody"), 5000);
  EXPECT_TRUE(host->TakeHandOffs().empty());
}

TEST_F(DeviceControlTest, TextStandsInForMissingBytes) {
  host->SetProject(
      Project(R"({"id": "a", "bind": {"enable": true, "source": "t1", "mode": "hex", "value": "4F 4B"}})"));
  dc.OnDeviceData("t1", "OK", "");
  auto got = host->TakeHandOffs();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].on);
}

TEST_F(DeviceControlTest, FreezeDropsResultsButNotTheBindWait) {
  host->SetProject(Project(R"({"id": "a", "type": "toggle", "bind": {"enable": true, "source": "t1", "mode": "always",
      "onFalse": {"text": "off"}}})"));
  host->SetNow(10000);
  dc.FreezeBind("a", 12000);
  dc.RegisterBindWait("t1");
  struct Step {
    int64_t at;
    bool reply;
    std::vector<std::string> want;
  };
  const Step steps[] = {
      {10000, true, {}},                  // frozen: the reply is dropped
      {11199, false, {}},                 // the wait is not due yet
      {11200, false, {"state:a:0:off"}},  // due: the off look, no freeze test
      {11999, true, {}},
      {12000, true, {"state:a:1:"}},  // the freeze has ended
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    host->SetNow(s.at);
    if (s.reply) dc.OnDeviceData("t1", "x", "x");
    Tick();
    std::vector<std::string> seen;
    for (auto& h : host->TakeHandOffs()) seen.push_back(h.kind + ":" + h.ctl + ":" + (h.on ? "1" : "0") + ":" + h.text);
    EXPECT_EQ(seen, s.want);
  }
}

TEST_F(DeviceControlTest, BindWaitsShareAWindowAndExpireOnce) {
  host->SetProject(Project(R"(
    {"id": "a", "bind": {"enable": true, "source": "t1"}},
    {"id": "r", "type": "label", "bind": {"enable": true, "source": "t1", "use": "read"}},
    {"id": "x", "bind": {"enable": false, "source": "t1"}},
    {"id": "o", "bind": {"enable": true, "source": "t2"}})"));
  host->SetNow(0);
  dc.RegisterBindWait("t1");
  host->SetNow(500);
  dc.RegisterBindWait("t1");  // joins the first wait; its deadline stays at 1200
  dc.RegisterBindWait("");    // ignored
  std::vector<std::pair<int64_t, size_t>> expect = {{1199, 0}, {1200, 2}, {1700, 0}, {5000, 0}};
  for (auto [at, n] : expect) {
    SCOPED_TRACE(at);
    host->SetNow(at);
    Tick();
    auto got = StateOnly(host->TakeHandOffs());  // the watching "read" widget reports silence too
    ASSERT_EQ(got.size(), n);
    if (n == 2) {
      EXPECT_EQ(got[0].ctl, "a");
      EXPECT_EQ(got[1].ctl, "r");  // also widgets in "read" use, through the state hand-off
      EXPECT_FALSE(got[0].on);
    }
  }
  // A wait registered after the first one expired opens a new window.
  host->SetNow(6000);
  dc.RegisterBindWait("t2");
  host->SetNow(7199);
  dc.RegisterBindWait("t2");
  host->SetNow(7200);
  Tick();
  EXPECT_EQ(StateOnly(host->TakeHandOffs()).size(), 1u);
  host->ClearProject();
  dc.RegisterBindWait("t1");  // no project: nothing opens
  host->SetProject(Project(R"({"id": "a", "bind": {"enable": true, "source": "t1"}})"));
  host->SetNow(20000);
  Tick();
  EXPECT_TRUE(StateOnly(host->TakeHandOffs()).empty());
}

// Each target keeps its own waits: a send joins the open wait of its target whatever other
// targets have open, and the expired waits of all targets come out the last opened first.
TEST(BindWaits, EachTargetJoinsItsOwnWaitAndExpiredOnesComeLastOpenedFirst) {
  std::string widgets;
  for (int t = 0; t < 50; ++t) {
    if (t) widgets += ",";
    widgets += R"({"id": "w)" + std::to_string(t) + R"(", "bind": {"enable": true, "source": "t)" + std::to_string(t) +
               R"("}}, {"id": "v)" + std::to_string(t) + R"(", "bind": {"enable": true, "source": "t)" +
               std::to_string(t) + R"("}})";
  }
  std::string err;
  auto parsed = ZvJson::Parse(Project(widgets), &err);
  ASSERT_TRUE(parsed) << err;
  auto project = ZvProject::FromJObject(*parsed, &err);
  ASSERT_TRUE(project) << err;
  ZvBindWaits waits;
  for (int t = 0; t < 50; ++t) waits.RegisterBindWait(project.get(), "t" + std::to_string(t), t);
  waits.RegisterBindWait(project.get(), "t3", 1000);  // joins: its deadline stays at 1203
  waits.RegisterBindWait(project.get(), "t1", 1201);  // t1's wait has expired untaken: a new one
  auto all = waits.Snapshot();
  ASSERT_EQ(all.size(), 51u);
  EXPECT_EQ(all[3].targetId, "t3");
  EXPECT_EQ(all[3].deadline, 1203);
  EXPECT_EQ(all[3].widgets, (std::vector<std::string>{"w3", "v3"}));
  EXPECT_EQ(all[50].targetId, "t1");
  EXPECT_EQ(all[50].deadline, 2401);
  EXPECT_EQ(waits.TakeExpired(1201), (std::vector<std::string>{"w1", "v1", "w0", "v0"}));
  EXPECT_TRUE(waits.TakeExpired(1201).empty());
  EXPECT_EQ(waits.TakeExpired(1249).size(), 96u);
  EXPECT_EQ(waits.TakeExpired(5000), (std::vector<std::string>{"w1", "v1"}));
  EXPECT_TRUE(waits.Snapshot().empty());
}

TEST_F(DeviceControlTest, PollPeriodsAndFirstSight) {
  struct Case {
    const char* name;
    std::string widget;
    std::vector<int64_t> wantPostsAt;
  };
  const Case cases[] = {
      {"period 500",
       R"({"id": "a", "bind": {"enable": true, "source": "t1", "pollCmd": "Q", "pollMs": 500}})",
       {500, 1000, 1500}},
      {"period raised to 200",
       R"({"id": "a", "bind": {"enable": true, "source": "t1", "pollCmd": "Q", "pollMs": 50}})",
       {200, 400, 600, 800, 1000, 1200, 1400}},
      {"no command", R"({"id": "a", "bind": {"enable": true, "source": "t1", "pollMs": 200}})", {}},
      {"no target", R"({"id": "a", "bind": {"enable": true, "pollCmd": "Q", "pollMs": 200}})", {}},
      {"disabled", R"({"id": "a", "bind": {"enable": false, "source": "t1", "pollCmd": "Q", "pollMs": 200}})", {}},
      {"ping 0 ms",
       R"({"id": "a", "bind": {"enable": true, "kind": "ping", "pingHost": "127.0.0.2", "pingMs": 0}})",
       {200, 400, 600, 800, 1000, 1200, 1400}},
      {"pjlink",
       R"({"id": "a", "bind": {"enable": true, "kind": "pjlink", "pjIp": "127.0.0.3", "pjMs": 700}})",
       {700, 1400}},
      {"pjlink without address", R"({"id": "a", "bind": {"enable": true, "kind": "pjlink", "pjMs": 200}})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ManualScheduler localPool;
    auto h = std::make_shared<FakeDeviceHost>(localPool);
    ZvDeviceControl local(h);
    local.SetProbes(std::make_shared<ZvNoProbes>());  // schedules only: no real ping or projector
    h->SetProject(Project(c.widget));
    std::vector<int64_t> postsAt;
    for (int64_t t = 0; t <= 1500; t += 50) {
      h->SetNow(t);
      local.TickBindTimeout();
      local.TickTogglePoll();
      if (localPool.PendingCount() > 0) postsAt.push_back(t);
      localPool.RunPending();  // each poll finishes before the next frame
    }
    EXPECT_EQ(postsAt, c.wantPostsAt);
  }
}

// A device slower than the poll period is never reported silent: due times that find the poll
// still running send nothing and report nothing; a poll that ended without a reply is reported
// just before the next command goes out.
TEST_F(DeviceControlTest, SilenceIsReportedOnlyForPollsThatEndedWithoutAReply) {
  host->SetProject(Project(R"(
    {"id": "s", "name": "开关", "type": "toggle", "bind": {"enable": true, "source": "t1", "pollCmd": "Q",
      "pollMs": 200, "onFalse": {"text": "off"}}},
    {"id": "r", "type": "label", "bind": {"enable": true, "source": "t1", "use": "read", "pollCmd": "Q", "pollMs": 200,
      "readNoColor": "#888"}})"));
  auto tickAt = [&](int64_t t) {
    host->SetNow(t);
    Tick();
  };
  // t = 0 first sight; 200 first polls; the items are left unrun (in flight).
  tickAt(0);
  tickAt(200);
  EXPECT_EQ(pool.PendingCount(), 2);
  for (int64_t t : {400, 600, 800}) {
    SCOPED_TRACE(t);
    tickAt(t);
    EXPECT_EQ(pool.PendingCount(), 2);          // nothing new queued
    EXPECT_TRUE(host->TakeHandOffs().empty());  // and no silence while the polls run
  }
  // The device answers late (at 900), then the polls end; the next due time sends again
  // without a silence report.
  host->SetNow(900);
  dc.OnDeviceData("t1", "hello", "hello");
  pool.RunPending();
  host->TakeHandOffs();
  host->TakeLogLines();  // the two reply lines
  tickAt(1000);
  EXPECT_EQ(pool.PendingCount(), 2);
  pool.RunPending();
  EXPECT_TRUE(host->TakeHandOffs().empty());
  // These polls ended without a reply: the next due time reports it on the poll's worker, just
  // before its command, and the first report writes one log line per widget.
  tickAt(1200);
  EXPECT_TRUE(host->TakeHandOffs().empty());  // not before the poll runs
  pool.RunPending();
  auto got = host->TakeHandOffs();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind + got[0].ctl + got[0].text, "statesoff");
  EXPECT_EQ(got[1].kind + got[1].ctl + got[1].fill, "readr#888");
  auto lines = host->TakeLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "状态轮询无应答：控件「开关」（通讯目标 t1）");
  tickAt(1400);
  pool.RunPending();
  EXPECT_EQ(host->TakeHandOffs().size(), 2u);
  EXPECT_TRUE(host->TakeLogLines().empty());  // still silent: no second line
}

// The polls' share of the pool is full: the due poll is dropped, nothing is reported or noted
// as sent, and it comes again at its next due time.
TEST_F(DeviceControlTest, APollThatFindsNoFreeWorkerWaitsForItsNextDueTime) {
  class SharePool : public platform::ManualScheduler {
   public:
    bool TryPost(std::function<void()> work) override {
      if (full) return false;
      return ManualScheduler::TryPost(std::move(work));
    }
    bool full = false;
  } share;
  auto h = std::make_shared<FakeDeviceHost>(share);
  ZvDeviceControl local(h);
  local.SetProbes(std::make_shared<ZvNoProbes>());
  h->SetProject(Project(R"({"id": "s", "type": "toggle", "bind": {"enable": true, "source": "t1", "pollCmd": "Q",
      "pollMs": 200}}, {"id": "p", "type": "toggle", "bind": {"enable": true, "kind": "ping", "pingHost": "127.0.0.2",
      "pingMs": 200}})"));
  auto tickAt = [&](int64_t t) {
    h->SetNow(t);
    local.TickBindTimeout();
    local.TickTogglePoll();
  };
  tickAt(0);
  tickAt(200);
  EXPECT_EQ(share.RunPending(), 2);  // sent at 200; the command got no reply
  h->TakeHandOffs();
  share.full = true;
  tickAt(400);
  tickAt(600);
  EXPECT_EQ(share.PendingCount(), 0);
  EXPECT_TRUE(h->TakeHandOffs().empty());
  share.full = false;
  tickAt(800);
  EXPECT_EQ(share.RunPending(), 2);
  auto got = StateOnly(h->TakeHandOffs());
  ASSERT_EQ(got.size(), 2u);  // the silence of the poll of 200, then the ping's result
  EXPECT_EQ(got[0].ctl, "s");
  EXPECT_FALSE(got[0].on);
  EXPECT_EQ(got[1].ctl, "p");
}

TEST_F(DeviceControlTest, WatchOnlyReadReportsSilenceUntilTheTargetAnswers) {
  host->SetProject(Project(R"(
    {"id": "r", "type": "label", "bind": {"enable": true, "source": "t1", "use": "read", "pollMs": 2000, "readNoColor": "#999"}},
    {"id": "q", "type": "label", "bind": {"enable": true, "source": "t1", "use": "read", "pollMs": 2000}})"));
  host->SetNow(0);
  dc.OnDeviceData("t1", "x", "x");  // answered at 0
  host->TakeHandOffs();
  host->SetNow(1000);
  Tick();  // first sight: due at 3000
  struct Step {
    int64_t at;
    bool replyBefore;
    size_t reports;
  };
  const Step steps[] = {{2999, false, 0}, {3000, false, 2}, {5000, false, 2},
                        {6500, true, 0},  {7000, false, 0}, {9000, false, 2}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    host->SetNow(s.at);
    if (s.replyBefore) dc.OnDeviceData("t1", "y", "y");
    host->TakeHandOffs();
    Tick();
    auto got = host->TakeHandOffs();
    EXPECT_EQ(got.size(), s.reports);
    if (!got.empty()) {
      EXPECT_EQ(got[0].text, "");
      EXPECT_EQ(got[0].fill, "#999");
      EXPECT_FALSE(got[0].hasVal);
    }
  }
  EXPECT_EQ(pool.PendingCount(), 0);  // watching sends nothing
}

class RecordingProbes : public ZvPollProbes {
 public:
  bool PingHost(const std::string& host, int timeoutMs) override {
    std::lock_guard lock(mu);
    calls.push_back("ping " + host + " " + std::to_string(timeoutMs));
    return pingUp;
  }
  platform::Result<int> PjlinkQueryPower(const std::string& ip, const std::string& pwd) override {
    std::lock_guard lock(mu);
    calls.push_back("pj " + ip + " " + pwd);
    if (pjState < 0) return platform::Fail(platform::ErrorKind::Refused, "refused");
    return pjState;
  }
  std::mutex mu;
  std::vector<std::string> calls;
  bool pingUp = true;
  int pjState = 1;
};

TEST_F(DeviceControlTest, PingAndPjlinkResultsReachTheStateHandOff) {
  auto probes = std::make_shared<RecordingProbes>();
  dc.SetProbes(probes);
  host->SetProject(Project(R"(
    {"id": "p", "bind": {"enable": true, "kind": "ping", "source": "tip", "pingMs": 200, "pingTimeoutMs": 50}},
    {"id": "j", "bind": {"enable": true, "kind": "pjlink", "pjIp": "127.0.0.4", "pjPwd": "pw", "pjMs": 200}})"));
  struct Step {
    bool up;
    int pj;
    bool wantP, wantJ;
  };
  const Step steps[] = {
      {true, 1, true, true}, {false, 3, false, false}, {true, 2, true, false}, {true, -1, true, false}};
  int64_t t = 0;
  host->SetNow(t);
  Tick();
  for (const auto& s : steps) {
    probes->pingUp = s.up;
    probes->pjState = s.pj;
    t += 200;
    host->SetNow(t);
    Tick();
    pool.RunPending();
    auto got = host->TakeHandOffs();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].ctl, "p");
    EXPECT_EQ(got[0].on, s.wantP);
    EXPECT_EQ(got[1].ctl, "j");
    EXPECT_EQ(got[1].on, s.wantJ);
  }
  std::lock_guard lock(probes->mu);
  ASSERT_GE(probes->calls.size(), 2u);
  EXPECT_EQ(probes->calls[0], "ping 127.0.0.9 200");  // the target's address; time-out raised to 200
  EXPECT_EQ(probes->calls[1], "pj 127.0.0.4 pw");
}

TEST_F(DeviceControlTest, NoPollStartsAfterStop) {
  host->SetProject(Project(R"({"id": "s", "bind": {"enable": true, "source": "t1", "pollCmd": "Q", "pollMs": 200}})"));
  host->SetNow(0);
  Tick();
  dc.Stop();
  host->SetNow(1000);
  Tick();
  EXPECT_EQ(pool.PendingCount(), 0);
  EXPECT_TRUE(host->TakeHandOffs().empty());
}

// The bound widgets are listed once per project and only due ones are touched; widgets due in
// the same frame start in document order; of two widgets with one id only the first polls; a
// new project whose widget keeps its id keeps its schedule.
TEST_F(DeviceControlTest, TheScheduleKeepsDocumentOrderAcrossProjects) {
  auto probes = std::make_shared<RecordingProbes>();
  dc.SetProbes(probes);
  auto ping = [](const char* id, const char* host, int ms) {
    return std::string(R"({"id": ")") + id + R"(", "bind": {"enable": true, "kind": "ping", "pingHost": ")" + host +
           R"(", "pingMs": )" + std::to_string(ms) + "}}";
  };
  std::string plain;
  for (int i = 0; i < 300; ++i) plain += R"({"id": "plain)" + std::to_string(i) + R"(", "type": "label"},)";
  host->SetProject(Project(plain + ping("b", "hb", 300) + "," + ping("a", "ha", 200) + "," + ping("a", "ha2", 200)));
  std::vector<std::string> seen;
  auto runTo = [&](int64_t from, int64_t to) {
    for (int64_t t = from; t <= to; t += 50) {
      host->SetNow(t);
      Tick();
      pool.RunPending();
      std::lock_guard lock(probes->mu);
      for (auto& c : probes->calls) seen.push_back(std::to_string(t) + " " + c.substr(5, c.find(' ', 5) - 5));
      probes->calls.clear();
    }
  };
  runTo(0, 600);
  EXPECT_EQ(seen, (std::vector<std::string>{"200 ha", "300 hb", "400 ha", "600 hb", "600 ha"}));
  seen.clear();
  // A new project: "a" keeps its schedule (due at 800), "c" is seen for the first time.
  host->SetProject(Project(ping("c", "hc", 200) + "," + ping("a", "ha", 200)));
  runTo(650, 900);
  EXPECT_EQ(seen, (std::vector<std::string>{"800 ha", "850 hc"}));
}

TEST_F(DeviceControlTest, PingWithoutAnyHostIsNotedOncePerWidgetForTheAppsLife) {
  const std::string project = Project(R"(
    {"id": "nohost-a", "bind": {"enable": true, "kind": "ping", "source": "t1", "pingMs": 200}},
    {"id": "nohost-b", "bind": {"enable": true, "kind": "ping", "pingMs": 200}})");
  host->SetProject(project);
  for (int64_t t = 0; t < 1000; t += 100) {
    host->SetNow(t);
    Tick();
  }
  host->SetProject(project);  // an upload of the same project
  // A second host object shares the memory too.
  platform::ManualScheduler otherPool;
  auto otherHost = std::make_shared<FakeDeviceHost>(otherPool);
  ZvDeviceControl other(otherHost);
  otherHost->SetProject(project);
  other.TickTogglePoll();
  Tick();
  auto diag = host->DiagLines();
  ASSERT_EQ(diag.size(), 2u);
  EXPECT_EQ(diag[0], "Ping 跳过：控件「nohost-a」没填 Ping 目标，通讯目标也没有 IP");
  EXPECT_EQ(diag[1], "Ping 跳过：控件「nohost-b」没填 Ping 目标，通讯目标也没有 IP");
  EXPECT_TRUE(otherHost->DiagLines().empty());
  EXPECT_EQ(pool.PendingCount(), 0);
}

// Replies, freezes and bind waits from several threads while the UI thread ticks (run under TSan).
TEST_F(DeviceControlTest, ConcurrentRepliesWaitsAndTicks) {
  host->SetProject(Project(R"(
    {"id": "a", "type": "toggle", "bind": {"enable": true, "source": "t1", "mode": "contains", "value": "ON", "pollCmd": "Q", "pollMs": 200}},
    {"id": "r", "type": "slider", "bind": {"enable": true, "source": "t1", "use": "read", "readKey": "V={value}"}})"));
  constexpr int kThreads = 4, kRounds = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kRounds; ++i) {
        dc.OnDeviceData("t1", "PWR=ON;V=" + std::to_string(i), "");
        if (i % 10 == 0) dc.RegisterBindWait("t1");
        if (i % 25 == t) dc.FreezeBind("a", 0);
      }
    });
  }
  for (int frame = 0; frame < 200; ++frame) {
    host->Advance(50);
    Tick();
    pool.RunPending();
  }
  for (auto& th : threads) th.join();
  size_t reads = 0;
  for (const auto& h : host->TakeHandOffs()) reads += h.kind == "read" && h.hasVal;  // not the silence reports
  EXPECT_EQ(reads, size_t(kThreads * kRounds));
}

TEST_F(DeviceControlTest, SubstitutionThroughTheFacade) {
  EXPECT_EQ(ZvDeviceControl::SubstValue("VOL {v}", "7"), "VOL 7");
  std::string pct;
  EXPECT_TRUE(ZvDeviceControl::ValueToPercent("50", 0, 200, &pct));
  EXPECT_EQ(pct, "25");
}

}  // namespace
