// ZvHttp against the fake media server: the request on the wire, body cuts, statuses, failure
// texts, time limits and outcome values per thread.
#include "media/stream/ZvHttp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/FakeMediaServer.h"

namespace {

// Sends requests with ZvHttp::Get and ZvHttp::Post to a fake server and checks both what arrived
// there and what the caller gets back. Each call returns an optional body and leaves the rest of
// its outcome in LastStatus, LastError and LastSetCookie. Those values belong to the calling
// thread and are overwritten by later calls, so the tests read them right after the call. Sorted
// lowers the case of header names and orders them, so that neither matters when lists are
// compared.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  for (auto& s : v)
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  std::sort(v.begin(), v.end());
  return v;
}

// The pattern the fake fills a sized body with.
bool IsPattern(const std::string& body) {
  // 251 does not divide the 16384-byte chunk size (16384 % 251 is 69), so a lost, repeated or
  // swapped chunk shifts the pattern and is noticed. An empty body passes, which is why callers
  // check the size as well.
  for (size_t i = 0; i < body.size(); ++i)
    if (static_cast<unsigned char>(body[i]) != i % 251) return false;
  return true;
}

class ZvHttpTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_srv.Ready()); }
  std::string Url(const std::string& path) { return _srv.Base() + path; }
  FakeMediaServer _srv{"vexlo"};
};

TEST_F(ZvHttpTest, SendsOnlyItsOwnHeaders) {
  struct Case {
    const char* name;
    bool post;
    // Without a value, Post sends "{}" as the body, as the third case shows.
    std::optional<std::string> json;
    std::string cookie;
    std::vector<std::string> headers;
    std::string body;
  };
  // Just over 2 MiB. An added Expect header would break the exact header list checked below.
  const std::string big = "{\"pad\":\"" + std::string(2u << 20, 'x') + "\"}";  // would ask for 100-continue
  const Case cases[] = {
      {"get", false, std::nullopt, "", {"Host", "User-Agent", "Connection"}, ""},
      {"post",
       true,
       std::string("{\"a\":1}"),
       "",
       {"Host", "User-Agent", "Connection", "Content-Type", "Content-Length"},
       "{\"a\":1}"},
      {"post none with cookie",
       true,
       std::nullopt,
       "sid=1",
       {"Host", "User-Agent", "Connection", "Content-Type", "Content-Length", "Cookie"},
       "{}"},
      {"post large", true, big, "", {"Host", "User-Agent", "Connection", "Content-Type", "Content-Length"}, big},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.post)
      ZvHttp::Post(Url("/api/playctl"), c.json, 5000, c.cookie);
    else
      ZvHttp::Get(Url("/api/pad/state?win=1"), 5000);
    auto req = _srv.NextRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ((*req)["line"], c.post ? "POST /api/playctl HTTP/1.1" : "GET /api/pad/state?win=1 HTTP/1.1");
    // The full list of names is compared, so one header too many fails just as a missing one does.
    EXPECT_EQ(Sorted(FakeMediaServer::HeaderNames(*req)), Sorted(c.headers));
    EXPECT_EQ(FakeMediaServer::HeaderValues(*req, "User-Agent"), std::vector<std::string>{"ZelvanePad"});
    EXPECT_EQ(FakeMediaServer::HeaderValues(*req, "Connection"), std::vector<std::string>{"close"});
    // Compared to a bool so that a mismatch does not print a body of 2 MiB.
    EXPECT_EQ((*req)["body"].get<std::string>() == c.body, true);
    if (c.post) {
      EXPECT_EQ(FakeMediaServer::HeaderValues(*req, "Content-Type"), std::vector<std::string>{"application/json"});
      // The length counts the bytes of the body actually sent, so it is 2 for the "{}" that stands
      // for no json.
      EXPECT_EQ(FakeMediaServer::HeaderValues(*req, "Content-Length"),
                std::vector<std::string>{std::to_string(c.body.size())});
    }
    if (!c.cookie.empty()) {
      EXPECT_EQ(FakeMediaServer::HeaderValues(*req, "Cookie"), std::vector<std::string>{c.cookie});
    }
  }
}

TEST_F(ZvHttpTest, EveryRequestHasItsOwnConnection) {
  // Three calls in a row on one thread, where a kept-alive connection would be reused if the
  // client allowed it.
  ASSERT_TRUE(ZvHttp::Get(Url("/api/pad/state"), 5000));
  ASSERT_TRUE(ZvHttp::Post(Url("/api/play"), std::string("{}"), 5000, ""));
  ASSERT_TRUE(ZvHttp::Get(Url("/api/pad/state"), 5000));
  std::vector<int> conns;
  for (int i = 0; i < 3; ++i) {
    auto req = _srv.NextRequest();
    ASSERT_TRUE(req);
    conns.push_back((*req)["conn"].get<int>());
  }
  EXPECT_EQ(_srv.Records("CONN ").size(), 3u);
  // std::unique only finds neighbours, so the numbers are sorted first. It returns end() exactly
  // when no number occurs twice.
  std::sort(conns.begin(), conns.end());
  EXPECT_EQ(std::unique(conns.begin(), conns.end()), conns.end());
  // No connection outlived its exchange.
  auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The server may record a close slightly after the client's call has returned, so this waits up
  // to 10 seconds for all three.
  while (_srv.Records("CLOSE ").size() < 3 && std::chrono::steady_clock::now() < hang)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(_srv.Records("CLOSE ").size(), 3u);
}

TEST_F(ZvHttpTest, NeverGoesThroughAProxy) {
  // A second server in the role of the proxy, so that a connection made to it can be seen.
  FakeMediaServer proxy("qzora");
  ASSERT_TRUE(proxy.Ready());
  const char* vars[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
  // setenv changes the whole process, so the variables are set only around the two calls.
  for (const char* v : vars) setenv(v, proxy.Base().c_str(), 1);
  auto got = ZvHttp::Get(Url("/api/pad/state"), 5000);
  auto posted = ZvHttp::Post(Url("/api/play"), std::string("{}"), 5000, "");
  // Removed before any check runs, so no failure can leave them set for later tests.
  for (const char* v : vars) unsetenv(v);
  EXPECT_TRUE(got) << ZvHttp::LastError;
  EXPECT_TRUE(posted) << ZvHttp::LastError;
  EXPECT_TRUE(_srv.NextRequest());
  EXPECT_TRUE(_srv.NextRequest());
  // Not even a connection was opened, which is stricter than finding no request.
  EXPECT_TRUE(proxy.Records("CONN ").empty());
}

TEST_F(ZvHttpTest, LongBodiesStopAfterTheChunkThatPassesTheLimit) {
  struct Case {
    size_t size;
    size_t kept;
  };
  // The limit is 16777216 bytes, exactly 1024 chunks. Reaching it does not stop the reading, only
  // passing it does, so the 1025th chunk is still taken whole: 1025 * 16384 = 16793600. A body of
  // 16793601 thus loses its last byte, and one of 16777217 is kept in full.
  const Case cases[] = {
      {20u << 20, 16793600},  // 1025 chunks of 16384 bytes
      {16793601, 16793600},
      {16777217, 16777217},  // the 1025th chunk holds one byte
      {16777216, 16777216},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(_srv.Route("/big", Json{{"size", c.size}}));
    auto got = ZvHttp::Get(Url("/big"), 20000);
    ASSERT_TRUE(got) << ZvHttp::LastError;
    EXPECT_EQ(got->size(), c.kept);
    EXPECT_TRUE(IsPattern(*got));
    // Post has to cut at the same place as Get.
    auto posted = ZvHttp::Post(Url("/big"), std::nullopt, 20000, "");
    ASSERT_TRUE(posted) << ZvHttp::LastError;
    EXPECT_EQ(posted->size(), c.kept);
    // A shortened body counts as success, so no error text tells the caller about the cut.
    EXPECT_EQ(ZvHttp::LastError, "");
  }
}

TEST_F(ZvHttpTest, GetRepliesAndTheirOutcomes) {
  struct Case {
    const char* name;
    Json reply;
    std::optional<std::string> body;
    std::string errorPrefix;
  };
  // For Get an empty body is a failure with its own text, and a 4xx reply gives no body, only the
  // status in the error. A 302 is not followed: its own body comes back as a success.
  const Case cases[] = {
      {"body", Json{{"body", "状态"}}, std::string("状态"), ""},
      {"empty", Json{{"body", ""}}, std::nullopt, "空响应"},
      {"not found", Json{{"status", 404}, {"body", "missing"}}, std::nullopt, "StatusError: 404"},
      {"unauthorized", Json{{"status", 401}, {"body", ""}}, std::nullopt, "StatusError: 401"},
      {"redirect kept", Json{{"status", 302}, {"body", "moved"}, {"headers", Json::array({{"Location", "/else"}})}},
       std::string("moved"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A Post leaves status and cookie; a Get after it keeps them.
    ASSERT_TRUE(_srv.Route("POST /login", Json{{"status", 201}, {"body", "ok"}, {"set_cookie", "k=v; Path=/"}}));
    ASSERT_TRUE(ZvHttp::Post(Url("/login"), std::nullopt, 5000, ""));
    ASSERT_TRUE(_srv.Route("GET /x", c.reply));
    auto got = ZvHttp::Get(Url("/x"), 5000);
    EXPECT_EQ(got, c.body);
    EXPECT_EQ(ZvHttp::LastError.rfind(c.errorPrefix, 0), 0u) << ZvHttp::LastError;
    // An empty prefix matches any text in the check above, so success needs this exact comparison.
    if (c.errorPrefix.empty()) {
      EXPECT_EQ(ZvHttp::LastError, "");
    }
    EXPECT_EQ(ZvHttp::LastStatus, 201);
    EXPECT_EQ(ZvHttp::LastSetCookie, "k=v");
  }
  // Goes through all requests of the test, because a followed redirect would show up as an extra
  // one.
  for (const auto& req : _srv.Records("REQ ")) EXPECT_NE(req["path"], "/else");  // not followed
}

TEST_F(ZvHttpTest, PostRepliesAndTheirOutcomes) {
  struct Case {
    const char* name;
    Json reply;
    std::optional<std::string> body;
    int status;
    std::string error;
    std::string cookie;
  };
  // Only the first Set-Cookie counts, cut at its first ';', and a refused reply leaves the cookie
  // empty even if it sent one. An empty 204 is a success with an empty string, where Get would
  // report a failure. The error is the reply's text, or "HTTP 401" if there is none, and the
  // invalid byte ff in 6f6bff turns into U+FFFD after "ok".
  const Case cases[] = {
      {"cookie with attributes",
       Json{{"body", "{\"ok\":true}"}, {"set_cookie", Json::array({"sid=abc; Path=/; HttpOnly", "other=1"})}},
       std::string("{\"ok\":true}"), 200, "", "sid=abc"},
      {"cookie alone", Json{{"body", "x"}, {"set_cookie", "k=v"}}, std::string("x"), 200, "", "k=v"},
      {"empty success", Json{{"status", 204}, {"body", ""}}, std::string(""), 204, "", ""},
      {"401 empty", Json{{"status", 401}, {"body", ""}, {"set_cookie", "no=1"}}, std::nullopt, 401, "HTTP 401", ""},
      {"500 with text", Json{{"status", 500}, {"body", "服务器错误"}}, std::nullopt, 500, "服务器错误", ""},
      {"400 bad bytes", Json{{"status", 400}, {"body_hex", "6f6bff"}}, std::nullopt, 400, "ok\xEF\xBF\xBD", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(_srv.Route("POST /p", c.reply));
    auto got = ZvHttp::Post(Url("/p"), std::string("{}"), 5000, "");
    // Comparing optionals keeps an empty body apart from no body at all.
    EXPECT_EQ(got, c.body);
    EXPECT_EQ(ZvHttp::LastStatus, c.status);
    EXPECT_EQ(ZvHttp::LastError, c.error);
    EXPECT_EQ(ZvHttp::LastSetCookie, c.cookie);
  }
}

TEST_F(ZvHttpTest, AddressRulesAndFailureForms) {
  // The cases that use this address need the connection to be refused there.
  const std::string refused = "127.0.0.2:1";
  struct Case {
    const char* name;
    bool post;
    std::string url;
    bool ok;
    std::string error;  // exact text, or with a trailing '*' a prefix
  };
  // Get turns down anything but http before connecting, whatever the case of the letters, while
  // Post also tries https. Get puts the kind of failure before the message, as in "ConnectError:
  // "; Post gives a connection failure as the message alone but keeps the "UrlError: " form for a
  // bad scheme.
  const Case cases[] = {
      {"get empty", false, "", false, "url 空"},
      {"post empty", true, "", false, "url 空"},
      {"get https", false, "https://" + refused + "/", false, "非 http"},
      {"get ftp", false, "ftp://" + refused + "/", false, "非 http"},
      {"get capitals", false, "HTTP://" + _srv.Host() + ":" + std::to_string(_srv.Port()) + "/api/pad/state", true, ""},
      {"get refused", false, "http://" + refused + "/", false, "ConnectError: *"},
      {"post refused: message alone", true, "http://" + refused + "/", false, "Failed to connect*"},
      {"post https is tried", true, "https://" + refused + "/", false, "Failed to connect*"},
      {"post bad scheme", true, "ftp://" + refused + "/", false, "UrlError: *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = c.post ? ZvHttp::Post(c.url, std::string("{}"), 3000, "") : ZvHttp::Get(c.url, 3000);
    EXPECT_EQ(got.has_value(), c.ok);
    // The texts after a star's place depend on the address and the system, so only the start is
    // compared there.
    if (!c.error.empty() && c.error.back() == '*')
      EXPECT_EQ(ZvHttp::LastError.rfind(c.error.substr(0, c.error.size() - 1), 0), 0u) << ZvHttp::LastError;
    else
      EXPECT_EQ(ZvHttp::LastError, c.error);
  }
}

TEST_F(ZvHttpTest, EveryWaitIsBounded) {
  // Limit 400 ms: the reply must begin within it, no read gap may exceed it, and the whole
  // call ends within twice it.
  struct Case {
    const char* name;
    Json reply;
    std::string getError;   // prefix
    std::string postError;  // prefix
  };
  // Each case runs into a different bound. Silence breaks the limit for the first byte, and the
  // stall after 10 bytes breaks the limit for a gap. Trickling every 40 ms breaks neither, so only
  // the overall bound of 800 ms ends it. The last two fail because the server closes early, not
  // because of time.
  const Case cases[] = {
      {"never answers", Json{{"silence", true}}, "TimeoutError: Operation timed out: no reply within 400 ms",
       "Operation timed out: no reply within 400 ms"},
      {"stalls mid-body", Json{{"size", 1000}, {"stall_after", 10}},
       "TimeoutError: Operation timed out: nothing received for 400 ms",
       "Operation timed out: nothing received for 400 ms"},
      {"trickles", Json{{"size", 1000}, {"trickle_ms", 40}}, "TimeoutError: Operation timed out after ",
       "Operation timed out after "},
      {"closes mid-body", Json{{"size", 1000}, {"close_after", 10}}, "ReceiveError: ", "transfer closed"},
      {"closes without reply", Json{{"close", true}}, "ReceiveError: ", "Empty reply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(_srv.Route("/slow", c.reply));
    EXPECT_FALSE(ZvHttp::Get(Url("/slow"), 400));
    EXPECT_EQ(ZvHttp::LastError.rfind(c.getError, 0), 0u) << ZvHttp::LastError;
    // Post meets the same route with the same limit, and its text lacks the kind that Get puts in
    // front.
    EXPECT_FALSE(ZvHttp::Post(Url("/slow"), std::nullopt, 400, ""));
    EXPECT_EQ(ZvHttp::LastError.rfind(c.postError, 0), 0u) << ZvHttp::LastError;
    // 0 even for the cases that stop mid-body: a status counts only when the exchange was
    // completed.
    EXPECT_EQ(ZvHttp::LastStatus, 0);
  }
}

TEST_F(ZvHttpTest, EachThreadSeesItsOwnOutcome) {
  // The two routes differ in every outcome value: 200, "a=1" and no error against 401, no cookie
  // and "HTTP 401". A value that crossed between the threads would be noticed whichever it was.
  ASSERT_TRUE(_srv.Route("POST /a", Json{{"body", "a"}, {"set_cookie", "a=1; Path=/"}}));
  ASSERT_TRUE(_srv.Route("POST /b", Json{{"status", 401}, {"body", ""}}));
  constexpr int kRounds = 20;
  // Each counter is written by one thread and read only after the joins, so plain ints are enough.
  int aFaults = 0, bFaults = 0;
  std::thread a([&] {
    // The rounds make the calls of the two threads overlap many times, as a single pair might
    // happen to run one after the other.
    for (int i = 0; i < kRounds; ++i) {
      auto got = ZvHttp::Post(Url("/a"), std::nullopt, 5000, "");
      if (!got || ZvHttp::LastStatus != 200 || ZvHttp::LastSetCookie != "a=1" || !ZvHttp::LastError.empty()) ++aFaults;
    }
  });
  std::thread b([&] {
    for (int i = 0; i < kRounds; ++i) {
      auto got = ZvHttp::Post(Url("/b"), std::nullopt, 5000, "");
      // The body must be missing here, since a 401 is a failure for Post.
      if (got || ZvHttp::LastStatus != 401 || !ZvHttp::LastSetCookie.empty() || ZvHttp::LastError != "HTTP 401")
        ++bFaults;
    }
  });
  // Both joins must come before the counters are read, and before the locals captured by reference
  // go out of scope.
  a.join();
  b.join();
  EXPECT_EQ(aFaults, 0);
  EXPECT_EQ(bFaults, 0);
  // This thread made no call: its values are the initial ones.
  EXPECT_EQ(ZvHttp::LastStatus, 0);
  EXPECT_EQ(ZvHttp::LastSetCookie, "");
  EXPECT_EQ(ZvHttp::LastError, "");
}

}  // namespace
