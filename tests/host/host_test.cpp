// The host's lifecycle: data folder, settings, the stored project, the queue, run.txt, Start and Stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <regex>

#include "host/HostTestKit.h"
#include "host/ZvDiag.h"
#include "host/ZvProto.h"
#include "platform/net/Tcp.h"
#include "platform/sys/Files.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// The click list mixes two kinds of action. The first has kind "run" and makes the run count 1 in
// the stored-project test; the second is a plain send of "hi" to target "t", which the taken-port
// test looks for as "t:hi". Page "ov" is an overlay, which the page tests rely on.
const char* kProject = R"({"name":"Hall","pages":[
  {"id":"p1","name":"Main","widgets":[{"id":"b","actions":{"click":[{"kind":"run","targets":[{"widget":"x"}]},
                                                                     {"target":"t","data":"hi"}]}}]},
  {"id":"ov","name":"Pop","overlay":true}]})";

// Adds file helpers to the shared fixture, whose `host`, `log`, `events` and `sched` the tests use
// directly. Tests that need untouched state replace `host` with a new one on the same scheduler
// and clear the log, as both outlive the replaced host.
class HostLifecycleTest : public HostFixture {
 protected:
  fs::path DataDir() const { return _root / "Zelvane"; }
  // Creates the folder itself, since most callers have not started a host yet. The ASSERT leaves
  // this helper alone, so a failed write marks the test as failed but the caller still runs on.
  void WriteData(const std::string& name, const std::string& text) {
    fs::create_directories(DataDir());
    ASSERT_TRUE(platform::AtomicWriteFile((DataDir() / name).string(), text, nullptr));
  }
  // Lists folders as well as files, as paths relative to the root. Sorting is needed because
  // directory iteration has no defined order.
  Strings FilesUnderRoot() const {
    Strings out;
    for (const auto& e : fs::recursive_directory_iterator(_root)) out.push_back(fs::relative(e.path(), _root).string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(HostLifecycleTest, SettingsAreRestoredAndLogged) {
  struct Case {
    std::string settings;
    bool echo;
    std::string lastPage, line;
  };
  // A missing or wrongly typed field falls back on its own: without "echoView", or with the text
  // "no", echo stays on, and a missing page is logged as the default one. A file that does not
  // parse, or parses to an array, leaves both values at their defaults and logs a warning. The
  // expected warning stops at the colon because the reason behind it varies.
  const Case cases[] = {
      {R"({"lastPage":"p3","echoView":false})", false, "p3", "已恢复上次设置：页面 p3 / 回显 关"},
      {R"({"lastPage":"p3"})", true, "p3", "已恢复上次设置：页面 p3 / 回显 开"},
      {R"({"echoView":"no"})", true, "", "已恢复上次设置：页面 （默认首页） / 回显 开"},
      {R"({"lastPage":)", true, "", "设置读取失败（忽略）: "},
      {R"([1,2])", true, "", "设置读取失败（忽略）: "},
      // A NUL byte does not end the text: what follows it makes the file not JSON.
      {std::string(R"({"lastPage":"p3","echoView":false})") + '\0' + "junk", true, "", "设置读取失败（忽略）: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // A new host per case keeps the page and echo flag of the previous case from passing for
    // defaults.
    host = std::make_unique<ZvHost>(sched);
    log.Clear();
    WriteData("settings.json", c.settings);
    host->LoadSettings();
    EXPECT_EQ(host->EchoViewOn(), c.echo);
    EXPECT_EQ(host->LastPage(), c.lastPage);
    EXPECT_TRUE(log.Has(c.line)) << c.line;
  }
}

TEST_F(HostLifecycleTest, StoredProjectIsAppliedOrRefused) {
  struct Case {
    std::string stored;  // "" = no project.json
    bool loaded;
    // `storedText` is what ProjectJson() must return afterwards. It tells a refused model, whose
    // text is kept, from text that is not JSON, which leaves it empty. An empty `countLine` means
    // no count may be logged at all.
    std::string storedText, line, countLine;
  };
  // In the first case the page count is 2 because the overlay counts as a page. The settings name
  // p3 as the last page, yet the project is applied with an empty page id.
  const Case cases[] = {
      {kProject, true, kProject, "已载入本机工程: Hall（2 页面），冷启动回首页（忽略上次页面 p3）",
       "工程动作统计：执行按钮序列 1 个"},
      // Valid JSON the model refuses: the text is kept for "proj.get", no project.
      {R"({"pages":[5]})", false, R"({"pages":[5]})", "载入本机工程失败: ", "工程动作统计：执行按钮序列 0 个"},
      {R"({"pages":)", false, "", "载入本机工程失败: ", "工程动作统计：执行按钮序列 0 个"},
      {std::string(R"({"name":"nul-tail"})") + '\0' + "xyz", false, "",
       "载入本机工程失败: ", "工程动作统计：执行按钮序列 0 个"},
      {"", false, "", "本机暂无工程，等待编辑器上传…", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The last case writes no project.json, so one left by an earlier case would be loaded in its
    // place.
    fs::remove_all(DataDir());
    host = std::make_unique<ZvHost>(sched);
    // The new host needs a hook of its own. The brackets make an empty page id visible: "apply
    // Hall []".
    host->onApplyProject = [this](std::shared_ptr<const ZvProject> p, const std::string& page) {
      events.push_back("apply " + p->name + " [" + page + "]");
    };
    events.clear();
    log.Clear();
    WriteData("settings.json", R"({"lastPage":"p3"})");
    if (!c.stored.empty()) WriteData("project.json", c.stored);
    // Settings go first: the load message names the ignored last page p3, which has to be known by
    // then.
    host->LoadSettings();
    host->LoadLocalProject();
    EXPECT_EQ(host->Project() != nullptr, c.loaded);
    EXPECT_EQ(events, c.loaded ? Strings{"apply Hall []"} : Strings{});
    EXPECT_EQ(host->ProjectJson(), c.storedText);
    EXPECT_TRUE(log.Has(c.line)) << c.line;
    if (c.countLine.empty())
      EXPECT_FALSE(log.Has("工程动作统计"));
    else
      EXPECT_TRUE(log.Has(c.countLine)) << c.countLine;
  }
}

// Two things are checked after each step: the current page, which follows every call, and the
// saved page, which changes for a new, non-empty, non-overlay id.
TEST_F(HostLifecycleTest, SetCurrentPageSavesOnlyNewOrdinaryPages) {
  Use(kProject);
  const std::string settings = (DataDir() / "settings.json").string();
  // Flushes first because the file is written in the background; reading at once could miss a save
  // still queued. A missing file becomes "(none)".
  auto savedPage = [&]() -> std::string {
    FlushSettings();
    auto text = platform::ReadFile(settings, nullptr);
    if (!text) return "(none)";
    return Json::parse(*text)["lastPage"];
  };
  struct Step {
    std::string page, current, saved;
  };
  // Steps build on each other: the second "p1" counts as a repeat because of the first. An empty
  // id clears the current page without a save. "p2" is not in the project and is saved all the
  // same, so an unknown id is treated as an ordinary page.
  const Step steps[] = {
      {"ov", "ov", "(none)"},                          // an overlay changes the current page only
      {"p1", "p1", "p1"},     {"p1", "p1", "(none)"},  // the same page again is not saved again
      {"", "", "(none)"},     {"p2", "p2", "p2"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.page);
    // With the file gone before the step, "(none)" proves that this step wrote nothing. The flush
    // of the previous step rules out a late write from it.
    platform::RemoveFile(settings);
    host->SetCurrentPage(s.page);
    EXPECT_EQ(host->CurrentPageId, s.current);
    EXPECT_EQ(savedPage(), s.saved);
  }
  EXPECT_EQ(host->LastPage(), "p2");
}

TEST_F(HostLifecycleTest, SettingsAreWrittenInTheBackgroundAndStopWaitsForTheLast) {
  Use(kProject);
  const std::string settings = (DataDir() / "settings.json").string();
  // A missing file reads as JSON null, so the comparison fails with a clear message instead of the
  // parser throwing.
  auto saved = [&] { return Json::parse(platform::ReadFile(settings, nullptr).value_or("null")); };
  host->SetCurrentPage("p1");
  host->SetCurrentPage("ov");  // the current page changes, the last page stays
  host->Stop();
  EXPECT_EQ(saved(), Json::parse(R"({"lastPage":"ov","echoView":true})")) << "Stop returns with the file written";
  // The mask drops the set-id and sticky bits; what remains must be exactly 0600.
  EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(log.Has("设置保存失败"));

  // A data folder that cannot be made: the warning comes from the writer, nothing is thrown.
  host = std::make_unique<ZvHost>(sched);
  WriteData("blocker", "x");
  // "blocker" is a plain file, so no folder can be made below it, whatever rights the test runs
  // with.
  host->dataDir = (DataDir() / "blocker" / "Zelvane").string();
  host->SaveSettings();
  FlushSettings();
  EXPECT_TRUE(log.Has("设置保存失败: ")) << "the failure is logged";
}

// A single Tick has to run all of it. The item posted during the drain goes behind those already
// queued, hence it comes last, and the exception is caught per item so the third one still runs.
TEST_F(HostLifecycleTest, TickRunsItemsPostedWhileDrainingAndSurvivesAThrow) {
  Strings ran;
  host->PostMain([&] {
    ran.push_back("first");
    host->PostMain([&] { ran.push_back("posted while draining"); });
  });
  host->PostMain([] { throw std::runtime_error("boom"); });
  host->PostMain([&] { ran.push_back("after the throw"); });
  host->Tick();
  EXPECT_THAT(ran, ElementsAre("first", "after the throw", "posted while draining"));
  EXPECT_TRUE(log.Has("主线程任务异常: boom"));
}

// A widget's result still waiting for the UI thread is replaced by a newer one of its kind and
// takes the newer one's place in the queue; other widgets and kinds keep theirs.
ZvStateLook StateOf(bool on, std::string text) { return ZvStateLook{on, std::move(text), "", ""}; }
// A plain read result: text alone, with no colour, both flags off and both numbers 0.
ZvReadLook ReadOf(std::string text) { return ZvReadLook{std::move(text), "", false, 0, false, 0}; }

TEST_F(HostLifecycleTest, PendingDisplayResultsAreReplacedNotQueued) {
  host->onApplyState = [&](const std::string& id, bool on, const std::string& text, const std::string&,
                           const std::string&) {
    events.push_back("state " + id + " " + (on ? "on " : "off ") + text);
  };
  host->onApplyRead = [&](const std::string& id, const std::string& text, const std::string& tc, bool, float, bool,
                          float) { events.push_back("read " + id + " " + text + tc); };
  // 4 MiB a piece: fifty of them kept in the queue would hold 200 MiB, while replacing leaves one.
  const std::string big(4u << 20, 'x');
  for (int i = 0; i < 50; ++i) host->ApplyReadOnMain("label", ReadOf(big + std::to_string(i)));
  host->ApplyStateOnMain("t", StateOf(true, "ON"));
  host->ApplyReadOnMain("other", ZvReadLook{"5", "#f00", true, 5, false, 0});
  host->ApplyStateOnMain("t", StateOf(false, "OFF"));
  // Replaces the fifty pending reads and moves "label" from the front of the queue to behind
  // "other" and the second "t" state. The events below therefore follow the order of the newest
  // posts, not of the first ones.
  host->ApplyReadOnMain("label", ReadOf("last"));
  host->ApplyStateOnMain("label", StateOf(true, "lit"));  // the other kind of the same widget
  host->Tick();
  EXPECT_THAT(events, ElementsAre("read other 5#f00", "state t off OFF", "read label last", "state label on lit"));
  // A text longer than a label could show reaches the panel as its head, whole characters only.
  events.clear();
  std::string wide;
  while (wide.size() < ZvHost::kMaxShownText + 10) wide += "温";
  host->ApplyReadOnMain("label", ReadOf(wide));
  host->Tick();
  ASSERT_EQ(events.size(), 1u);
  // The helper passes no colour, so what follows the prefix is the shown text and nothing else.
  const std::string shown = events[0].substr(std::string("read label ").size());
  // The character takes three bytes in UTF-8, so the cut falls on a multiple of three. A limit of
  // 100 bytes, for example, would keep 99.
  EXPECT_EQ(shown.size(), ZvHost::kMaxShownText - ZvHost::kMaxShownText % 3);
  // rfind from position 0 is a starts-with test: the shown text must be an unchanged head of the
  // long one.
  EXPECT_EQ(wide.rfind(shown, 0), 0u);
}

// The braces would be altered or refused if the text were used as a format string. Status and
// toast wait for the tick, while the log line is there at once.
TEST_F(HostLifecycleTest, StatusToastAndLogLinesKeepTheirText) {
  host->Status("s {0}");
  host->ToastMsg("t");
  EXPECT_TRUE(events.empty()) << "hand-offs wait for the tick";
  host->Tick();
  EXPECT_THAT(events, ElementsAre("status s {0}", "toast t"));
  host->LogLine("a {0} {x} b");
  EXPECT_TRUE(log.Has("a {0} {x} b"));
}

TEST_F(HostLifecycleTest, DiagRunWritesTimedLinesAndDeletesAnOversizedFile) {
  const std::string run = (_root / "run.txt").string();
  ZvHost::DiagRun("hello {1}");
  ZvDiag::Flush();  // the line is written in the background
  auto text = platform::ReadFile(run, nullptr);
  ASSERT_TRUE(text);
  // Formatted after the line was written, so it matches while the host's clock is still in the
  // same second.
  const std::string stamp = platform::FormatLocalTime(host->NowMs(), "%m-%d %H:%M:%S");
  EXPECT_EQ(*text, "[" + stamp + "] hello {1}\n");
  // Checks the shape independently, since the exact comparison above uses the same formatter for
  // its expected value.
  EXPECT_TRUE(std::regex_match(*text, std::regex(R"(\[\d\d-\d\d \d\d:\d\d:\d\d\] hello \{1\}\n)")));
  EXPECT_TRUE(log.Has("hello {1}"));

  const std::string line = "[" + stamp + "] x\n";
  struct Case {
    int64_t size, after;
  };
  // 524288 bytes (512 KiB) is the largest size still appended to. The line has 19 bytes, a
  // 14-character stamp plus "[", "] x" and the newline, so the file grows to 524307. One byte more
  // beforehand and the old content goes, leaving 19.
  const Case cases[] = {{524288, 524288 + static_cast<int64_t>(line.size())},
                        {524289, static_cast<int64_t>(line.size())}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(platform::AtomicWriteFile(run, std::string(c.size, 'a'), nullptr));
    ZvHost::DiagRun("x");
    ZvDiag::Flush();
    EXPECT_EQ(platform::FileSize(run), c.after);
  }
}

// There is no flush before Stop on purpose: Stop itself has to write out the 200 queued lines, in
// order.
TEST_F(HostLifecycleTest, StopWritesTheRunLogsQueuedLines) {
  const std::string run = (_root / "run.txt").string();
  for (int i = 0; i < 200; ++i) ZvHost::DiagRun("line " + std::to_string(i));
  host->Stop();
  auto text = platform::ReadFile(run, nullptr);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 200);
  EXPECT_NE(text->find("] line 0\n"), std::string::npos);
  EXPECT_LT(text->find("] line 0\n"), text->find("] line 199\n"));
}

// Even without Start, Stop creates the data folder for the settings. The "assets" folder and the
// "stopped" log line belong to a started host and must be absent.
TEST_F(HostLifecycleTest, StopOfANeverStartedHostOnlyWritesSettings) {
  host->Stop();
  EXPECT_THAT(FilesUnderRoot(), ElementsAre("Zelvane", "Zelvane/settings.json"));
  auto saved = Json::parse(*platform::ReadFile((DataDir() / "settings.json").string(), nullptr));
  EXPECT_EQ(saved, Json::parse(R"({"lastPage":"","echoView":true})"));
  EXPECT_NE(platform::ReadFile((DataDir() / "settings.json").string(), nullptr)->find('\n'), std::string::npos)
      << "indented";
  EXPECT_FALSE(log.Has("运行宿主已停止"));
}

// Tests below bind the fixed control port.

TEST_F(HostLifecycleTest, FirstStartCreatesTheDataFolderAndStopSavesSettings) {
  host->Start();
  EXPECT_TRUE(host->Running());
  EXPECT_TRUE(fs::is_directory(DataDir() / "assets"));
  EXPECT_TRUE(log.Has("本机暂无工程，等待编辑器上传…"));
  EXPECT_FALSE(log.Has("工程动作统计"));
  EXPECT_TRUE(log.Has("安卓 Pad 运行宿主启动：监听 24690，可被编辑器发现并上传"));
  host->Tick();
  EXPECT_THAT(events, ElementsAre("status 运行宿主就绪，等待编辑器上传工程"));

  // The listener accepts on loopback (and, until the link takes over, closes at once).
  {
    // The block ends the connection before Stop is called.
    auto peer = platform::TcpConnect("127.0.0.1", ZvProto::PortControl, 1000);
    EXPECT_TRUE(peer) << peer.Err().text;
  }

  host->Stop();
  EXPECT_FALSE(host->Running());
  EXPECT_TRUE(log.Has("运行宿主已停止"));
  EXPECT_TRUE(fs::exists(DataDir() / "settings.json"));
  EXPECT_EQ(fs::status(DataDir() / "settings.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The port is free again.
  std::string err;
  // Binding the same port once more shows that Stop has really closed the listener.
  platform::Socket again = platform::TcpListen(ZvProto::PortControl, 1, &err);
  EXPECT_TRUE(again.Valid()) << err;
}

// ".part" files left by an interrupted upload of an earlier run go at start-up; the assets and a
// ".part" written after this process started stay.
TEST_F(HostLifecycleTest, StartRemovesPartFilesOfEarlierRuns) {
  const fs::path assets = DataDir() / "assets";
  fs::create_directories(assets);
  // One asset and three partial files. "c.png.3.part" is left with its real, recent time, so it
  // counts as written by this process.
  for (const char* name : {"a.png", "a.png.2.part", "b.jpg.7.part", "c.png.3.part"}) {
    ASSERT_TRUE(platform::AtomicWriteFile((assets / name).string(), "x", nullptr));
  }
  // The clock says this process started at 1'700'000'000'000 - 100 s.
  for (const char* name : {"a.png", "a.png.2.part", "b.jpg.7.part"}) {
    // Sets access and modification time to 1'600'000'000 s, long before the process start at
    // 1'699'999'900 s. "a.png" is aged too, to show that age alone does not remove a file.
    struct timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (assets / name).c_str(), times, 0), 0);
  }
  host->Start();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(assets)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Strings{"a.png", "c.png.3.part"}));
  host->Stop();
}

TEST_F(HostLifecycleTest, TakenControlPortLeavesTheHostStoppedButActionsWork) {
  std::string err;
  // Has to stay open until the end of the test, or the port would be free for the host.
  platform::Socket taken = platform::TcpListen(ZvProto::PortControl, 1, &err);
  ASSERT_TRUE(taken.Valid()) << err;
  WriteData("project.json", kProject);
  host->Start();
  EXPECT_FALSE(host->Running());
  EXPECT_TRUE(log.Has("控制端口 24690 监听失败："));
  host->Tick();
  // The project is loaded and applied although listening failed; only the status text tells of the
  // failure.
  EXPECT_THAT(events, ElementsAre("apply Hall ", "status 运行宿主启动失败：控制端口被占用"));
  // The "run" action names widget "x", which the project lacks, so the send to "t" is the one
  // command expected.
  host->HandleLocalEvent("b", "click", "");
  Settle();
  EXPECT_EQ(devices->Commands(), Strings{"t:hi"});
}

}  // namespace
}  // namespace hosttest
