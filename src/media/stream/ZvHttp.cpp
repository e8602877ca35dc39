// ZvHttp over platform::HttpFetch: the request settings and the LastError forms.
#include "media/stream/ZvHttp.h"

#include <algorithm>
#include <climits>

#include "platform/http/HttpClient.h"
#include "platform/text/Utf8.h"

thread_local std::string ZvHttp::LastError;
thread_local int ZvHttp::LastStatus = 0;
thread_local std::string ZvHttp::LastSetCookie;

namespace {

const char* KindName(platform::HttpFailure f) {
  switch (f) {
    case platform::HttpFailure::BadUrl:
      return "UrlError";
    case platform::HttpFailure::Resolve:
      return "ResolveError";
    case platform::HttpFailure::Connect:
      return "ConnectError";
    case platform::HttpFailure::Timeout:
      return "TimeoutError";
    case platform::HttpFailure::Send:
      return "SendError";
    case platform::HttpFailure::Receive:
      return "ReceiveError";
    case platform::HttpFailure::Protocol:
      return "ProtocolError";
    default:
      return "HttpError";
  }
}

// The failure happened on an exchange with the server (as opposed to refusing the request).
bool ExchangeFailed(platform::HttpFailure f) {
  return f != platform::HttpFailure::BadUrl && f != platform::HttpFailure::Other;
}

bool StartsWithHttp(std::string_view url) {
  static constexpr std::string_view kScheme = "http://";
  if (url.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

platform::HttpRequest Request(std::string_view url, int timeoutMs) {
  int limit = std::max(1, timeoutMs);
  platform::HttpRequest r;
  r.url = std::string(url);
  r.timeoutMs = int(std::min<long long>(2LL * limit, INT_MAX));
  r.replyTimeoutMs = limit;
  r.readIdleMs = limit;
  r.maxBodyBytes = ZvHttp::kBodyStopBytes;
  r.bodyChunkBytes = ZvHttp::kChunkBytes;
  r.followRedirects = false;
  r.userAgent = ZvHttp::kUserAgent;
  r.clientHeaders = false;
  r.keepAlive = false;
  return r;
}

}  // namespace

std::optional<std::string> ZvHttp::Get(std::string_view url, int timeoutMs) {
  LastError.clear();
  if (url.empty()) {
    LastError = "url 空";
    return std::nullopt;
  }
  if (!StartsWithHttp(url)) {
    LastError = "非 http";
    return std::nullopt;
  }
  platform::HttpResponse res = platform::HttpFetch(Request(url, timeoutMs));
  if (!res.transferOk) {
    LastError = std::string(KindName(res.failure)) + ": " + res.error;
    return std::nullopt;
  }
  if (res.status >= 400) {
    LastError = "StatusError: " + std::to_string(res.status) + (res.reason.empty() ? "" : " " + res.reason);
    return std::nullopt;
  }
  if (res.body.empty()) {
    LastError = "空响应";
    return std::nullopt;
  }
  return std::move(res.body);
}

std::optional<std::string> ZvHttp::Post(std::string_view url, std::optional<std::string_view> json, int timeoutMs,
                                        std::string_view cookie) {
  LastError.clear();
  LastSetCookie.clear();
  LastStatus = 0;
  if (url.empty()) {
    LastError = "url 空";
    return std::nullopt;
  }
  platform::HttpRequest req = Request(url, timeoutMs);
  req.method = "POST";
  req.headers.push_back({"Content-Type", "application/json"});
  // A cookie that could end the header line is never sent.
  if (!cookie.empty() && cookie.find_first_of("\r\n") == std::string_view::npos)
    req.headers.push_back({"Cookie", std::string(cookie)});
  req.body = json ? std::string(*json) : std::string("{}");
  platform::HttpResponse res = platform::HttpFetch(req);
  if (!res.transferOk) {
    LastError = ExchangeFailed(res.failure) ? res.error : std::string(KindName(res.failure)) + ": " + res.error;
    return std::nullopt;
  }
  LastStatus = int(res.status);
  if (res.status >= 400) {
    LastError = platform::DecodeUtf8Lossy(res.body);
    if (LastError.empty()) LastError = "HTTP " + std::to_string(res.status);
    return std::nullopt;
  }
  std::string setCookie = res.Header("Set-Cookie");
  if (!setCookie.empty()) LastSetCookie = setCookie.substr(0, setCookie.find(';'));
  return std::move(res.body);
}
