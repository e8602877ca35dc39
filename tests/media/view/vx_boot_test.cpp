// Boots of the media-player panels against the fake servers, each path by its status text and its
// requests; the retry loop; the all-panels and Qzora polls.
#include <gtest/gtest.h>

#include <algorithm>

#include "media/view/MediaHarness.h"
#include "media/view/ZvVxBoot.h"
#include "media/view/ZvVxLibrary.h"
#include "media/view/ZvVxPolls.h"
#include "platform/text/Utf8.h"

namespace {

const char* const kMedia = "GET /api/media?win=1&kind=default";
const char* const kState = "GET /api/pad/state?win=1";
const char* const kHint = "\n127.0.0.1 在平板上指向平板自己，请填电脑的局域网 IP";

class VxBootTest : public MediaTest {
 protected:
  // Gives -1 when the library has no list for this id, which differs from 0, a list that exists
  // but holds no card.
  int Cells(const std::string& id) {
    platform::UiObject* root = h.panels->Library().ListRootOf(id);
    return root ? root->ChildCount() : -1;
  }
};

TEST_F(VxBootTest, VexloBootPathsByStatusText) {
  // Read once and used for every row, so the server has to keep its address across Reset.
  const std::string base = vx->Base();
  struct Case {
    const char* name;
    Json settings;
    std::vector<std::pair<std::string, Json>> routes;
    std::string status;  // a text ending in "…" is a prefix
    std::vector<std::string> requests;
    int cells;  // grid cards after the boot; -1: the grid was never filled
  };
  // A row with an empty status is a boot that got through. In the localhost row the 9000 typed
  // into the address is dropped and port 0 falls back to 8080. In the long reply, 39 letters and
  // an emoji of two UTF-16 units make 41 units, so the whole emoji goes and 39 units remain.
  const Case cases[] = {
      {"no address", Json::object(), {}, "未配置 IP（属性栏填 Vexlo 的地址）", {}, 0},
      {"loop-back address",
       Json{{"vxIp", "127.0.0.1"}},
       {},
       std::string("地址是 http://127.0.0.1:8080") + kHint,
       {},
       0},
      {"localhost with a port",
       Json{{"vxIp", "localhost:9000"}, {"vxPort", 0}},
       {},
       std::string("地址是 http://localhost:8080") + kHint,
       {},
       0},
      {"server error",
       VxAt(),
       {{"GET /api/media", {{"status", 500}, {"body", "boom"}}}},
       "连不上服务器：…",
       {kMedia},
       0},
      {"not JSON",
       VxAt(),
       {{"GET /api/media", {{"body", "<html>oops</html>"}}}},
       "返回格式不对：<html>oops</html>",
       {kMedia},
       0},
      {"no files member",
       VxAt(),
       {{"GET /api/media", {{"body", R"({"ok":true})"}}}},
       R"(返回格式不对：{"ok":true})",
       {kMedia},
       0},
      {"a long reply is cut at 40 units, never inside a pair",
       VxAt(),
       {{"GET /api/media", {{"body", std::string(39, 'x') + "😀tail"}}}},
       "返回格式不对：" + std::string(39, 'x'),
       {kMedia},
       0},
      {"login asked without an account",
       VxAt(),
       {{"GET /api/media", {{"body", R"({"ok":false,"error":"请先登录"})"}}}},
       "服务要求登录，但属性栏没填账号/密码",
       {kMedia},
       0},
      {"login refused",
       VxAt({{"vxU", "u"}, {"vxP", "p\"w"}}),
       {{"GET /api/media", {{"body", R"({"ok":false,"error":"请先登录"})"}}},
        {"POST /api/login", {{"body", R"({"ok":false,"error":"账号或密码错误"})"}}}},
       "账号或密码错误",
       {kMedia, "POST /api/login"},
       0},
      {"login refused without a reason",
       VxAt({{"vxU", "u"}}),
       {{"GET /api/media", {{"body", R"({"ok":false,"error":"请先登录"})"}}},
        {"POST /api/login", {{"body", R"({"ok":false})"}}}},
       "登录失败",
       {kMedia, "POST /api/login"},
       0},
      {"login request failing",
       VxAt({{"vxU", "u"}}),
       {{"GET /api/media", {{"body", R"({"ok":false,"error":"请先登录"})"}}},
        {"POST /api/login", {{"status", 500}, {"body", "内部错误"}}}},
       "登录请求失败：内部错误",
       {kMedia, "POST /api/login"},
       0},
      {"login, then the media list",
       VxAt({{"vxU", "u"}}),
       {{"GET /api/media",
         Json::array({{{"body", R"({"ok":false,"error":"请先登录"})"}}, {{"body", R"({"files":[{"name":"a"}]})"}}})},
        {"POST /api/login", {{"body", R"({"ok":true})"}, {"set_cookie", "sid=1; Path=/"}}}},
       "",
       {kMedia, "POST /api/login", kMedia, kState},
       1},
      {"an empty file list boots",
       VxAt(),
       {{"GET /api/media", {{"body", R"({"files":[]})"}}}},
       "",
       {kMedia, kState},
       0},
      {"the built-in lists", VxAt(), {}, "", {kMedia, kState}, 3},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vx->Reset());
    // The routes must be in place before Build, since building the panel starts its boot.
    for (const auto& [key, reply] : c.routes) ASSERT_TRUE(vx->Route(key, reply));
    // Each row gets an id of its own, because status, grid and retry loop are all looked up by id
    // and the loops of earlier failing rows must not be mistaken for this one's.
    const std::string id = "vx" + std::to_string(n++);
    h.thumbs->calls.clear();
    h.Build(PageJson({WidgetJson(id, "vexlo", c.settings)}));
    h.Settle();
    // Only a boot that got through clears its server's failed thumbnails.
    const auto clears = std::count(h.thumbs->calls.begin(), h.thumbs->calls.end(), "clear:" + base + "/");
    EXPECT_EQ(clears, c.status.empty() ? 1 : 0);
    // The ellipsis is three bytes in UTF-8. A status ending in it is compared without those bytes
    // and as a prefix, because the text after it is the client's own error message.
    if (!c.status.empty() && c.status.size() > 3 && c.status.substr(c.status.size() - 3) == "…")
      EXPECT_EQ(h.Status(id).rfind(c.status.substr(0, c.status.size() - 3), 0), 0u) << h.Status(id);
    else
      EXPECT_EQ(h.Status(id), c.status);
    std::vector<std::string> bodies;
    // Takes as many requests as the row expects, in order; the Late check after it catches any
    // request beyond them.
    std::vector<std::string> seen = Take(*vx, c.requests.size(), &bodies);
    EXPECT_EQ(seen, c.requests);
    EXPECT_TRUE(Late(*vx, 50).empty());
    EXPECT_EQ(Cells(id), c.cells);
    // Every failed boot leaves a retry loop running, even one refused before a request, such as a
    // panel without an address.
    EXPECT_EQ(h.panels->Boot().RetryRunning(id), c.status != "");
  }
}

TEST_F(VxBootTest, LoginSendsTheAccountAndKeepsTheCookieForThisServer) {
  const Json asked = {{"body", R"({"ok":false,"error":"请先登录"})"}}, files = {{"body", R"({"files":[]})"}};
  // The replies are used in turn, two for each boot: the first asks for a login, the second
  // answers the repeated request after it.
  ASSERT_TRUE(vx->Route("GET /api/media", Json::array({asked, files, asked, files})));
  ASSERT_TRUE(vx->Route("POST /api/login", Json{{"body", R"({"ok":true})"}, {"set_cookie", "sid=42; HttpOnly"}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt({{"vxU", "演示"}, {"vxP", "p\"\\w"}}))}));
  h.Settle();
  std::vector<std::string> bodies;
  EXPECT_EQ(Take(*vx, 4, &bodies), (std::vector<std::string>{kMedia, "POST /api/login", kMedia, kState}));
  // The password is p"\w. Both the quote and the backslash must be escaped in the body, or the
  // server would get broken JSON.
  EXPECT_EQ(bodies[1], R"({"u":"演示","p":"p\"\\w"})");
  EXPECT_EQ(h.Status("vx"), "");
  // The second login of the same panel carries the cookie the first one got.
  h.panels->Boot().VxBoot(h.factory->Table().FindShared("vx"));
  h.Settle();
  // The second boot again starts with the media list. Taking that request off first makes the next
  // one the login whose headers are checked.
  Take(*vx, 1);
  auto login = vx->NextRequest();
  ASSERT_TRUE(login);
  // Only the name and value go back to the server; the HttpOnly attribute from the reply must not
  // be part of the header.
  EXPECT_EQ(FakeMediaServer::HeaderValues(*login, "Cookie"), std::vector<std::string>{"sid=42"});
}

TEST_F(VxBootTest, QzoraBootPathsByStatusText) {
  struct Case {
    const char* name;
    Json settings;
    std::vector<std::pair<std::string, Json>> routes;
    std::string status;
    std::vector<std::string> requests;
    int cells;
  };
  // A boot that gets through asks for the libraries, then the items of the chosen one, then the
  // state. The library reply decides the id: the group named 展厅B is asked for as g2. A bad library
  // reply stops the boot, while a bad item reply only leaves the grid empty.
  const Case cases[] = {
      {"no address", Json::object(), {}, "未配置 IP（属性栏填 Qzora 的地址）", {}, 0},
      {"library list refused",
       QzAt(),
       {{"/api/libraries", {{"status", 500}}}},
       "连接失败：…",
       {"GET /api/libraries"},
       0},
      {"not ok",
       QzAt(),
       {{"/api/libraries", {{"body", R"({"ok":false})"}}}},
       "Qzora 返回异常（/api/libraries）",
       {"GET /api/libraries"},
       0},
      {"not JSON",
       QzAt(),
       {{"/api/libraries", {{"body", "nope"}}}},
       "Qzora 返回异常（/api/libraries）",
       {"GET /api/libraries"},
       0},
      {"standby library", QzAt(), {}, "", {"GET /api/libraries", "GET /api/items?id=sb", "GET /api/state"}, 2},
      {"a group by its name",
       QzAt({{"qzK", "group"}, {"qzG", "展厅B"}}),
       {},
       "",
       {"GET /api/libraries", "GET /api/items?id=g2", "GET /api/state"},
       2},
      {"items not JSON give an empty grid",
       QzAt({{"qzK", "main"}}),
       {{"/api/items", {{"body", "x"}}}},
       "",
       {"GET /api/libraries", "GET /api/items?id=main", "GET /api/state"},
       0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(qz->Reset());
    for (const auto& [key, reply] : c.routes) ASSERT_TRUE(qz->Route(key, reply));
    const std::string id = "qz" + std::to_string(n++);
    h.Build(PageJson({WidgetJson(id, "qzora", c.settings)}));
    h.Settle();
    if (c.status.size() > 3 && c.status.substr(c.status.size() - 3) == "…")
      EXPECT_EQ(h.Status(id).rfind(c.status.substr(0, c.status.size() - 3), 0), 0u) << h.Status(id);
    else
      EXPECT_EQ(h.Status(id), c.status);
    EXPECT_EQ(Take(*qz, c.requests.size()), c.requests);
    EXPECT_TRUE(Late(*qz, 50).empty());
    EXPECT_EQ(Cells(id), c.cells);
  }
  // The state the last boot read: a video of 80 s.
  const ZvWidget* last = h.project->FindWidgetById("qz6");
  ASSERT_TRUE(last);
  const ZvVxRt& rt = h.panels->State().VxRtOf(*last);
  EXPECT_EQ(rt.media, "开场.mp4");
  EXPECT_DOUBLE_EQ(rt.dur, 80);
  EXPECT_EQ(h.panels->State().QzCacheOf(*last).libId, "main");
  EXPECT_EQ(h.panels->State().QzCacheOf(*last).groups, (std::vector<std::string>{"展厅A", "展厅B"}));
}

TEST_F(VxBootTest, AGroupPanelSwitchesToTheFirstGroupOfTheServer) {
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt({{"vxK", "group"}, {"vxG", "nope"}}))}));
  h.Settle();
  // The server doesn't know the group "nope", so the list is asked for a second time with the
  // first group it named. Names are sent as UTF-8 bytes in lower-case hex: 展 is %e5%b1%95, 厅 is
  // %e5%8e%85, and the A stays as it is.
  EXPECT_EQ(Take(*vx, 3),
            (std::vector<std::string>{"GET /api/media?win=1&kind=group&group=nope",
                                      "GET /api/media?win=1&kind=group&group=%e5%b1%95%e5%8e%85A", kState}));
  // The switch is kept in the panel's runtime state; its settings still say "nope".
  EXPECT_EQ(h.panels->State().VxRtOf(*h.project->FindWidgetById("vx")).group, "展厅A");
  EXPECT_EQ(h.TextOf("vx", "VxKindBar/VxBtn/txt"), "待机");
  std::vector<std::string> labels = h.ButtonLabels(h.Obj("vx", "VxKindBar"));
  EXPECT_EQ(labels, (std::vector<std::string>{"待机", "主媒体", "组媒体", "展厅A  ▾", "播放该组"}));
  // Two words and a space: "+" in the query.
  h.panels->State().VxRtOf(*h.project->FindWidgetById("vx")).group = "展厅 B";
  // The reply has to name the group "展厅 B" itself, or the boot would switch away from it as it did
  // above.
  ASSERT_TRUE(vx->Route("GET /api/media", Json{{"body", R"({"files":[],"groups":["展厅 B"]})"}}));
  h.panels->Boot().VxBoot(h.factory->Table().FindShared("vx"));
  h.Settle();
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"GET /api/media?win=1&kind=group&group=%e5%b1%95%e5%8e%85+B"});
}

TEST_F(VxBootTest, WindowListsFromTheStateReply) {
  // Two replies, one for each boot of this test; the second has no window list at all.
  ASSERT_TRUE(vx->Route("GET /api/pad/state",
                        Json::array({{{"body", R"({"windows":[{"id":3,"name":"主屏"},7,{"name":"无号"}]})"}},
                                     {{"body", R"({"media":"x"})"}}})));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  const ZvVxRt& rt = h.panels->State().VxRtOf(*h.project->FindWidgetById("vx"));
  // The bare 7 is no window and gives no entry, but it still counts as a place, so the element
  // after it is the third. Ids and names stay the same length and match by index.
  EXPECT_EQ(rt.winIds, (std::vector<int>{3, 3}));  // the third element takes its 1-based place
  EXPECT_EQ(rt.winNames, (std::vector<std::string>{"主屏", "无号"}));
  // A reply without windows keeps the lists.
  h.panels->Boot().VxBoot(h.factory->Table().FindShared("vx"));
  h.Settle();
  // Reads through the reference taken before the second boot, so a boot must update the panel's
  // state in place and not replace it.
  EXPECT_EQ(rt.winIds, (std::vector<int>{3, 3}));
}

TEST_F(VxBootTest, TheRetryLoopRunsEvery2sUntilABootSucceeds) {
  ASSERT_TRUE(vx->Route("GET /api/media", Json{{"status", 503}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{kMedia});
  EXPECT_TRUE(h.panels->Boot().RetryRunning("vx"));
  // Stops just short of the 2 s interval, where nothing may be sent yet; the 0.2 s after it bring
  // the total to 2.1 s and exactly one retry.
  h.Advance(1.9);
  EXPECT_TRUE(Late(*vx, 50).empty());
  h.Advance(0.2);
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{kMedia});
  // Resetting the server brings back its built-in replies, so the next retry gets through and goes
  // on to the state request.
  ASSERT_TRUE(vx->Reset());
  h.Advance(2.1);
  EXPECT_EQ(Take(*vx, 2), (std::vector<std::string>{kMedia, kState}));
  EXPECT_EQ(h.Status("vx"), "");
  EXPECT_FALSE(h.panels->Boot().RetryRunning("vx"));
  // Long enough for two more turns, so a loop that had not ended after the success would show up
  // here.
  h.Advance(4.5);
  EXPECT_TRUE(Late(*vx, 50).empty());
}

TEST_F(VxBootTest, ALoopWhosePanelIsGoneDoesNotCount) {
  ASSERT_TRUE(vx->Route("GET /api/media", Json{{"status", 503}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{kMedia});
  // The page is rebuilt: the new panel's failing boot gets a loop of its own at once, and the
  // old loop, ending, leaves it alone.
  h.Advance(1.0);
  h.BuildPage();
  h.Settle();
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{kMedia});
  // Counted from the first failure, the old loop is due at 2.0 s and the new one, started at 1.0
  // s, at 3.0 s. This step ends at 2.5 s and must see nothing; the next ends at 3.1 s and must see
  // one request.
  h.Advance(1.5);  // the old loop would have retried here
  EXPECT_TRUE(Late(*vx, 50).empty());
  // Both loops belong to the same id, so the old one must not clear the mark of the new one when
  // it ends.
  EXPECT_TRUE(h.panels->Boot().RetryRunning("vx"));
  h.Advance(0.6);
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{kMedia});
  // With the page gone the loop ends at its next turn and asks nothing more.
  h.DropPage();
  h.Advance(4.2);
  EXPECT_TRUE(Late(*vx, 50).empty());
  EXPECT_FALSE(h.panels->Boot().RetryRunning("vx"));
}

TEST_F(VxBootTest, APanelDestroyedWhileItBootsGetsNothingItsSuccessorGetsTheGrid) {
  ASSERT_TRUE(
      vx->Route("GET /api/media", Json{{"delay_ms", 300}, {"body", R"({"files":[{"name":"a"},{"name":"b"}]})"}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  // The media reply is held back for 300 ms, so the page is gone before the boot has its answer.
  h.DropPage();
  h.Settle();
  // The boot goes on to its state request without a panel, but must not create a list for the one
  // that was destroyed.
  EXPECT_EQ(Take(*vx, 2), (std::vector<std::string>{kMedia, kState}));
  EXPECT_EQ(h.panels->Library().ListRootOf("vx"), nullptr);

  // Rebuilt under the same id while the first boot runs: both boots fill the new panel's grid.
  h.BuildPage();
  h.DropPage();
  h.BuildPage();
  h.Settle();
  // Two and not four: each boot replaces the cards in the grid and adds none to those of the
  // other.
  EXPECT_EQ(Cells("vx"), 2);
  EXPECT_EQ(h.Status("vx"), "");
}

TEST_F(VxBootTest, LongFailureTextsAreCutForTheStatusLine) {
  ASSERT_TRUE(vx->Route("GET /api/media", Json{{"body", R"({"ok":false,"error":"请先登录"})"}}));
  // A body of 1 MiB and one three-byte character, far over what the status line takes.
  ASSERT_TRUE(vx->Route("POST /api/login", Json{{"status", 500}, {"body", std::string(1 << 20, 'e') + "错"}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt({{"vxU", "u"}}))}));
  h.Settle();
  const std::string shown = h.Status("vx");
  EXPECT_EQ(shown.rfind("登录请求失败：eee", 0), 0u);
  EXPECT_LE(shown.size(), 4096u);
  // The limit is in bytes, so a careless cut could split a character and leave invalid text for
  // the label.
  EXPECT_TRUE(platform::IsValidUtf8(shown));
}

TEST_F(VxBootTest, AHugeMediaListIsParsedOnThePool) {
  Json files = Json::array();
  for (int i = 0; i < 40000; ++i) files.push_back({{"name", "f" + std::to_string(i) + ".mp4"}, {"kindText", "视频"}});
  const std::string body = ZvJson::Dump(Json{{"files", files}});
  // Guards the test itself: a body at or below this limit would be parsed on the UI thread, and
  // the path through the pool would go untested.
  ASSERT_GT(body.size(), ZvVxPanels::kParseOnUiBytes);
  ASSERT_TRUE(vx->Route("GET /api/media", Json{{"body", body}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  // Only 60 cards exist after the boot although 40000 files arrived, so the number of UI objects
  // doesn't grow with the list.
  EXPECT_EQ(Cells("vx"), 60);
  EXPECT_EQ(h.Status("vx"), "");
}

TEST_F(VxBootTest, TwoPanelsClearTheirOwnStatusLines) {
  ASSERT_TRUE(qz->Route("/api/libraries", Json{{"body", R"({"ok":false})"}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt()), WidgetJson("qz", "qzora", QzAt(), Json::object())}));
  h.Settle();
  // The Vexlo panel's successful boot clears its own line only; the Qzora failure has to stay
  // visible whichever of the two ends first.
  EXPECT_EQ(h.Status("vx"), "");
  EXPECT_EQ(h.Status("qz"), "Qzora 返回异常（/api/libraries）");
}

class VxPollTest : public MediaTest {
 protected:
  // The project only: no panel is built, so no boot asks anything.
  void Use(const std::string& json) {
    h.project = ParseProject(json);
    ASSERT_TRUE(h.project);
    h.factory->ApplyProject(h.project);
  }
  // Gives a reference, so each call reads the current state. The id must belong to a widget of the
  // project, because the lookup result is used without a check; "ghost", for example, has none.
  ZvVxRt& Rt(const std::string& id) { return h.panels->State().VxRtOf(*h.project->FindWidgetById(id)); }
};

TEST_F(VxPollTest, AllPanelsPollOneAtATimeEverySecond) {
  Use(PageJson({WidgetJson("vx", "vexlo", VxAt({{"vxW", 2}})), WidgetJson("qz", "qzora", QzAt()),
                WidgetJson("lbl", "label", Json{{"vxOw", "vx"}}, Json{{"text", "{pos}"}}),
                WidgetJson("btn", "button", Json{{"actions", {{"click", {{{"kind", "vxctl"}, {"vxOw2", "qz"}}}}}}}),
                WidgetJson("noaddr", "vexlo", Json::object()), WidgetJson("bar", "vxctl", Json{{"vxOw", "ghost"}})}));
  // Panels count as owners, and so does any id a control refers to. The label and the button name
  // panels already listed, so these appear once, while "ghost" is listed without having a widget.
  // The last two ids have no address and lead to no request.
  EXPECT_EQ(ZvVxPolls::OwnersOf(*h.project), (std::vector<std::string>{"vx", "qz", "noaddr", "ghost"}));
  h.panels->EnsureVxPollAll();
  // The second call must find the loop running. A second loop would double the requests and could
  // put two in flight at once.
  h.panels->EnsureVxPollAll();
  EXPECT_TRUE(h.panels->Polls().PollAllRunning());
  // One request at a time: the Qzora poll follows the Vexlo one.
  size_t most = 0;
  const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // At least three frames are run, because nothing is in flight before the first poll has started
  // and the loop would otherwise end at once.
  for (int frames = 0; frames < 3 || h.panels->InFlight() != 0; ++frames) {
    ASSERT_LT(std::chrono::steady_clock::now(), hang);
    h.Frame(0);
    most = std::max(most, h.panels->InFlight());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(most, 1u);
  // The window number comes from the panel's vxW setting, here 2, where the other tests see win=1.
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"GET /api/pad/state?win=2"});
  EXPECT_EQ(Take(*qz, 1), std::vector<std::string>{"GET /api/state"});
  EXPECT_EQ(Rt("vx").media, "开场.mp4");
  EXPECT_DOUBLE_EQ(Rt("vx").dur, 240);
  EXPECT_EQ(Rt("vx").vol, 60);
  EXPECT_DOUBLE_EQ(Rt("qz").dur, 80);
  // With 0.9 s passed the next round isn't due; the 0.2 s that follow take it past the full
  // second, and each server gets one more request.
  h.Advance(0.9);
  EXPECT_TRUE(Late(*vx, 50).empty());
  h.Advance(0.2);
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"GET /api/pad/state?win=2"});
  EXPECT_EQ(Take(*qz, 1), std::vector<std::string>{"GET /api/state"});
}

TEST_F(VxPollTest, AFailedVexloPollResetsAFailedQzoraPollKeeps) {
  Use(PageJson({WidgetJson("vx", "vexlo", VxAt()), WidgetJson("qz", "qzora", QzAt())}));
  h.panels->EnsureVxPollAll();
  h.Settle();
  h.Settle();
  ASSERT_EQ(Rt("vx").media, "开场.mp4");
  ASSERT_EQ(Rt("qz").media, "开场.mp4");
  // The servers start failing only after one good round, so that both panels have values to lose
  // or to keep.
  ASSERT_TRUE(vx->Route("/api/pad/state", Json{{"status", 500}}));
  ASSERT_TRUE(qz->Route("/api/state", Json{{"status", 500}}));
  h.Advance(1.1);
  h.Settle();
  // A failed request clears the Vexlo panel's file, playing mark and length, while the Qzora panel
  // goes on showing its last file and its 80 s.
  EXPECT_EQ(Rt("vx").media, "");
  EXPECT_FALSE(Rt("vx").playing);
  EXPECT_DOUBLE_EQ(Rt("vx").dur, 0);
  EXPECT_EQ(Rt("qz").media, "开场.mp4");
  EXPECT_DOUBLE_EQ(Rt("qz").dur, 80);
  // A Qzora reply that is not JSON resets.
  ASSERT_TRUE(qz->Route("/api/state", Json{{"body", "garbage"}}));
  h.Advance(1.1);
  h.Settle();
  // Here the request itself succeeded, so the unreadable reply counts as an answer and the old
  // values aren't kept.
  EXPECT_EQ(Rt("qz").media, "");
}

TEST_F(VxPollTest, WithoutAProjectThePollWaits) {
  h.panels->EnsureVxPollAll();
  // Two full turns pass without a project; the loop must neither send anything nor end.
  h.Advance(2.5);
  EXPECT_EQ(h.panels->InFlight(), 0u);
  Use(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Advance(1.1);
  // EnsureVxPollAll isn't called again, so this request proves that the waiting loop picked up the
  // project by itself.
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{kState});
}

}  // namespace
