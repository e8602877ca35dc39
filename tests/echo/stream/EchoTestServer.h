// An in-process echo server on a loopback address for the stream tests: it records the frames
// each connection sends, and sends raw bytes, closes, resets or stops reading on request.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/FrameCodec.h"
#include "platform/net/Tcp.h"
#include "support/Wait.h"

namespace echotest {

struct Frame {
  uint8_t kind = 0;
  std::string payload;
};

class EchoTestServer {
 public:
  // `read`: whether new connections are read at all (false: an agent that never reads).
  explicit EchoTestServer(bool read = true, const std::string& ip = "127.0.0.1") : _read(read) {
    std::string err;
    _listener = platform::TcpListenOn(ip, 0, 16, &err);
    _accept = std::thread([this] { AcceptLoop(); });
  }
  ~EchoTestServer() {
    _listener.Shutdown();
    if (_accept.joinable()) _accept.join();
    std::vector<std::shared_ptr<Conn>> conns;
    {
      std::lock_guard<std::mutex> g(_mu);
      conns = _conns;
    }
    for (auto& c : conns) StopReader(*c);
  }
  EchoTestServer(const EchoTestServer&) = delete;
  EchoTestServer& operator=(const EchoTestServer&) = delete;

  int Port() const { return _listener.LocalPort(); }
  size_t Connections() {
    std::lock_guard<std::mutex> g(_mu);
    return _conns.size();
  }
  bool WaitConnections(size_t n, int timeoutMs = 10000) {
    return testwait::Eventually([&] { return Connections() >= n; }, timeoutMs);
  }
  std::vector<Frame> Frames(size_t i) {
    auto c = Get(i);
    std::lock_guard<std::mutex> g(_mu);
    return c ? c->frames : std::vector<Frame>{};
  }
  bool WaitFrames(size_t i, size_t n, int timeoutMs = 10000) {
    return testwait::Eventually([&] { return Frames(i).size() >= n; }, timeoutMs);
  }
  // The peer (the stream) ended connection i.
  bool PeerClosed(size_t i) {
    auto c = Get(i);
    std::lock_guard<std::mutex> g(_mu);
    return c && c->peerClosed;
  }
  bool Send(size_t i, std::string_view bytes) {
    auto c = Get(i);
    std::string err;
    return c && platform::SendAll(c->sock, bytes, 5000, &err) == platform::IoStatus::Ok;
  }
  bool SendFrame(size_t i, uint8_t kind, std::string_view payload) {
    return Send(i, platform::EncodeFrame(kind, payload));
  }
  // One byte per send.
  bool SendSplit(size_t i, std::string_view bytes) {
    for (char b : bytes) {
      if (!Send(i, std::string_view(&b, 1))) return false;
    }
    return true;
  }
  void Close(size_t i) {
    if (auto c = Get(i)) {
      StopReader(*c);
      c->sock.Close();
    }
  }
  // Ends connection i with a reset instead of an orderly close.
  void Reset(size_t i) {
    if (auto c = Get(i)) {
      linger l{1, 0};
      ::setsockopt(c->sock.Fd(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
      StopReader(*c);
      c->sock.Close();
    }
  }

 private:
  struct Conn {
    platform::Socket sock;
    std::thread reader;
    std::atomic<bool> stop{false};
    std::vector<Frame> frames;  // guarded by the server's _mu
    bool peerClosed = false;
  };

  std::shared_ptr<Conn> Get(size_t i) {
    std::lock_guard<std::mutex> g(_mu);
    return i < _conns.size() ? _conns[i] : nullptr;
  }
  void StopReader(Conn& c) {
    c.stop = true;
    if (c.reader.joinable()) c.reader.join();
  }
  void AcceptLoop() {
    for (;;) {
      std::string ip;
      platform::Socket s = platform::TcpAccept(_listener, &ip);
      if (!s.Valid()) return;
      auto c = std::make_shared<Conn>();
      c->sock = std::move(s);
      if (_read) c->reader = std::thread([this, c] { ReadLoop(*c); });
      std::lock_guard<std::mutex> g(_mu);
      _conns.push_back(c);
    }
  }
  void ReadLoop(Conn& c) {
    platform::FrameReader reader(64u << 20);
    while (!c.stop) {
      std::span<char> room = reader.WriteRoom(65536);
      size_t got = 0;
      std::string err;
      platform::IoStatus st = platform::RecvSome(c.sock, room.data(), room.size(), 20, &got, &err);
      if (st == platform::IoStatus::Timeout) continue;
      if (st != platform::IoStatus::Ok) {
        std::lock_guard<std::mutex> g(_mu);
        c.peerClosed = true;
        return;
      }
      reader.Commit(got);
      platform::FrameReader::Frame f;
      while (reader.Next(&f) == platform::FrameReader::Result::Frame) {
        std::lock_guard<std::mutex> g(_mu);
        c.frames.push_back({f.kind, std::string(f.payload)});
      }
    }
  }

  bool _read;
  platform::Socket _listener;
  std::thread _accept;
  std::mutex _mu;
  std::vector<std::shared_ptr<Conn>> _conns;
};

}  // namespace echotest
