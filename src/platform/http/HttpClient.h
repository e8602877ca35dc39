// Blocking HTTP and HTTPS requests: proxies off, http/https only, no signals, capped bodies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;  // sent in this order, nothing else is added but the
                                    // client's own Host, Accept and Content-Length lines
  std::optional<std::string> body;  // sent when present
  int timeoutMs = 30000;            // the whole exchange, body included
  int connectTimeoutMs = 0;         // 0: only timeoutMs bounds the connect
  size_t maxBodyBytes = 16u << 20;  // a longer body is cut here and the exchange still succeeds
  bool followRedirects = false;     // a 3xx reply is handed back as it is
  bool verifyPeer = true;
  std::string userAgent;      // sent as User-Agent when not empty
  bool clientHeaders = true;  // false: the client adds no Accept and no Expect line
  bool keepAlive = true;      // false: "Connection: close", the connection is never reused
  int replyTimeoutMs = 0;     // > 0: connecting, sending and the first reply line within this
  int readIdleMs = 0;         // > 0: once the reply has begun, never longer without data
  size_t bodyChunkBytes = 0;  // > 0: the body is taken in chunks of this size and cut only
                              // at the end of the first chunk that passes maxBodyBytes
};

// Why an exchange failed, by kind.
enum class HttpFailure { None, BadUrl, Resolve, Connect, Timeout, Send, Receive, Protocol, Other };

struct HttpResponse {
  bool transferOk = false;  // an HTTP reply arrived (whatever its status)
  long status = 0;
  std::string reason;               // the reason phrase of the status line
  std::vector<HttpHeader> headers;  // of the final reply, in arrival order
  std::string body;
  bool truncated = false;  // the body was cut at maxBodyBytes
  std::string error;       // why transferOk is false
  HttpFailure failure = HttpFailure::None;

  // The first header of that name (ignoring case), or "".
  std::string Header(std::string_view name) const;
  // Every header of that name (ignoring case), for example each "Set-Cookie".
  std::vector<std::string> HeaderAll(std::string_view name) const;
};

// Runs one request on the calling thread; never throws.
HttpResponse HttpFetch(const HttpRequest& request);

}  // namespace platform
