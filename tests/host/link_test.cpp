// Editor link against a fake host: hello and the peer table, every message, uploads, bad input.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/FakeLinkHost.h"
#include "host/TestPeer.h"
#include "host/ZvAssetUpload.h"
#include "host/ZvLink.h"
#include "host/ZvLinkMessages.h"
#include "platform/net/Tcp.h"
#include "support/FileSizeLimit.h"
#include "support/Wait.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison rather than an exception.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Replaces what was there. The stream closes on return, so the link can read the complete file
// right after the call.
void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

// Names of files and folders directly in `dir`, sorted because the iteration order is not defined.
// Throws if `dir` does not exist.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a real link on a loopback port, with TestPeer as the remote side and FakeLinkHost as the
// host behind it. Work meant for the UI thread waits in the fake host until the test calls
// RunMain(), so a test can look at the state before and after that step. Connections are numbered
// from 2 in each test, because each gets its own link.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    // Port 0 lets the system pick a free port, so the tests do not depend on the fixed control
    // port.
    platform::Socket l = platform::TcpListen(0, 16, &err);
    ASSERT_TRUE(l.Valid()) << err;
    sockaddr_in a{};
    socklen_t n = sizeof a;
    // The chosen port has to be read before the socket is moved into the link below.
    ASSERT_EQ(::getsockname(l.Fd(), reinterpret_cast<sockaddr*>(&a), &n), 0);
    port = ntohs(a.sin_port);
    link.Start(std::move(l));
  }
  // Also runs after a test that stopped the link itself, so a second Stop must be harmless.
  void TearDown() override { link.Stop(); }

  // Connects without a hello, which leaves the peer "silent": it is in the table but gets no
  // broadcasts. EXPECT is used because ASSERT cannot return from a function with a result.
  std::unique_ptr<TestPeer> Connect() {
    auto p = std::make_unique<TestPeer>(port);
    EXPECT_TRUE(p->Ok());
    return p;
  }
  // Returns once the welcome is in, so the peer is ready for broadcasts when the test goes on.
  // Entries of `extra` are added to the default hello or replace its fields.
  std::unique_ptr<TestPeer> Hello(const Json& extra = Json::object()) {
    auto p = Connect();
    Json h = {{"t", "hello"}, {"name", "peer"}, {"kind", "pc"}};
    for (auto& [k, v] : extra.items()) h[k] = v;
    p->Send(h);
    EXPECT_TRUE(p->Wait("welcome"));
    return p;
  }
  // A round trip that proves the peer's connection still works.
  static bool Alive(TestPeer& p) {
    // Doubles as a barrier: answers keep the order of the messages, so once this one is back, what
    // the peer sent before has been handled. The loop skips acknowledgements of earlier
    // heartbeats, which carry another "ts".
    p.Send({{"t", "hb"}, {"ts", 42}});
    for (auto a = p.Wait("hb.ack"); a; a = p.Wait("hb.ack")) {
      if ((*a)["ts"] == 42) return true;
    }
    return false;
  }
  std::string Asset(const std::string& name) { return host.assetsDir + "/" + name; }

  // Declared before `link`, which refers to it, and so destroyed after it.
  FakeLinkHost host;
  ZvLink link{host};
  int port = 0;
};

TEST_F(LinkTest, HelloGetsWelcomeAndClientsAreNumberedFromTwo) {
  auto a = Connect();
  // The height is sent as text on purpose; the peer table below must hold it as the number 1080.
  // The missing name is filled in by the link.
  a->Send({{"t", "hello"}, {"kind", "pc"}, {"w", 1920}, {"h", "1080"}, {"editor", true}});
  auto w = a->Wait("welcome");
  ASSERT_TRUE(w);
  EXPECT_EQ((*w)["hubName"], "测试 Pad端");
  EXPECT_EQ((*w)["kind"], "android");
  EXPECT_EQ((*w)["protoVer"], 1);
  EXPECT_EQ((*w)["controlPort"], 24690);
  EXPECT_EQ((*w)["echoPort"], 24692);
  EXPECT_EQ((*w)["page"], "home");
  EXPECT_FALSE(w->contains("project"));
  std::string sid = (*w)["sid"];
  // "cli_" and eight lower-case hex digits, 4 + 8 = 12. The search two lines down starts at index
  // 4, behind the prefix.
  ASSERT_EQ(sid.size(), 12u);
  EXPECT_EQ(sid.substr(0, 4), "cli_");
  EXPECT_EQ(sid.find_first_not_of("0123456789abcdef", 4), std::string::npos);

  auto b = Connect();
  b->Send({{"t", "hello"}, {"name", "二号"}, {"kind", "agent"}});
  auto w2 = b->Wait("welcome");
  ASSERT_TRUE(w2);
  EXPECT_NE((*w2)["sid"], sid);

  // The broadcast after the second hello lists both, in connection order, "online" before "rtt".
  auto c = a->Wait("clients");
  // The first "clients" message came after a's own hello and lists one peer. This second one came
  // after b's hello.
  c = a->Wait("clients");
  ASSERT_TRUE(c);
  ASSERT_EQ((*c)["list"].size(), 2u);
  Json first = (*c)["list"][0];
  EXPECT_EQ(first["conn"], 2);
  EXPECT_EQ(first["name"], "pc 127.0.0.1");  // no name: kind, a blank and the address
  EXPECT_EQ(first["editor"], true);
  EXPECT_EQ(first["h"], 1080);
  // Collects the keys in iteration order. The expected order is not alphabetical, so this also
  // fixes the order in which the fields are sent.
  std::vector<std::string> keys;
  for (auto& [k, v] : first.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"conn", "id", "name", "kind", "ip", "w", "h", "echoPort", "editor",
                                            "online", "rtt"}));
  EXPECT_EQ((*c)["list"][1]["conn"], 3);
  EXPECT_TRUE(host.WaitLine("客户端上线: 二号  (agent)"));

  // clients.req: the same entries without "online".
  b->Send({{"t", "clients.req"}});
  // The broadcast after b's own hello may be read first. It still has "online", which is how the
  // loop below recognises and skips it.
  auto list = b->Wait("clients", 5000);
  while (list && (*list)["list"][0].contains("online")) list = b->Wait("clients");
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["list"].size(), 2u);
  EXPECT_EQ((*list)["list"][1]["name"], "二号");
}

TEST_F(LinkTest, DropOfReadyPeerIsLoggedAndBroadcastButSilentPeerIsNot) {
  auto watcher = Hello({{"id", "watch"}});
  auto silent = Connect();
  // Waits until the link has accepted the connection. Closed earlier, it might never have been in
  // the table, and the test would prove nothing.
  ASSERT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).size() == 2; }));
  silent->Close();
  ASSERT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).size() == 1; }));
  EXPECT_EQ(watcher->Count("clients", 300), 1);  // only the one after its own hello
  EXPECT_FALSE(host.HasLine("客户端断开"));

  auto ready = Hello({{"id", "gone"}, {"name", "走了"}});
  ready->Close();
  EXPECT_TRUE(testwait::Eventually([&] { return host.HasLine("客户端断开: 走了"); }));
  // Broadcasts with two entries, from the hello of "gone", come first. The loop reads on until the
  // list has shrunk to the watcher alone.
  auto last = watcher->Wait("clients");
  while (last && (*last)["list"].size() != 1) last = watcher->Wait("clients");
  EXPECT_TRUE(last);
}

// An id belongs to one connection at a time and the newest wins. The old connection was number 2,
// so the lookup must return number 3.
TEST_F(LinkTest, SameIdOnNewConnectionReplacesTheOld) {
  auto old = Hello({{"id", "pc1"}});
  auto fresh = Hello({{"id", "pc1"}});
  EXPECT_TRUE(old->ClosedByPeer());
  // Polled, because the old entry may stay in the table a moment after its socket was closed.
  ASSERT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).size() == 1; }));
  auto p = link.ClientByPid("pc1");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Conn(), 3);
  EXPECT_TRUE(Alive(*fresh));
  EXPECT_EQ(link.ClientByPid("nobody"), nullptr);
}

TEST_F(LinkTest, HeartbeatEventsAndEcho) {
  auto a = Connect();  // no hello needed
  // "ts" arrives as text and is answered as a number. "now" is the fixed time of the fake host.
  a->Send({{"t", "hb"}, {"ts", "77"}});
  auto ack = a->Wait("hb.ack");
  ASSERT_TRUE(ack);
  EXPECT_EQ((*ack)["ts"], 77);
  EXPECT_EQ((*ack)["now"], 1234567);

  a->Send({{"t", "evt"}, {"ctl", "b1"}, {"ev", "click"}, {"val", ""}});
  // An "echo.tap" is not handed to the host: two events are expected from three messages. The
  // number 12.5 of the next one becomes text.
  a->Send({{"t", "evt"}, {"ctl", "e1"}, {"ev", "echo.tap"}});
  a->Send({{"t", "evt"}, {"ctl", "s1"}, {"ev", "change"}, {"val", 12.5}});
  // Makes sure the three events are queued before RunMain() runs the queue.
  ASSERT_TRUE(Alive(*a));
  host.RunMain();
  EXPECT_EQ(host.Get(host.events), (std::vector<std::string>{"b1|click|", "s1|change|12.5"}));

  a->Send({{"t", "echo.req"}, {"target", "pcA"}, {"fps", 10}});
  auto e = a->Wait("echo.info");
  ASSERT_TRUE(e);
  // The request had no "on", and the answer has it true: leaving it out asks for the echo. The
  // frame rate is the requested one.
  EXPECT_EQ(*e, (Json{{"t", "echo.info"},
                      {"ok", true},
                      {"on", true},
                      {"host", "127.0.0.5"},
                      {"port", 24692},
                      {"quality", 60},
                      {"maxW", 1600},
                      {"fps", 10},
                      {"remote", false},
                      {"name", "pcA"}}));
  a->Send({{"t", "echo.req"}, {"on", false}});
  e = a->Wait("echo.info");
  ASSERT_TRUE(e);
  EXPECT_EQ((*e)["on"], false);
  EXPECT_EQ((*e)["note"], "无回显源");
}

// Follows one project through its stages: file, stored text, reply, and only then the model
// applied on the UI thread.
TEST_F(LinkTest, ProjectPutIsStoredAppliedAndReturned) {
  auto a = Connect();
  Json project = {
      {"name", "展厅"},
      {"pages", {{{"id", "p1"}, {"isHome", true}}, {{"id", "p2"}}, {{"id", "p3"}}}},
      {"assets", {{{"hash", "h1"}}, {{"hash", "h2"}}, {{"hash", "h3"}}, {{"hash", "h4"}}, {{"hash", "h5"}}}}};
  a->Send({{"t", "proj.put"}, {"project", project}});
  auto ok = a->Wait("proj.ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (Json{{"t", "proj.ok"}, {"pages", 3}, {"assets", 5}}));
  EXPECT_TRUE(host.WaitLine("工程已保存: 展厅 (3 页面, 5 资源)"));
  // The file must hold the compact dump byte for byte, and the text kept for "proj.get" must be
  // the same.
  EXPECT_EQ(ReadAll(host.projectPath), project.dump());
  struct stat st {};
  ASSERT_EQ(::stat(host.projectPath.c_str(), &st), 0);
  // Readable and writable by the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(host.Get(host.projJson), project.dump());
  EXPECT_EQ(host.Get(host.applied), 0);  // only on the UI thread's next tick
  host.RunMain();
  EXPECT_EQ(host.Get(host.applied), 1);

  a->Send({{"t", "proj.get"}});
  auto d = a->Wait("proj.data");
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)["dataDir"], host.dir);
  EXPECT_EQ((*d)["project"], project);
  EXPECT_EQ(FilesIn(host.dir), (std::vector<std::string>{"assets", "project.json"}));  // no temporary left
}

// Tells two outcomes apart. A missing or non-object project and a failed write are answered with
// "proj.err" on a connection that lives on; a project the model refuses ends it. Either way the
// old file stays as it was.
TEST_F(LinkTest, ProjectPutFailures) {
  WriteAll(host.projectPath, "{\"name\":\"old\"}");
  host.SetProjectJsonText("{\"name\":\"old\"}");
  auto a = Connect();
  a->Send({{"t", "proj.put"}});
  auto e = a->Wait("proj.err");
  ASSERT_TRUE(e);
  EXPECT_EQ((*e)["err"], "缺少 project");
  a->Send({{"t", "proj.put"}, {"project", "text"}});
  EXPECT_TRUE(a->Wait("proj.err"));

  // The file cannot be written: an error, nothing changes.
  std::string saved = host.projectPath;
  // The folder does not exist, so the write fails. The path is swapped while no request is under
  // way: the previous answer has been read.
  host.projectPath = host.dir + "/missing/project.json";
  a->Send({{"t", "proj.put"}, {"project", {{"name", "new"}}}});
  e = a->Wait("proj.err");
  ASSERT_TRUE(e);
  EXPECT_FALSE((*e)["err"].get<std::string>().empty());
  host.projectPath = saved;
  // The stored text is replaced only after a successful write, so a failed one leaves the old
  // project in place.
  EXPECT_EQ(host.Get(host.projJson), "{\"name\":\"old\"}");
  host.RunMain();
  EXPECT_EQ(host.Get(host.applied), 0);

  // A project the model reader refuses ends the connection and stores nothing.
  a->Send({{"t", "proj.put"}, {"project", {{"pages", {nullptr}}}}});
  EXPECT_TRUE(a->ClosedByPeer());
  EXPECT_EQ(ReadAll(host.projectPath), "{\"name\":\"old\"}");
}

// Neither peer waits between its sends, so the forty requests overlap. Had file, text and model
// been updated separately, they could end with different projects.
TEST_F(LinkTest, TwoProjectPutsAtOnceAreAppliedOneAfterTheOther) {
  auto a = Connect();
  auto b = Connect();
  Json pa = {{"name", "A"}, {"pages", Json::array()}};
  Json pb = {{"name", "B"}, {"pages", Json::array()}};
  for (int i = 0; i < 20; ++i) {
    a->Send({{"t", "proj.put"}, {"project", pa}});
    b->Send({{"t", "proj.put"}, {"project", pb}});
  }
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(a->Wait("proj.ok"));
    ASSERT_TRUE(b->Wait("proj.ok"));
  }
  // The stored file, the stored text and the last applied project agree.
  std::string file = ReadAll(host.projectPath);
  EXPECT_EQ(host.Get(host.projJson), file);
  host.RunMain();
  // Each of the 2 x 20 projects is applied; pending ones are not merged.
  EXPECT_EQ(host.Get(host.applied), 40);
  // Which name wins depends on timing, so the test compares the two sides and does not expect a
  // fixed name.
  EXPECT_EQ(Json::parse(file)["name"], host.CurrentProject()->name);
}

// One announcement, the raw frames sent after it, and the single file and reply they must lead to.
struct UploadCase {
  const char* name;
  Json meta;
  std::vector<std::string> frames;
  const char* file;     // asset file expected afterwards ("" = none)
  std::string content;  // its bytes
  int64_t size;         // "size" of the one asset.ok, -1 = no reply
};

class UploadTest : public LinkTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadTest, Upload) {
  const UploadCase& c = GetParam();
  auto a = Connect();
  a->Send(c.meta);
  for (auto& f : c.frames) a->SendRaw(f);
  // Ensures the frames have been handled before the folder is read. It reads past an "asset.ok"
  // that came first, so the next line relies on Wait keeping the messages it skipped.
  ASSERT_TRUE(Alive(*a));
  // A refused upload gets no reply at all, so that case waits just long enough to notice one.
  auto ok = a->Wait("asset.ok", c.size < 0 ? 100 : 5000);
  if (c.size < 0) {
    EXPECT_FALSE(ok);
  } else {
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["size"], c.size);
    EXPECT_EQ((*ok)["ok"], true);
    EXPECT_EQ((*ok)["w"], c.meta.value("w", 0));
    EXPECT_FALSE(a->Wait("asset.ok", 100));  // exactly one reply
  }
  std::vector<std::string> expect;
  if (*c.file) expect.push_back(c.file);
  // Compares the whole folder, which also shows that no ".part" file was left.
  EXPECT_EQ(FilesIn(host.assetsDir), expect);
  if (*c.file) {
    EXPECT_EQ(ReadAll(Asset(c.file)), c.content);
    struct stat st {};
    ASSERT_EQ(::stat(Asset(c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

// "total" picks the mode. Zero or missing means one non-empty frame is the whole asset; above
// zero, frames are collected until the total is reached. "chunked" ends at 4 + 6 = 10 and drops
// the third frame. In "chunkedOvershoot" 2 bytes are below 3, then the next frame brings 6, and
// all six are kept. A missing or empty extension becomes "png". A missing hash, ".." or a slash in
// hash or extension is refused without a reply, and the frame after it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Link, UploadTest,
    ::testing::Values(
        UploadCase{"single",
                   {{"t", "asset.meta"}, {"hash", "h1"}, {"ext", "jpg"}, {"w", 3}, {"total", 0}},
                   {"0123456789"},
                   "h1.jpg",
                   "0123456789",
                   10},
        UploadCase{"chunked",
                   {{"t", "asset.meta"}, {"hash", "h2"}, {"w", 5}, {"h", 6}, {"total", 10}},
                   {"abcd", "efghij", "ignored"},
                   "h2.png",
                   "abcdefghij",
                   10},
        UploadCase{"chunkedOvershoot",
                   {{"t", "asset.meta"}, {"hash", "h3"}, {"total", "3"}},
                   {"ab", "cdef"},
                   "h3.png",
                   "abcdef",
                   6},
        UploadCase{"emptyExtSingle", {{"t", "asset.meta"}, {"hash", "h4"}, {"ext", ""}}, {"xy"}, "h4.png", "xy", 2},
        UploadCase{"emptyExtChunked",
                   {{"t", "asset.meta"}, {"hash", "h5"}, {"ext", ""}, {"total", 2}},
                   {"x", "y"},
                   "h5.png",
                   "xy",
                   2},
        UploadCase{"emptyFrameIgnored", {{"t", "asset.meta"}, {"hash", "h6"}}, {"", "z"}, "h6.png", "z", 1},
        UploadCase{"noHash", {{"t", "asset.meta"}, {"total", 0}}, {"zz"}, "", "", -1},
        UploadCase{"slashInHash", {{"t", "asset.meta"}, {"hash", "../evil"}}, {"zz"}, "", "", -1},
        UploadCase{"dotDotHash", {{"t", "asset.meta"}, {"hash", ".."}, {"total", 2}}, {"zz"}, "", "", -1},
        UploadCase{"slashInExt", {{"t", "asset.meta"}, {"hash", "h7"}, {"ext", "a/b"}}, {"zz"}, "", "", -1},
        UploadCase{"rawWithoutMeta", {{"t", "clients.req"}}, {"zz"}, "", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A connection has at most one upload open. A new announcement ends it even if that announcement
// is itself refused, so later frames cannot land in the wrong asset.
TEST_F(LinkTest, RefusedMetaAbandonsTheEarlierUpload) {
  WriteAll(Asset("first.png"), "old");
  auto a = Connect();
  a->Send({{"t", "asset.meta"}, {"hash", "first"}, {"total", 10}});
  a->SendRaw("1234");
  ASSERT_TRUE(Alive(*a));
  // Four of ten bytes are in. They sit in a file named after the asset plus the connection number,
  // here 2, and "first.png" keeps its old content until an upload completes.
  EXPECT_EQ(FilesIn(host.assetsDir), (std::vector<std::string>{"first.png", "first.png.2.part"}));
  // An interrupting valid announcement: the ".part" goes, the first asset stays as it was.
  a->Send({{"t", "asset.meta"}, {"hash", "second"}, {"total", 0}});
  ASSERT_TRUE(Alive(*a));
  EXPECT_EQ(FilesIn(host.assetsDir), (std::vector<std::string>{"first.png"}));
  // A refused announcement: the raw frame after it is not stored under "second".
  a->Send({{"t", "asset.meta"}, {"hash", "x/y"}, {"total", 0}});
  a->SendRaw("999999");
  ASSERT_TRUE(Alive(*a));
  EXPECT_FALSE(a->Wait("asset.ok", 100));
  EXPECT_EQ(FilesIn(host.assetsDir), (std::vector<std::string>{"first.png"}));
  EXPECT_EQ(ReadAll(Asset("first.png")), "old");
}

// Covers both ways an asset reaches its final name, one frame written at once and chunks renamed
// at the end. A failure in either is answered with "ok" false and a reason.
TEST_F(LinkTest, FailedWritesAreNeverReportedAsSuccess) {
  auto a = Connect();
  // A folder where the asset file should be: the single-frame write fails.
  fs::create_directories(Asset("blocked.png") + "/x");
  a->Send({{"t", "asset.meta"}, {"hash", "blocked"}, {"w", 2}, {"h", 3}});
  a->SendRaw("data");
  auto ok = a->Wait("asset.ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["ok"], false);
  EXPECT_FALSE((*ok)["err"].get<std::string>().empty());
  // The size is that of the data received, although nothing was stored.
  EXPECT_EQ((*ok)["size"], 4);
  EXPECT_EQ((*ok)["h"], 3);
  EXPECT_TRUE(host.WaitLine("W:资源落盘失败: "));
  EXPECT_FALSE(host.HasLine("资源入库"));

  // Same for the final rename of a chunked upload; no partial file is left.
  a->Send({{"t", "asset.meta"}, {"hash", "blocked"}, {"total", 4}});
  a->SendRaw("da");
  a->SendRaw("ta");
  ok = a->Wait("asset.ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["ok"], false);
  EXPECT_TRUE(host.WaitLine("W:资源收尾失败: "));
  EXPECT_EQ(FilesIn(host.assetsDir), (std::vector<std::string>{"blocked.png"}));
}

// Unlike a failed final step, an upload whose temporary file cannot be opened gets no reply, just
// a warning in the log. The connection stays usable.
TEST_F(LinkTest, UnopenablePartFileFailsTheUpload) {
  // The assets folder is a plain file: nothing can be created in it.
  host.assetsDir = host.dir + "/notadir";
  WriteAll(host.assetsDir, "");
  auto a = Connect();
  a->Send({{"t", "asset.meta"}, {"hash", "h"}, {"total", 4}});
  a->SendRaw("abcd");
  ASSERT_TRUE(Alive(*a));
  EXPECT_TRUE(host.WaitLine("W:资源接收失败（打不开临时文件）: "));
  EXPECT_FALSE(a->Wait("asset.ok", 100));
  host.assetsDir = host.dir + "/assets";
  EXPECT_TRUE(FilesIn(host.assetsDir).empty());

  // The folder is there but the ".part" file cannot be made in it: the message, not the path.
  ::chmod(host.assetsDir.c_str(), 0500);
  a->Send({{"t", "asset.meta"}, {"hash", "h"}, {"total", 4}});
  a->SendRaw("abcd");
  // The result is kept and checked after the rights are restored; an ASSERT here could leave the
  // folder read-only for the clean-up.
  bool alive = Alive(*a);
  ::chmod(host.assetsDir.c_str(), 0700);
  ASSERT_TRUE(alive);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_TRUE(host.WaitLine("W:资源接收失败（打不开临时文件）: Permission denied"));
    EXPECT_FALSE(a->Wait("asset.ok", 100));
  }
}

// The announced 100 bytes cannot arrive any more, so closing the connection has to delete the
// partial file.
TEST_F(LinkTest, DisconnectMidUploadLeavesNoPartFile) {
  auto a = Connect();
  a->Send({{"t", "asset.meta"}, {"hash", "cut"}, {"total", 100}});
  a->SendRaw("half");
  ASSERT_TRUE(Alive(*a));
  ASSERT_EQ(FilesIn(host.assetsDir).size(), 1u);
  a->Close();
  // The table entry and the file may disappear at different moments, so each is polled.
  EXPECT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).empty(); }));
  EXPECT_TRUE(testwait::Eventually([&] { return FilesIn(host.assetsDir).empty(); }));
}

// Both peers send 300000 bytes under one hash, ten chunks of 30000 in turns. Their partial files
// differ by connection number, so the last rename decides and the result is wholly A or wholly B.
TEST_F(LinkTest, SameHashFromTwoPeersNeverMixes) {
  const std::string ca(300000, 'A'), cb(300000, 'B');
  auto a = Connect();
  auto b = Connect();
  for (int round = 0; round < 5; ++round) {
    a->Send({{"t", "asset.meta"}, {"hash", "same"}, {"total", ca.size()}});
    b->Send({{"t", "asset.meta"}, {"hash", "same"}, {"total", cb.size()}});
    for (size_t off = 0; off < ca.size(); off += 30000) {
      a->SendRaw(ca.substr(off, 30000));
      b->SendRaw(cb.substr(off, 30000));
    }
    // With both replies in, no rename is outstanding and the file can be read.
    ASSERT_TRUE(a->Wait("asset.ok"));
    ASSERT_TRUE(b->Wait("asset.ok"));
    std::string got = ReadAll(Asset("same.png"));
    // Plain comparisons keep a failure from printing 300000 characters.
    EXPECT_TRUE(got == ca || got == cb);
    EXPECT_EQ(FilesIn(host.assetsDir), (std::vector<std::string>{"same.png"}));
  }
}

// The extension comes from the asset table of the current project, with "png" for a hash that is
// not in it. The request names a hash, and the link builds the file name from the two.
TEST_F(LinkTest, AssetRequest) {
  auto project = std::make_shared<ZvProject>();
  ZvAssetMeta meta;
  meta.hash = "j1";
  meta.ext = "jpg";
  project->assets["j1"] = meta;
  host.SetProject(project);
  WriteAll(Asset("j1.jpg"), "JPEGDATA");
  WriteAll(Asset("p1.png"), "PNG");
  auto a = Connect();

  a->Send({{"t", "assetreq"}, {"hash", "j1"}});
  auto m = a->Wait("asset");
  ASSERT_TRUE(m);
  // The description comes first and the bytes follow as a raw frame, so "size" tells the peer what
  // to expect.
  EXPECT_EQ(*m, (Json{{"t", "asset"}, {"hash", "j1"}, {"name", "j1.jpg"}, {"ext", "jpg"}, {"size", 8}}));
  EXPECT_EQ(a->WaitRaw(), "JPEGDATA");
  a->Send({{"t", "assetreq"}, {"hash", "p1"}});  // not in the table: "png"
  ASSERT_TRUE(a->Wait("asset"));
  EXPECT_EQ(a->WaitRaw(), "PNG");

  // Missing, unsafe or too large for one frame: no reply at all.
  WriteAll(Asset("huge.png"), "");
  // 64 MiB plus one byte, one more than a frame may carry. Resizing makes the size without writing
  // the data.
  fs::resize_file(Asset("huge.png"), 67108865);
  for (const char* h : {"missing", "../p1", "", "huge"}) {
    SCOPED_TRACE(h);
    a->Send({{"t", "assetreq"}, {"hash", h}});
    // The link has dealt with the request by now, so a short wait is enough to show that no answer
    // came.
    ASSERT_TRUE(Alive(*a));
    EXPECT_FALSE(a->Wait("asset", 50));
  }
  EXPECT_TRUE(host.WaitLine("W:资源过大，无法发送: huge.png"));
}

struct StateCase {
  const char* name;
  Json push;
  Json state;         // what every ready peer receives
  // The fake host writes down what it was given as one line, parts separated by "|"; a missing
  // text is empty and a missing number is "-".
  std::string shown;  // what the host was handed
};

class StateTest : public LinkTest, public ::testing::WithParamInterface<StateCase> {};

// The sender gets the relayed state as well, as proof that it was taken up. The host is handed it
// once, however many peers there are.
TEST_P(StateTest, ShownAndRelayedToEveryReadyPeer) {
  const StateCase& c = GetParam();
  auto a = Hello();
  auto b = Hello();
  auto silent = Connect();  // never said hello: gets nothing
  Json push = c.push;
  push["t"] = "state.push";
  a->Send(push);
  for (auto* p : {a.get(), b.get()}) {
    auto s = p->Wait("state");
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, c.state);
  }
  EXPECT_EQ(silent->Count("state", 100), 0);
  EXPECT_EQ(host.Get(host.states), (std::vector<std::string>{c.shown}));
}

// Fields the sender left out are not added to the relay, except "on", which becomes false. A true
// "read" makes it a read result, recorded with the prefix "read:". Values may come as text: "true"
// counts as true and "4" is relayed as 4.0.
INSTANTIATE_TEST_SUITE_P(
    Link, StateTest,
    ::testing::Values(
        StateCase{"stateWithoutText",
                  {{"ctl", "w1"}, {"on", true}, {"fill", "#FF0000"}},
                  {{"t", "state"}, {"ctl", "w1"}, {"on", true}, {"fill", "#FF0000"}},
                  "w1|1||#FF0000|"},
        StateCase{
            "read",
            {{"ctl", "r1"}, {"read", true}, {"text", "21.5"}, {"hasVal", true}, {"value", 21.5}, {"textColor", "#FFF"}},
            {{"t", "state"},
             {"ctl", "r1"},
             {"on", false},
             {"read", true},
             {"hasVal", true},
             {"value", 21.5},
             {"text", "21.5"},
             {"textColor", "#FFF"}},
            "read:r1|21.5|#FFF|21.500000|-"},
        StateCase{"readWithSpan",
                  {{"ctl", "r2"}, {"read", "true"}, {"hasSpan", true}, {"span", "4"}},
                  {{"t", "state"}, {"ctl", "r2"}, {"on", false}, {"read", true}, {"hasSpan", true}, {"span", 4.0}},
                  "read:r2|||-|4.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of the echoed reply shows that a missing format means "ascii". An unknown target is an
// ordinary answer with "ok" false, and the connection goes on.
TEST_F(LinkTest, TestMessageAnswersWithTheSendResult) {
  auto a = Connect();
  a->Send({{"t", "test"}, {"target", "dev1"}, {"data", "PWR ON"}});
  auto r = a->Wait("test.result");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Json{{"t", "test.result"},
                      {"target", "dev1"},
                      {"ok", true},
                      {"err", ""},
                      {"reply", "echo:PWR ON:ascii"},
                      {"replyHex", ""}}));
  a->Send({{"t", "test"}, {"target", "nope"}, {"format", "hex"}});
  r = a->Wait("test.result");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ok"], false);
  EXPECT_EQ((*r)["err"], "目标不存在");
}

// Four connections, one receiver: the sender, the second editor and the peer without a hello are
// left out, hence the count 1. The project is sent as an object, not as the stored text.
TEST_F(LinkTest, PushReachesReadyNonEditorPeersOnly) {
  host.SetProjectJsonText("{\"name\":\"P\"}");
  auto sender = Hello({{"editor", true}});
  auto other = Hello();
  auto otherEditor = Hello({{"editor", true}});
  auto silent = Connect();
  sender->Send({{"t", "push"}});
  auto ok = sender->Wait("push.ok");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["count"], 1);
  auto p = other->Wait("push");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (Json{{"t", "push"}, {"force", true}, {"project", {{"name", "P"}}}}));
  EXPECT_EQ(otherEditor->Count("push", 100), 0);
  // No further waiting is needed here: the 100 ms above already gave a stray push time to arrive.
  EXPECT_EQ(silent->Count("push", 0), 0);
  EXPECT_EQ(sender->Count("push", 0), 0);
}

struct BadCase {
  const char* name;
  std::string bytes;
  bool drops;  // the connection ends
};

class BadInputTest : public LinkTest, public ::testing::WithParamInterface<BadCase> {};

// `good` is connected before the bad bytes are sent and must still answer after them, whether or
// not the other connection was closed.
TEST_P(BadInputTest, OnlyThatConnectionSuffers) {
  const BadCase& c = GetParam();
  auto good = Hello();
  auto bad = Connect();
  ASSERT_TRUE(bad->SendBytes(c.bytes));
  if (c.drops) {
    EXPECT_TRUE(bad->ClosedByPeer());
  } else {
    EXPECT_TRUE(Alive(*bad));
  }
  EXPECT_TRUE(Alive(*good));
}

// A frame longer than 64 MiB ends the connection on its length alone, as the announced bytes are
// not sent. Content that is not a JSON object with a known text "t" is skipped; type names are
// case-sensitive, so "HB" is unknown. Once the type is known, a field that cannot be converted
// ends the connection: "wide" is no number, 99999999999 does not fit 32 bits, and objects or
// arrays are neither flags nor text.
INSTANTIATE_TEST_SUITE_P(
    Link, BadInputTest,
    ::testing::Values(BadCase{"frameTooLong", TestPeer::Frame(2, "xx", 67108865), true},
                      BadCase{"hugeLength", TestPeer::Frame(1, "", 0xFFFFFFFFu), true},
                      BadCase{"unknownKind", TestPeer::Frame(7, "whatever"), false},
                      BadCase{"emptyJsonFrame", TestPeer::Frame(1, ""), false},
                      BadCase{"notJson", TestPeer::Frame(1, "{not json"), false},
                      BadCase{"badUtf8", TestPeer::Frame(1, "{\"t\":\"hb\",\"x\":\"\xff\xfe\"}"), false},
                      BadCase{"jsonArray", TestPeer::Frame(1, "[1,2]"), false},
                      BadCase{"noType", TestPeer::Frame(1, "{\"ts\":1}"), false},
                      BadCase{"typeNotText", TestPeer::Frame(1, "{\"t\":5}"), false},
                      BadCase{"unknownType", TestPeer::Frame(1, "{\"t\":\"HB\"}"), false},
                      BadCase{"deepNesting", TestPeer::Frame(1, std::string(100000, '[') + std::string(100000, ']')),
                              false},
                      BadCase{"intNotNumber", TestPeer::Frame(1, "{\"t\":\"hello\",\"w\":\"wide\"}"), true},
                      BadCase{"intOutOfRange", TestPeer::Frame(1, "{\"t\":\"hello\",\"w\":99999999999}"), true},
                      BadCase{"boolObject", TestPeer::Frame(1, "{\"t\":\"state.push\",\"on\":{}}"), true},
                      BadCase{"textArray", TestPeer::Frame(1, "{\"t\":\"evt\",\"ctl\":[1]}"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, PeerThatStopsReadingStallsOnlyItself) {
  // Eight requests for 4 MiB make 32 MiB of replies, which the test never collects from `stuck`.
  WriteAll(Asset("big.png"), std::string(4 << 20, 'b'));
  auto good = Hello();
  auto stuck = Hello();
  for (int i = 0; i < 8; ++i) stuck->Send({{"t", "assetreq"}, {"hash", "big"}});
  // Its replies pile up; the others' broadcasts and replies still flow.
  for (int i = 0; i < 5; ++i) {
    good->Send({{"t", "state.push"}, {"ctl", "c"}});
    ASSERT_TRUE(good->Wait("state"));
    ASSERT_TRUE(Alive(*good));
  }
  // This hello is broadcast to `stuck` too, which must not hold up the newcomer.
  auto third = Hello();
  EXPECT_TRUE(Alive(*third));
}

TEST_F(LinkTest, ConcurrentSendersNeverInterleaveFrames) {
  auto a = Connect();
  // The peer object is taken from the table, so the connection has to be accepted first.
  ASSERT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).size() == 1; }));
  auto peer = link.SnapshotClients(false)[0];
  // Frames of 3 MiB are too large to leave in one piece, which gives two senders the chance to mix
  // if a frame were not sent as a unit.
  const std::string x(3 << 20, 'x'), y(3 << 20, 'y');
  std::thread t1([&] {
    for (int i = 0; i < 4; ++i) link.SendRaw(peer, 2, x);
  });
  std::thread t2([&] {
    for (int i = 0; i < 4; ++i) link.SendRaw(peer, 2, y);
  });
  t1.join();
  t2.join();
  // A mixed frame equals neither text and is counted nowhere, so the totals would miss four each.
  int xs = 0, ys = 0;
  for (int i = 0; i < 8; ++i) {
    auto f = a->WaitRaw(10000);
    ASSERT_TRUE(f);
    if (*f == x) ++xs;
    if (*f == y) ++ys;
  }
  EXPECT_EQ(xs, 4);
  EXPECT_EQ(ys, 4);
}

// A peer that stops reading is cut off, by the no-progress limit or by the queue cap, while the
// others go on.
TEST(LinkSendLimits, StuckPeerIsCutOff) {
  struct Case {
    const char* name;
    // Each case puts one limit out of reach so that the other must act. First the queue may hold 1
    // GiB but 100 ms without progress are too many; then ten minutes without progress are allowed
    // but 12 MiB is the cap, against eight frames of 4 MiB, 32 MiB together.
    ZvLinkLimits limits;
    bool files;  // asset requests (sent from their files) or frames held in memory
  } cases[] = {{"noProgress", {size_t{1} << 30, 100}, true}, {"queueCap", {size_t{12} << 20, 600000}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLinkHost host;
    WriteAll(host.assetsDir + "/big.png", std::string(4 << 20, 'b'));
    ZvLink link(host, c.limits);
    std::string err;
    platform::Socket l = platform::TcpListen(0, 16, &err);
    int port = l.LocalPort();
    link.Start(std::move(l));
    TestPeer good(port);
    TestPeer stuck(port);
    // Both must be in the table, which is in connection order: index 1 is then the stuck one.
    ASSERT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).size() == 2; }));
    ZvLinkPeerPtr stuckPeer = link.SnapshotClients(false)[1];
    for (int i = 0; i < 8; ++i) {
      if (c.files) {
        stuck.Send({{"t", "assetreq"}, {"hash", "big"}});
      } else {
        link.SendRaw(stuckPeer, 2, std::string(4 << 20, 'm'));
      }
    }
    // The cut-off is seen as the table shrinking to one. The heartbeat after it shows that the
    // right connection was kept.
    EXPECT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).size() == 1; }, 20000));
    good.Send({{"t", "hb"}, {"ts", 1}});
    EXPECT_TRUE(good.Wait("hb.ack"));
    link.Stop();
  }
}

// Large answers are read from their files as the writer gets to them: a slow reader that asks for
// far more than the queue may hold gets every one, whole, and the time the whole transfer takes
// is not limited, only a stall.
TEST(LinkSendLimits, SlowReaderGetsManyLargeAssetsWhole) {
  FakeLinkHost host;
  std::string asset(3 << 20, '\0');
  // The second term shifts the pattern from one 4 KiB block to the next. Without it the bytes
  // would repeat every 256 and swapped blocks would go unnoticed.
  for (size_t i = 0; i < asset.size(); ++i) asset[i] = static_cast<char>(i * 131 + i / 4096);
  WriteAll(host.assetsDir + "/big.png", asset);
  ZvLinkLimits limits;
  limits.maxQueuedBytes = size_t{8} << 20;  // less than three of them
  limits.sendIdleMs = 1500;                 // less than the whole transfer takes
  ZvLink link(host, limits);
  std::string err;
  platform::Socket l = platform::TcpListen(0, 16, &err);
  int port = l.LocalPort();
  link.Start(std::move(l));
  TestPeer slow(port, 64 << 10);
  slow.SetReadPause(6);  // about 10 MB/s: ten assets take about 3 s
  // All ten are requested before one is read: 30 MiB of answers against a queue of 8 MiB. Were the
  // file contents counted as queued, the peer would be cut off.
  for (int i = 0; i < 10; ++i) slow.Send({{"t", "assetreq"}, {"hash", "big"}});
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    auto m = slow.Wait("asset", 20000);
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["size"], asset.size());
    auto data = slow.WaitRaw(20000);
    ASSERT_TRUE(data);
    EXPECT_TRUE(*data == asset);
  }
  // Still connected after a transfer about twice as long as the idle limit, because data kept
  // moving.
  EXPECT_EQ(link.SnapshotClients(false).size(), 1u);
  link.Stop();
}

// A peer that sends its request and then shuts its sending side down still gets the reply.
TEST_F(LinkTest, HalfClosingPeerGetsItsReply) {
  struct Case {
    const char* name;
    Json request;
    const char* reply;
  } cases[] = {{"hb", {{"t", "hb"}, {"ts", 5}}, "hb.ack"},
               {"projGet", {{"t", "proj.get"}}, "proj.data"},
               {"projPut", {{"t", "proj.put"}, {"project", {{"name", "半关"}, {"pages", Json::array()}}}}, "proj.ok"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = Connect();
    a->Send(c.request);
    // The link now sees the end of the input right behind the request. It may close only after the
    // reply has gone out, also when the reply needs a file written first, as for "proj.put".
    a->ShutdownWrite();
    EXPECT_TRUE(a->Wait(c.reply));
    EXPECT_TRUE(a->ClosedByPeer());  // and then the panel closes its side
  }
  EXPECT_EQ(Json::parse(ReadAll(host.projectPath))["name"], "半关");
  EXPECT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).empty(); }));
}

// A text that is JSON up to a NUL byte is not JSON: no reply, nothing stored.
TEST_F(LinkTest, FrameWithANulByteIsNotJson) {
  auto a = Connect();
  // The NUL is added as a character because a C string would end at it. The text in front is a
  // complete heartbeat, so a reader that stopped there would accept it.
  a->SendBytes(TestPeer::Frame(1, std::string("{\"t\":\"hb\",\"ts\":7}") + '\0' + "junk"));
  a->SendBytes(TestPeer::Frame(1, std::string("{\"t\":\"proj.put\",\"project\":{\"name\":\"nul\"}}") + '\0' + "junk"));
  ASSERT_TRUE(Alive(*a));
  EXPECT_FALSE(a->Wait("hb.ack", 100));
  EXPECT_FALSE(a->Wait("proj.ok", 100));
  EXPECT_FALSE(fs::exists(host.projectPath));
  EXPECT_EQ(host.Get(host.projJson), "");
}

// At most eight "test" exchanges of one peer wait for the pool; a ninth is answered at once.
TEST_F(LinkTest, PendingTestsPerPeerAreCapped) {
  // Holds the exchanges back until RunPool(), so that the slots stay taken while the ninth request
  // arrives.
  host.holdPool = true;
  auto a = Connect();
  auto b = Connect();
  for (int i = 0; i < 9; ++i) a->Send({{"t", "test"}, {"target", "dev1"}, {"data", std::to_string(i)}});
  // The first result to arrive is the refusal, since the eight before it are still waiting. It has
  // the same fields as a normal result.
  auto refused = a->Wait("test.result");
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, (Json{{"t", "test.result"},
                            {"target", "dev1"},
                            {"ok", false},
                            {"err", "测试请求过多（同时最多 8 个），请稍后再试"},
                            {"reply", ""},
                            {"replyHex", ""}}));
  b->Send({{"t", "test"}, {"target", "dev1"}});  // another peer has slots of its own
  ASSERT_TRUE(Alive(*b));
  EXPECT_FALSE(b->Wait("test.result", 50));
  // Runs the eight of `a` and the one of `b`. The replies come back in the order 0 to 7, and
  // number 8, the refused one, was never run.
  host.RunPool();
  for (int i = 0; i < 8; ++i) {
    auto r = a->Wait("test.result");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["reply"], "echo:" + std::to_string(i) + ":ascii");
  }
  EXPECT_TRUE(b->Wait("test.result"));
  // The slots are free again.
  a->Send({{"t", "test"}, {"target", "dev1"}, {"data", "again"}});
  auto r = a->Wait("test.result");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ok"], true);
}

TEST_F(LinkTest, ConnectionsBeyondTheCapAreClosed) {
  std::vector<std::unique_ptr<TestPeer>> peers;
  for (size_t i = 1; i <= 64; ++i) {
    peers.push_back(Connect());
    // One at a time, so the listener's backlog never overflows into a retry a second later.
    ASSERT_TRUE(testwait::Eventually([&] { return link.SnapshotClients(false).size() == i; }));
  }
  // The system still completes the connection, so the peer sees it open and then closed by the
  // link.
  auto extra = Connect();
  EXPECT_TRUE(extra->ClosedByPeer());
  EXPECT_TRUE(host.WaitLine("W:连接数已达上限 64，已关闭新连接: 127.0.0.1"));
  EXPECT_EQ(link.SnapshotClients(false).size(), 64u);
  EXPECT_TRUE(Alive(*peers.back()));
  // A closed connection frees its place once its reader has finished.
  peers.front()->Close();
  // The place becomes free some time after the close, so each try uses a new connection. One that
  // comes too early is closed and simply fails the heartbeat.
  EXPECT_TRUE(testwait::Eventually([&] {
    TestPeer next(port);
    return Alive(next);
  }));
}

// Replies and effects keep the order of the peer's messages, although assets are written behind
// the reader: a project sent right after its assets is answered after them.
TEST_F(LinkTest, RepliesKeepTheOrderOfTheMessages) {
  auto a = Connect();
  const std::string chunk(1 << 20, 'c');
  for (int i = 0; i < 4; ++i) {
    // Three chunks of 1 MiB add up to the total, so the third completes the asset. The peer sends
    // on without waiting for a reply.
    a->Send({{"t", "asset.meta"}, {"hash", "o" + std::to_string(i)}, {"total", 3 * chunk.size()}});
    for (int k = 0; k < 3; ++k) a->SendRaw(chunk);
  }
  a->Send({{"t", "asset.meta"}, {"hash", "single"}});
  a->SendRaw("one frame");
  a->Send({{"t", "proj.put"}, {"project", {{"name", "P"}, {"pages", Json::array()}}}});
  std::vector<std::string> order;
  // Four chunked assets, one single and the project make six replies. Next takes whatever comes,
  // so the list shows the true order; the project reply has no hash and ends in a bare colon.
  for (int i = 0; i < 6; ++i) {
    auto m = a->Next(20000);
    ASSERT_TRUE(m);
    order.push_back((*m)["t"].get<std::string>() + ":" + m->value("hash", ""));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"asset.ok:o0", "asset.ok:o1", "asset.ok:o2", "asset.ok:o3",
                                             "asset.ok:single", "proj.ok:"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fs::file_size(Asset("o" + std::to_string(i) + ".png")), 3 * chunk.size());
  EXPECT_EQ(ReadAll(Asset("single.png")), "one frame");
}

// A total the data folder's disk cannot take (less a reserve) is refused at the announcement; its
// raw frames are then ignored and the next upload works.
TEST_F(LinkTest, ChunkedUploadAboveTheFreeSpaceIsRefused) {
  auto a = Connect();
  // 2^60 bytes, more than a disk has free. The expected warning stops before the free space, which
  // differs between machines.
  a->Send({{"t", "asset.meta"}, {"hash", "huge"}, {"total", int64_t{1} << 60}});
  a->SendRaw("first chunk of an endless upload");
  ASSERT_TRUE(Alive(*a));
  EXPECT_FALSE(a->Wait("asset.ok", 100));
  EXPECT_TRUE(host.WaitLine("W:资源过大，磁盘空间不足（已拒绝）: huge (1152921504606846976 字节，可用 "));
  EXPECT_TRUE(FilesIn(host.assetsDir).empty());
  a->Send({{"t", "asset.meta"}, {"hash", "fine"}, {"total", 4}});
  a->SendRaw("abcd");
  EXPECT_TRUE(a->Wait("asset.ok"));

  // The reserve is 64 MiB. With 64 MiB + 100 bytes free, 100 bytes fit and 101 do not; with less
  // than the reserve free, even one byte is refused.
  struct Case {
    int64_t total, free;
    bool fits;
  } cases[] = {{100, (int64_t{64} << 20) + 100, true},
               {101, (int64_t{64} << 20) + 100, false},
               {1, (int64_t{64} << 20) - 1, false},
               {int64_t{1} << 60, -1, true}};  // free space unknown: not refused
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    EXPECT_EQ(ZvAssetUpload::TotalFits(c.total, c.free), c.fits);
  }
}

// A chunk that cannot be written: the warning gives the system's message, the ".part" goes, and
// no "asset.ok" claims success.
TEST_F(LinkTest, FailedChunkWriteWarnsWithTheMessage) {
  // No file may grow past 64 KiB, so the first chunk of 100000 bytes cannot be written completely.
  FileSizeLimit limit(65536);
  auto a = Connect();
  a->Send({{"t", "asset.meta"}, {"hash", "big"}, {"total", 200000}});
  a->SendRaw(std::string(100000, 'x'));
  a->SendRaw(std::string(100000, 'y'));
  bool alive = Alive(*a);  // waits for the writer too
  // Lifted before the ASSERT, so that the rest of the test runs without the limit.
  limit.Lift();
  ASSERT_TRUE(alive);
  EXPECT_TRUE(host.WaitLine("W:资源写入失败: File too large"));
  // The system's message must follow the prefix directly, without the file's path in front.
  EXPECT_FALSE(host.HasLine("W:资源写入失败: " + host.assetsDir));
  EXPECT_FALSE(a->Wait("asset.ok", 100));
  EXPECT_TRUE(FilesIn(host.assetsDir).empty());
}

// One ready and one silent peer, as both kinds have to be closed. Unlike a drop, a stop logs no
// "disconnected" line for the ready one.
TEST_F(LinkTest, StopClosesEveryPeer) {
  auto a = Hello();
  auto b = Connect();
  link.Stop();
  EXPECT_TRUE(a->ClosedByPeer());
  EXPECT_TRUE(b->ClosedByPeer());
  EXPECT_TRUE(link.SnapshotClients(false).empty());
  EXPECT_FALSE(host.HasLine("客户端断开"));
  // The connection may be refused outright or come up without an answer; both count as stopped.
  TestPeer late(port);
  EXPECT_FALSE(late.Ok() && Alive(late));
}

}  // namespace
