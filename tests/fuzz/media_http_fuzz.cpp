// Media-server replies: a media server on loopback answers each GET or JSON POST of the media
// panels with the input's bytes as its whole reply and closes; the media HTTP client reads it and
// a library listing is taken out of what it gave.
//
// Input: flags byte (bit 0: POST with a cookie, else GET), then the bytes the server sends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "media/stream/ZvHttp.h"
#include "media/stream/ZvVxRequests.h"
#include "model/ZvJson.h"

namespace {
constexpr uint16_t kPort = 8081;
fuzzkit::ScriptedPeer* gServer = nullptr;

void Fail(const char* what) {
  std::fprintf(stderr, "media_http: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  fuzzkit::EnterPrivateNetwork();
  gServer = new fuzzkit::ScriptedPeer(kPort, fuzzkit::ScriptedPeer::Start::ReadHttpRequest);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  gServer->SetScript(fuzzkit::AsView(data + 1, size - 1));
  const std::string url = "http://127.0.0.1:" + std::to_string(kPort) + ZvVxRequests::kQzStatePath;
  std::optional<std::string> body;
  if (data[0] & 1) {
    body = ZvHttp::Post(url, std::string_view(R"({"win":1})"), 2000, "sid=1");
    if (ZvHttp::LastSetCookie.find(';') != std::string::npos) Fail("a cookie with more than its pair");
    if (ZvHttp::LastSetCookie.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      Fail("a cookie with a CR, LF or NUL in it");
  } else {
    body = ZvHttp::Get(url, 2000);
    if (body && body->empty()) Fail("GET gave an empty body");
  }
  if (!body) {
    if (ZvHttp::LastError.empty()) Fail("a failure without a reason");
    return 0;
  }
  if (body->size() > ZvHttp::kBodyStopBytes + ZvHttp::kChunkBytes) Fail("a body past the stop size");
  if (auto reply = ZvJson::Parse(*body, nullptr)) {
    for (const Json& f : ZvVxRequests::QzFilesOf(*reply))
      if (!f.is_object() || !f["name"].is_string() || f["name"].get<std::string>().empty())
        Fail("a listed file without a name");
  }
  return 0;
}
