// A loopback server that answers every connection with a Vexlo state reply, then closes it.
#pragma once

#include <string>
#include <thread>

#include "platform/net/Tcp.h"

inline const std::string kStateBody =
    R"({"windows":[{"id":1,"name":"主屏"},{"id":2,"name":"副屏"}],"media":"开场.mp4","playing":true,)"
    R"("durSec":240.0,"posSec":75.9,"volume":60,"mute":false})";

inline std::string StateReplyBytes() {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
         std::to_string(kStateBody.size()) + "\r\nConnection: close\r\n\r\n" + kStateBody;
}

// Answers every connection with the state reply once the request head is in, then closes it.
class StateServer {
 public:
  StateServer() : _reply(StateReplyBytes()) {
    std::string err;
    _listener = platform::TcpListenOn("127.0.0.1", 0, 64, &err);
    _port = _listener.LocalPort();
    _thread = std::thread([this] { Serve(); });
  }
  ~StateServer() {
    _listener.Shutdown();
    _thread.join();
  }
  int Port() const { return _port; }
  const std::string& Reply() const { return _reply; }

 private:
  void Serve() {
    std::string head(8192, '\0');
    for (;;) {
      std::string ip;
      platform::Socket s = platform::TcpAccept(_listener, &ip);
      if (!s.Valid()) return;
      std::string got;
      while (got.find("\r\n\r\n") == std::string::npos) {
        size_t n = 0;
        if (platform::RecvSome(s, head.data(), head.size(), 2000, &n, nullptr) != platform::IoStatus::Ok) break;
        got.append(head.data(), n);
      }
      platform::SendAll(s, _reply, 2000, nullptr);
    }
  }

  std::string _reply;
  platform::Socket _listener;
  int _port = 0;
  std::thread _thread;
};
