// One fake media-player server (tests/fakes/media_servers.py) as a child process: scripted
// replies through its control port, and every connection and request it saw as JSON records.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/ZvJson.h"
#include "platform/http/HttpClient.h"
#include "support/FakeProcess.h"

class FakeMediaServer : public FakeProcess {
 public:
  // kind: "vexlo" (on 127.0.0.2) or "qzora" (on 127.0.0.3); args: further options of the script.
  explicit FakeMediaServer(const std::string& kind, std::vector<std::string> args = {})
      : FakeProcess("media_servers.py", WithKind(kind, std::move(args))),
        _host(kind == "vexlo" ? "127.0.0.2" : "127.0.0.3") {
    auto lines = Lines("CONTROL ");
    if (!lines.empty()) _control = std::atoi(lines.front().c_str() + 8);
  }

  const std::string& Host() const { return _host; }
  std::string Base() const { return "http://" + _host + ":" + std::to_string(Port()); }

  // Scripts the reply (or list of replies) of a key such as "GET /api/media" or "/api/state".
  bool Route(const std::string& key, const Json& reply) {
    return Control("/route", Json{{"key", key}, {"reply", reply}});
  }
  bool Reset() { return Control("/reset", Json::object()); }

  // The next request not yet taken, waiting up to timeoutMs.
  std::optional<Json> NextRequest(int timeoutMs = 10000) { return NextRecord("REQ ", timeoutMs); }
  // Takes every request the server has recorded so far. A request's line may still be on its way
  // through the pipe after the client has its reply, so this asks the server how many there are
  // and waits for that many lines; the wait only catches a hang. False when the count could not
  // be had or the lines did not come.
  bool TakeAllRequests() {
    auto reply = ControlReply("/count", Json::object());
    auto count = reply ? ZvJson::Parse(*reply, nullptr) : std::nullopt;
    if (!count || !count->contains("requests")) return false;
    const size_t seen = (*count)["requests"].get<size_t>();
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Lines("REQ ").size() < seen) {
      if (std::chrono::steady_clock::now() > hang) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (NextRequest(0)) {
    }
    return true;
  }
  // Every record of a kind ("CONN ", "REQ ", "CLOSE ") seen so far.
  std::vector<Json> Records(const std::string& kind) {
    std::vector<Json> out;
    for (const auto& line : Lines(kind)) {
      auto j = ZvJson::Parse(std::string_view(line).substr(kind.size()), nullptr);
      if (j) out.push_back(*j);
    }
    return out;
  }
  std::optional<Json> NextRecord(const std::string& kind, int timeoutMs) {
    std::string line;
    if (!WaitLine(kind, timeoutMs, &line)) return std::nullopt;
    return ZvJson::Parse(std::string_view(line).substr(kind.size()), nullptr);
  }

  // Header values of a request record with that name (ignoring case), in arrival order.
  static std::vector<std::string> HeaderValues(const Json& req, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& h : req["headers"]) {
      std::string n = h[0].get<std::string>();
      if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        out.push_back(h[1].get<std::string>());
    }
    return out;
  }
  // Header names of a request record, in arrival order.
  static std::vector<std::string> HeaderNames(const Json& req) {
    std::vector<std::string> out;
    for (const auto& h : req["headers"]) out.push_back(h[0].get<std::string>());
    return out;
  }

 private:
  static std::vector<std::string> WithKind(const std::string& kind, std::vector<std::string> args) {
    args.insert(args.begin(), kind);
    return args;
  }
  bool Control(const std::string& path, const Json& body) { return ControlReply(path, body).has_value(); }
  // The body of the control server's reply, nothing when it did not answer 200.
  std::optional<std::string> ControlReply(const std::string& path, const Json& body) {
    if (_control <= 0) return std::nullopt;
    platform::HttpRequest req;
    req.method = "POST";
    req.url = "http://127.0.0.1:" + std::to_string(_control) + path;
    req.headers = {{"Content-Type", "application/json"}};
    req.body = ZvJson::Dump(body);
    req.timeoutMs = 10000;
    auto res = platform::HttpFetch(req);
    if (!res.transferOk || res.status != 200) return std::nullopt;
    return res.body;
  }

  std::string _host;
  int _control = 0;
};
