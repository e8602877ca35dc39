// A blocking test client of the editor link with its own small frame codec.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>

#include "model/ZvJson.h"

class TestPeer {
 public:
  // With `recvBuffer`, the receive buffer is that small, so a slow reader holds back its sender.
  explicit TestPeer(int port, int recvBuffer = 0) {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (recvBuffer > 0) ::setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &recvBuffer, sizeof recvBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(_fd);
      _fd = -1;
    }
  }
  ~TestPeer() { Close(); }
  void Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
  }
  bool Ok() const { return _fd >= 0; }
  // Ends the sending side only (shutdown SHUT_WR): the panel sees the end of the stream, and this
  // peer can still read what comes back.
  void ShutdownWrite() { ::shutdown(_fd, SHUT_WR); }
  // Makes every later read wait this long first: a slow reader.
  void SetReadPause(int ms) { _pauseMs = ms; }

  static std::string Frame(int kind, const std::string& payload, uint32_t len) {
    std::string f;
    f += static_cast<char>(len >> 24);
    f += static_cast<char>(len >> 16);
    f += static_cast<char>(len >> 8);
    f += static_cast<char>(len);
    f += static_cast<char>(kind);
    return f + payload;
  }
  static std::string Frame(int kind, const std::string& payload) {
    return Frame(kind, payload, static_cast<uint32_t>(payload.size()));
  }
  bool SendBytes(const std::string& b) {
    size_t off = 0;
    while (off < b.size()) {
      ssize_t n = ::send(_fd, b.data() + off, b.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return true;
  }
  bool Send(const Json& m) { return SendBytes(Frame(1, m.dump())); }
  bool SendRaw(const std::string& b) { return SendBytes(Frame(2, b)); }

  // First JSON message of type t within the deadline; other messages stay queued.
  std::optional<Json> Wait(const std::string& t, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      for (auto it = _frames.begin(); it != _frames.end(); ++it) {
        if (it->first != 1) continue;
        Json j = Json::parse(it->second, nullptr, false);
        if (j.is_object() && j.value("t", "") == t) {
          _frames.erase(it);
          return j;
        }
      }
      if (!Fill(end)) return std::nullopt;
    }
  }
  // The next JSON message, whatever its type, in arrival order.
  std::optional<Json> Next(int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      for (auto it = _frames.begin(); it != _frames.end(); ++it) {
        if (it->first != 1) continue;
        Json j = Json::parse(it->second, nullptr, false);
        _frames.erase(it);
        return j;
      }
      if (!Fill(end)) return std::nullopt;
    }
  }
  std::optional<std::string> WaitRaw(int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      for (auto it = _frames.begin(); it != _frames.end(); ++it) {
        if (it->first == 2) {
          std::string b = std::move(it->second);
          _frames.erase(it);
          return b;
        }
      }
      if (!Fill(end)) return std::nullopt;
    }
  }
  // True when the panel closes the connection within the deadline.
  bool ClosedByPeer(int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Fill(end)) {
    }
    return _eof;
  }
  // Frames of this type received so far (after reading what is there for ms).
  int Count(const std::string& t, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Fill(end)) {
    }
    int n = 0;
    for (auto& f : _frames) {
      if (f.first != 1) continue;
      Json j = Json::parse(f.second, nullptr, false);
      if (j.is_object() && j.value("t", "") == t) ++n;
    }
    return n;
  }

 private:
  bool Fill(std::chrono::steady_clock::time_point end) {
    if (_eof || _fd < 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    if (_pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(_pauseMs));
    char buf[65536];
    ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
    if (n <= 0) {
      _eof = true;
      return false;
    }
    _buf.append(buf, static_cast<size_t>(n));
    while (_buf.size() >= 5) {
      auto* u = reinterpret_cast<const unsigned char*>(_buf.data());
      size_t len = (size_t{u[0]} << 24) | (size_t{u[1]} << 16) | (size_t{u[2]} << 8) | u[3];
      if (_buf.size() < 5 + len) break;
      _frames.emplace_back(u[4], _buf.substr(5, len));
      _buf.erase(0, 5 + len);
    }
    return true;
  }

  int _fd = -1;
  int _pauseMs = 0;
  bool _eof = false;
  std::string _buf;
  std::deque<std::pair<int, std::string>> _frames;
};
