// libcurl behind HttpFetch: one easy handle per call on a multi handle of its own, so that the
// reply-begin and read-gap limits run on our own millisecond deadlines.
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// A header value or reason phrase without its surrounding white space. CR, LF and NUL inside it
// (a bare CR that did not end the line) become spaces, as HTTP lets a recipient do: what the
// server meant stays readable (a cookie with a stray CR still logs in), and no text taken from a
// reply (a cookie sent back, a location, an error message) carries a line break on.
std::string LineValue(std::string_view raw) {
  std::string value(Trim(raw));
  for (char& c : value)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return std::string(Trim(value));
}

struct Transfer {
  HttpResponse* out;
  size_t cap;
  bool begun = false;  // the first reply line arrived
  Steady::time_point lastData;
};

// Where the body is cut: at maxBodyBytes, or with chunks at the end of the first chunk past it.
size_t BodyCap(const HttpRequest& r) {
  if (r.bodyChunkBytes == 0) return r.maxBodyBytes;
  size_t chunks = r.maxBodyBytes / r.bodyChunkBytes + 1;
  return chunks * r.bodyChunkBytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->lastData = Steady::now();
  size_t room = t->cap - std::min(t->cap, t->out->body.size());
  if (n > room) {
    t->out->body.append(data, room);
    t->out->truncated = true;
    return 0;  // ends the transfer: nothing past the cap is read
  }
  t->out->body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  t->begun = true;
  t->lastData = Steady::now();
  std::string_view line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    t->out->headers.clear();  // a new reply starts (after 100 Continue or a redirect)
    std::string_view rest = Trim(line);
    size_t sp = rest.find(' ');
    sp = sp == std::string_view::npos ? sp : rest.find(' ', sp + 1);
    t->out->reason = sp == std::string_view::npos ? std::string() : LineValue(rest.substr(sp + 1));
    return n;
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;
  t->out->headers.push_back({std::string(Trim(line.substr(0, colon))), LineValue(line.substr(colon + 1))});
  return n;
}

HttpFailure FailureOf(CURLcode rc) {
  switch (rc) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpFailure::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFailure::Resolve;
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::Timeout;
    case CURLE_SEND_ERROR:
      return HttpFailure::Send;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return HttpFailure::Receive;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return HttpFailure::Protocol;
    default:
      return HttpFailure::Other;
  }
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Outcome {
  CURLcode rc = CURLE_OK;
  std::string ownTimeout;  // set when one of our own deadlines ended the exchange
};

long MsUntil(Steady::time_point now, Steady::time_point when) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
  return ms < 0 ? 0 : long(ms) + 1;
}

// Drives the transfer until curl ends it or one of the request's own limits passes.
Outcome Drive(CURL* curl, const HttpRequest& request, Transfer& transfer) {
  Outcome o;
  CURLM* multi = curl_multi_init();
  if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK) {
    if (multi) curl_multi_cleanup(multi);
    o.rc = CURLE_FAILED_INIT;
    return o;
  }
  const Steady::time_point start = Steady::now();
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      o.rc = CURLE_FAILED_INIT;
      break;
    }
    bool done = false;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
      if (m->msg == CURLMSG_DONE) {
        o.rc = m->data.result;
        done = true;
      }
    }
    if (done) break;
    const Steady::time_point now = Steady::now();
    long waitMs = 1000;
    if (request.replyTimeoutMs > 0 && !transfer.begun) {
      Steady::time_point due = start + std::chrono::milliseconds(request.replyTimeoutMs);
      if (now >= due) {
        o.ownTimeout = "Operation timed out: no reply within " + std::to_string(request.replyTimeoutMs) + " ms";
        break;
      }
      waitMs = std::min(waitMs, MsUntil(now, due));
    }
    if (request.readIdleMs > 0 && transfer.begun) {
      Steady::time_point due = transfer.lastData + std::chrono::milliseconds(request.readIdleMs);
      if (now >= due) {
        o.ownTimeout = "Operation timed out: nothing received for " + std::to_string(request.readIdleMs) + " ms";
        break;
      }
      waitMs = std::min(waitMs, MsUntil(now, due));
    }
    curl_multi_poll(multi, nullptr, 0, int(waitMs), nullptr);
  }
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return o;
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& h : headers)
    if (EqualsIgnoreCase(h.name, name)) return h.value;
  return {};
}

std::vector<std::string> HttpResponse::HeaderAll(std::string_view name) const {
  std::vector<std::string> all;
  for (const auto& h : headers)
    if (EqualsIgnoreCase(h.name, name)) all.push_back(h.value);
  return all;
}

HttpResponse HttpFetch(const HttpRequest& request) {
  HttpResponse out;
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) {
    out.error = "HTTP client unavailable";
    out.failure = HttpFailure::Other;
    return out;
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  Transfer transfer{&out, BodyCap(request), false, Steady::now()};
  curl_slist* headerList = nullptr;
  if (!request.clientHeaders) {
    // A header without a value removes the one the client would add.
    headerList = curl_slist_append(headerList, "Accept:");
    headerList = curl_slist_append(headerList, "Expect:");
  }
  if (!request.keepAlive) headerList = curl_slist_append(headerList, "Connection: close");
  for (const auto& h : request.headers) headerList = curl_slist_append(headerList, (h.name + ": " + h.value).c_str());

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(std::max(1, request.timeoutMs)));
  if (request.connectTimeoutMs > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, request.verifyPeer ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, request.verifyPeer ? 2L : 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  if (!request.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
  if (!request.keepAlive) curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  if (headerList) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
  if (request.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
  }
  if (request.method == "GET") {
    if (request.body) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
  } else if (request.method == "POST") {
    if (!request.body) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    }
  } else if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  Outcome o = Drive(curl, request, transfer);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  out.status = status;
  if (o.ownTimeout.empty() && (o.rc == CURLE_OK || (o.rc == CURLE_WRITE_ERROR && out.truncated))) {
    out.transferOk = true;
  } else {
    if (!o.ownTimeout.empty()) {
      out.error = o.ownTimeout;
      out.failure = HttpFailure::Timeout;
    } else {
      out.error = errbuf[0] ? std::string(Trim(errbuf)) : std::string(curl_easy_strerror(o.rc));
      out.failure = FailureOf(o.rc);
    }
    out.body.clear();
    out.headers.clear();
    out.reason.clear();
    out.truncated = false;
  }
  curl_slist_free_all(headerList);
  curl_easy_cleanup(curl);
  return out;
}

}  // namespace platform
