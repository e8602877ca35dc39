// HttpFetch against the Python HTTP fake: statuses, headers, redirects left alone, body cap.
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <thread>

#include "devices/FakeDevice.h"
#include "platform/net/Tcp.h"
#include "support/FixtureFile.h"

namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { _fake = new FakeDevice({"http"}); }
  static void TearDownTestSuite() { delete _fake; }
  std::string Url(const std::string& pathAndQuery) {
    return "http://127.0.0.1:" + std::to_string(_fake->Port()) + pathAndQuery;
  }
  static FakeDevice* _fake;
};
FakeDevice* HttpClientTest::_fake = nullptr;

TEST_F(HttpClientTest, StatusBodyAndHeadersComeBack) {
  ASSERT_GT(_fake->Port(), 0);
  struct Case {
    std::string query;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {"/a?body=hello", 200, "hello"},
      {"/b?status=404&body=missing", 404, "missing"},                  // error statuses keep their body
      {"/c?status=302&body=moved&location=/elsewhere", 302, "moved"},  // not followed
      {"/d?status=500&body=", 500, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    platform::HttpRequest req;
    req.url = Url(c.query);
    req.timeoutMs = 5000;
    auto res = platform::HttpFetch(req);
    ASSERT_TRUE(res.transferOk) << res.error;
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.body, c.body);
    EXPECT_FALSE(res.truncated);
    EXPECT_EQ(res.HeaderAll("set-cookie"), (std::vector<std::string>{"a=1", "b=2"}));
    if (c.status == 302) {
      EXPECT_EQ(res.Header("LOCATION"), "/elsewhere");
    }
  }
  // Only the redirecting request reached the fake: the Location was not fetched.
  EXPECT_TRUE(_fake->Lines("RECV GET /elsewhere").empty());
}

TEST_F(HttpClientTest, LongBodyIsCutAtTheCapAndStillSucceeds) {
  ASSERT_GT(_fake->Port(), 0);
  platform::HttpRequest req;
  req.url = Url("/big?size=3000000");
  req.maxBodyBytes = 1000000;
  req.timeoutMs = 10000;
  auto res = platform::HttpFetch(req);
  ASSERT_TRUE(res.transferOk) << res.error;
  EXPECT_TRUE(res.truncated);
  EXPECT_EQ(res.body.size(), 1000000u);
  EXPECT_EQ(res.body.find_first_not_of('7'), std::string::npos);
}

TEST_F(HttpClientTest, FailuresAreValues) {
  ASSERT_GT(_fake->Port(), 0);
  struct Case {
    std::string url;
    int timeoutMs;
  };
  const Case cases[] = {
      {Url("/slow?delay_ms=1500"), 300},  // time-out
      {"http://127.0.0.1:1/", 2000},      // refused
      {"ftp://127.0.0.1/x", 2000},        // protocol not allowed
      {"file:///etc/hostname", 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    platform::HttpRequest req;
    req.url = c.url;
    req.timeoutMs = c.timeoutMs;
    auto res = platform::HttpFetch(req);
    EXPECT_FALSE(res.transferOk);
    EXPECT_FALSE(res.error.empty());
    EXPECT_TRUE(res.body.empty());
  }
}

TEST_F(HttpClientTest, SendsOnlyTheHeadersAskedFor) {
  ASSERT_GT(_fake->Port(), 0);
  platform::HttpRequest req;
  req.url = Url("/plain");
  ASSERT_TRUE(platform::HttpFetch(req).transferOk);
  std::string line;
  ASSERT_TRUE(_fake->WaitLine("RECV GET /plain", 2000, &line));
  EXPECT_EQ(line, "RECV GET /plain -");
  req.url = Url("/with");
  req.headers = {{"Cookie", "k=v"}};
  ASSERT_TRUE(platform::HttpFetch(req).transferOk);
  ASSERT_TRUE(_fake->WaitLine("RECV GET /with", 2000, &line));
  EXPECT_EQ(line, "RECV GET /with cookie");
}

TEST_F(HttpClientTest, PostSendsItsBodyAndReadsErrorReplies) {
  ASSERT_GT(_fake->Port(), 0);
  platform::HttpRequest req;
  req.method = "POST";
  req.url = Url("/login?status=401&body=need");
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  req.body = "user=a&pass=b";
  auto res = platform::HttpFetch(req);
  ASSERT_TRUE(res.transferOk) << res.error;
  EXPECT_EQ(res.status, 401);
  EXPECT_EQ(res.body, "need");
  std::string line;
  ASSERT_TRUE(_fake->WaitLine("RECV POST /login", 2000, &line));
  EXPECT_EQ(line, "RECV POST /login?status=401&body=need user=a&pass=b");
}

// A server on 127.0.0.1 that answers one request with bytes as they are and closes.
class RawReply {
 public:
  explicit RawReply(std::string bytes) : _bytes(std::move(bytes)) {
    std::string err;
    _listener = platform::TcpListenOn("127.0.0.1", 0, 4, &err);
    EXPECT_TRUE(_listener.Valid()) << err;
    _thread = std::thread([this] { Serve(); });
  }
  ~RawReply() { _thread.join(); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_listener.LocalPort()) + "/"; }

 private:
  void Serve() {
    platform::Socket c = platform::TcpAccept(_listener, nullptr);
    if (!c.Valid()) return;
    std::string request, err;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      size_t got = 0;
      if (platform::RecvSome(c, buf, sizeof buf, 5000, &got, &err) != platform::IoStatus::Ok || got == 0) return;
      request.append(buf, got);
    }
    platform::SendAll(c, _bytes, 5000, &err);
  }

  std::string _bytes;
  platform::Socket _listener;
  std::thread _thread;
};

// CR, LF and NUL inside a header value or the reason phrase become spaces before the ends are
// trimmed: nothing taken from a reply (a cookie sent back) carries a line break, and the rest of
// the value stays as the server sent it.
TEST(HttpClient, ControlBytesInsideHeaderValuesBecomeSpaces) {
  // A media server's reply as the fuzzer sent it (after the target's flags byte): a bare CR at the
  // start of a cookie, and a header section the server's close cuts short.
  const std::string found = ReadFixture("platform/http/fixtures/bare_cr_in_set_cookie.bin").substr(1);
  ASSERT_EQ(found.substr(0, 32), "HTTP/1.1 200 OK\r\nSet-Cookie: \r\\d");
  struct Case {
    const char* name;
    std::string reply;
    std::string cookie, other, reason, body;
  };
  const std::string end = "Content-Length: 2\r\n\r\nok";
  const Case cases[] = {
      {"found", found, "\\d=abc; Path=/; HttpOnly", "", "OK", ""},
      {"inside and at both ends", "HTTP/1.1 200 O\rK\r\nSet-Cookie: \r a=1\r;\rb \r\r\nX-Other: p\rq\r\n" + end,
       "a=1 ; b", "p q", "O K", "ok"},
      {"ordinary", "HTTP/1.1 200 OK\r\nSet-Cookie:  sid=7; Path=/ \r\nX-Other:\tv\r\n" + end, "sid=7; Path=/", "v",
       "OK", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawReply server(c.reply);
    platform::HttpRequest req;
    req.url = server.Url();
    req.timeoutMs = 5000;
    auto res = platform::HttpFetch(req);
    ASSERT_TRUE(res.transferOk) << res.error;
    EXPECT_EQ(res.body, c.body);
    EXPECT_EQ(res.reason, c.reason);
    EXPECT_EQ(res.Header("Set-Cookie"), c.cookie);
    EXPECT_EQ(res.Header("X-Other"), c.other);
    for (const auto& h : res.headers) EXPECT_EQ(h.value.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
  }
}

}  // namespace
