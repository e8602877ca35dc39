// The media-panel request bridge: reply texts, the cookie store, and the UI side polled per frame
// under a manual clock.
#include "media/stream/ZvVxBridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/stream/ZvVxRequests.h"
#include "platform/sys/Clock.h"
#include "platform/sys/WorkerPool.h"
#include "support/FakeMediaServer.h"
#include "support/LogCapture.h"

namespace {

// Runs the bridge against a fake HTTP server and checks the reply texts, the requests sent and the
// cookies kept. VxHttpSync returns its reply text directly, while VxHttp returns a call object
// whose handler runs from Poll. The usual path is to set a reply with Route, send through the
// bridge, then take the recorded request with NextRequest. The fixture holds the server, clock and
// worker pool, and each test builds its own bridge on them.
class VxBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_srv.Ready()); }
  std::string Url(const std::string& path) { return _srv.Base() + path; }

  // Polls once a "frame" (the manual frame time stays put) until the call is done; the real-time
  // deadline only catches a hang.
  static bool PollUntilDone(ZvVxCall& call) {
    auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!call.Poll()) {
      if (std::chrono::steady_clock::now() > hang) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  FakeMediaServer _srv{"vexlo"};
  // Frame time moves only through SetFrameTime, so PollUntilDone can loop for real seconds without
  // bringing the UI's own timeout nearer.
  platform::ManualClock _clock;
  platform::WorkerPool _pool{2, 8};
};

TEST_F(VxBridgeTest, ReplyTexts) {
  // The 400 is the client's reply limit in milliseconds, and it returns in the texts of the two
  // silence cases.
  ZvVxBridge bridge(_pool, _clock, 400);
  struct Case {
    const char* name;
    bool post;
    Json reply;
    std::string want;  // exact, or with a trailing '*' a prefix
  };
  const Case cases[] = {
      {"get body", false, Json{{"body", "{\"ok\":true}"}}, "{\"ok\":true}"},
      {"get bad bytes", false, Json{{"body_hex", "61ff62"}},
       "a\xEF\xBF\xBD"
       "b"},
      {"get empty", false, Json{{"body", ""}}, "__ERR__空响应"},
      {"get 401", false, Json{{"status", 401}, {"body", "x"}}, "__ERR__StatusError: 401*"},
      {"post body", true, Json{{"body", "{\"ok\":false}"}}, "{\"ok\":false}"},
      {"post empty body", true, Json{{"body", ""}}, "__ERR__"},
      {"post 401", true, Json{{"status", 401}, {"body", "login"}}, "__NEEDLOGIN"},
      {"post 500", true, Json{{"status", 500}, {"body", "坏了"}}, "__ERR__坏了"},
      // A server that never answers ends at the client's reply limit, well before the UI gives up.
      {"get silence", false, Json{{"silence", true}},
       "__ERR__TimeoutError: Operation timed out: no reply within 400 ms"},
      {"post silence", true, Json{{"silence", true}}, "__ERR__Operation timed out: no reply within 400 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(_srv.Route("/r", c.reply));
    // The bridge picks the method from the json text: empty sends a GET, anything else a POST.
    // "{}" is therefore the smallest body that makes a case a POST.
    std::string got = bridge.VxHttpSync(Url("/r"), c.post ? "{}" : "", "p1");
    // A wanted text ending in '*' loses the star, and rfind with position 0 then matches only at
    // the start of the reply. "__ERR__StatusError: 401*" accepts whatever follows the 401.
    if (!c.want.empty() && c.want.back() == '*')
      EXPECT_EQ(got.rfind(c.want.substr(0, c.want.size() - 1), 0), 0u) << got;
    else
      EXPECT_EQ(got, c.want);
  }
  // No reply above set a cookie, so nothing may be stored for p1.
  EXPECT_EQ(bridge.CookieFor("p1", Url("/r")), "");
}

TEST_F(VxBridgeTest, EveryRequestReachesTheServerAsWritten) {
  ZvVxBridge bridge(_pool, _clock);
  ZvVxRt rt;
  rt.win = 2;
  rt.kind = 2;
  // The space and the non-ASCII letters show the query escaping: the space becomes '+', and each
  // UTF-8 byte becomes '%' with two lowercase hex digits.
  rt.group = "展厅 A";
  using R = ZvVxRequests;
  struct Case {
    std::string url, json, line;
  };
  // Two escaping styles meet here. Query values turn a space into '+' and use lowercase hex, while
  // the thumbnail path uses %20 and uppercase hex.
  const Case cases[] = {
      {Url(R::VxMediaPath(rt)), "", "GET /api/media?win=2&kind=group&group=%e5%b1%95%e5%8e%85+A"},
      {Url(R::kVxLoginPath), R::VxLoginBody("admin", "p\"w"), "POST /api/login"},
      {Url(R::VxStatePath(2)), "", "GET /api/pad/state?win=2"},
      {Url(R::kVxPlayPath), R::VxPlayBody(2, "a\\b.mp4"), "POST /api/play"},
      {Url(R::kVxPlayGroupPath), R::VxPlayGroupBody(2, "展厅A"), "POST /api/playgroup"},
      {Url(R::kVxPlayCtlPath), R::VxCtlBody(2, "voldown"), "POST /api/playctl"},
      {Url(R::kVxPlayCtlPath), R::VxCtlBody(2, R::VxSeekAct(100)), "POST /api/playctl"},
      {Url(R::kQzLibrariesPath), "", "GET /api/libraries"},
      {Url(R::QzItemsPath("g 1")), "", "GET /api/items?id=g+1"},
      {Url(R::kQzStatePath), "", "GET /api/state"},
      {Url(R::QzPlayPath("main", "海报.png")), "", "GET /api/item/play?id=main&name=%e6%b5%b7%e6%8a%a5.png"},
      {Url(R::QzCmdPath("vol+")), "", "GET /api/cmd?cmd=vol%2b"},
      {Url(R::QzCmdPath(R::QzSeekCmd(20))), "", "GET /api/cmd?cmd=seek+20.0"},
      {R::ThumbUrl(_srv.Base(), "/thumb/a b中.jpg"), "", "GET /thumb/a%20b%E4%B8%AD.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The reply text is ignored, as only the recorded request matters here.
    bridge.VxHttpSync(c.url, c.json, "p1");
    // One request is taken for each one sent. Skipping it would make the next case compare against
    // this case's request.
    auto req = _srv.NextRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ((*req)["line"], c.line + " HTTP/1.1");
    EXPECT_EQ((*req)["body"], c.json);
  }
}

TEST_F(VxBridgeTest, CookiesGoBackOnlyToTheirOwnerAndServer) {
  FakeMediaServer other("vexlo");
  ASSERT_TRUE(other.Ready());
  ZvVxBridge bridge(_pool, _clock);
  // Only the part before the ';' is kept, so the store holds "vxsid=s1" without the Path
  // attribute.
  ASSERT_TRUE(_srv.Route("POST /api/login", Json{{"body", "{\"ok\":true}"}, {"set_cookie", "vxsid=s1; Path=/"}}));
  ASSERT_TRUE(other.Route("POST /api/login", Json{{"body", "{\"ok\":true}"}}));
  // The 401 offers a cookie of its own, which must not replace the one stored for p1.
  ASSERT_TRUE(_srv.Route("POST /denied", Json{{"status", 401}, {"set_cookie", "no=1"}}));

  EXPECT_EQ(bridge.VxHttpSync(Url("/api/login"), "{}", ""), "{\"ok\":true}");  // no owner: not stored
  EXPECT_EQ(bridge.CookieFor("", Url("/")), "");
  EXPECT_EQ(bridge.VxHttpSync(Url("/api/login"), "{}", "p1"), "{\"ok\":true}");
  EXPECT_EQ(bridge.CookieFor("p1", Url("/api/media?win=1")), "vxsid=s1");
  // Takes the two login requests made above, so that the first NextRequest in the loop returns the
  // first case's request.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(_srv.NextRequest());

  struct Case {
    const char* name;
    FakeMediaServer* server;
    std::string path, json, owner;
    std::vector<std::string> cookie;
  };
  // The order matters: the refused login comes just before the last case, which shows that p1's
  // cookie survived it. The p2 case is that owner's first request, so nothing can be stored for it
  // yet.
  const Case cases[] = {
      {"same owner and server", &_srv, "/api/login", "{}", "p1", {"vxsid=s1"}},
      {"a GET carries none", &_srv, "/api/media?win=1", "", "p1", {}},
      {"another owner", &_srv, "/api/login", "{}", "p2", {}},
      {"no owner", &_srv, "/api/login", "{}", "", {}},
      {"another server", &other, "/api/login", "{}", "p1", {}},
      {"refused login", &_srv, "/denied", "{}", "p1", {"vxsid=s1"}},
      {"still the first", &_srv, "/api/login", "{}", "p1", {"vxsid=s1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bridge.VxHttpSync(c.server->Base() + c.path, c.json, c.owner);
    auto req = c.server->NextRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(FakeMediaServer::HeaderValues(*req, "Cookie"), c.cookie);
  }
  // p1 has a cookie for _srv only. The lookup goes by server as well as owner, and the other
  // server never set one.
  EXPECT_EQ(bridge.CookieFor("p1", other.Base()), "");
}

TEST_F(VxBridgeTest, TheUiSideGetsTheReplyOnItsOwnThread) {
  ZvVxBridge bridge(_pool, _clock);
  ASSERT_TRUE(_srv.Route("POST /api/play", Json{{"body", "{\"ok\":true}"}}));
  int calls = 0;
  std::string reply;
  std::thread::id where;
  // The handler captures locals by reference, which holds because the call is polled to its end
  // inside this test.
  auto call = bridge.VxHttp(
      Url("/api/play"), "{\"win\":1}",
      [&](const std::string& r) {
        ++calls;
        reply = r;
        where = std::this_thread::get_id();
      },
      "");
  ASSERT_TRUE(PollUntilDone(*call));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reply, "{\"ok\":true}");
  // A worker does the exchange, but the handler runs inside Poll, so it sees the id of the polling
  // thread. UI code can therefore touch its own state from the handler without locking.
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_TRUE(call->Poll());  // done runs once
  EXPECT_EQ(calls, 1);
  auto req = _srv.NextRequest();
  ASSERT_TRUE(req);
  EXPECT_EQ((*req)["method"], "POST");
  EXPECT_EQ((*req)["body"], "{\"win\":1}");

  // An empty json asks with a GET.
  auto get = bridge.VxHttp(
      Url("/api/pad/state?win=1"), "", [](const std::string&) {}, "");
  ASSERT_TRUE(PollUntilDone(*get));
  req = _srv.NextRequest();
  ASSERT_TRUE(req);
  EXPECT_EQ((*req)["method"], "GET");
}

TEST_F(VxBridgeTest, AfterNineSecondsOfFrameTimeTheUiGivesUp) {
  LogCapture log;
  // A trickling server keeps the exchange alive past the UI's wait.
  ZvVxBridge bridge(_pool, _clock, 1000);
  ASSERT_TRUE(_srv.Route("/api/pad/state", Json{{"size", 1000}, {"trickle_ms", 50}}));
  // Set before the call starts, because the wait is counted from this frame time. At 108.99 only
  // 8.99 seconds have passed and the call still waits; at 109 the full 9 have passed and it gives
  // up.
  _clock.SetFrameTime(100);
  std::vector<std::string> replies;
  auto call = bridge.VxHttp(
      Url("/api/pad/state?win=1"), "", [&](const std::string& r) { replies.push_back(r); }, "p1");
  // Taking the request first shows that the exchange has begun before the clock is moved.
  ASSERT_TRUE(_srv.NextRequest());
  _clock.SetFrameTime(108.99);
  EXPECT_FALSE(call->Poll());
  EXPECT_TRUE(replies.empty());
  _clock.SetFrameTime(109);
  EXPECT_TRUE(call->Poll());
  EXPECT_EQ(replies, std::vector<std::string>{"__ERR__超时"});
  bool warned = false;
  // The warning may stand among other log lines, so any line holding both the text and the full
  // address counts.
  for (const auto& line : log.Lines())
    warned |= line.find("Vexlo 面板：请求超时 " + Url("/api/pad/state?win=1")) != std::string::npos;
  EXPECT_TRUE(warned);
  // The late reply is dropped.
  EXPECT_TRUE(_srv.NextRecord("CLOSE ", 10000));
  _pool.Shutdown();  // the worker has written the late reply into its slot
  EXPECT_TRUE(call->Poll());
  // Still one entry: the timeout text was the call's only answer, and the late reply added none.
  EXPECT_EQ(replies.size(), 1u);
}

TEST_F(VxBridgeTest, ACallDroppedBeforeItsReplyNeverRuns) {
  ZvVxBridge bridge(_pool, _clock);
  ASSERT_TRUE(_srv.Route("/slow", Json{{"delay_ms", 200}, {"body", "late"}}));
  // The handler holds a copy of this pointer, so the count can show later whether the handler
  // itself has been destroyed.
  auto ran = std::make_shared<int>(0);
  {
    auto call = bridge.VxHttp(
        Url("/slow"), "", [ran](const std::string&) { ++*ran; }, "");
    // Waits inside the scope, so the request is on its way before the handle is dropped. The 200
    // ms delay leaves time for the drop to come before the reply.
    ASSERT_TRUE(_srv.NextRequest());
  }
  EXPECT_TRUE(_srv.NextRecord("CLOSE ", 10000));
  _pool.Shutdown();  // the worker has written its reply into the orphaned slot
  EXPECT_EQ(*ran, 0);
  // A count of 1 means that the handler and its captured copy are gone, so a dropped call does not
  // keep its captures alive.
  EXPECT_EQ(ran.use_count(), 1);
}

}  // namespace
