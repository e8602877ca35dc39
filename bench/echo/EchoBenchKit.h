// What the echo benchmarks share: 1920 x 1080 pictures made in the run, times and percentiles,
// and a loopback sender that streams the pictures at a set rate.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/FrameCodec.h"
#include "platform/net/Tcp.h"
#include "support/JpegMaker.h"

namespace echobench {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;
constexpr double kTickSec = 1.0 / 60.0;

inline const std::vector<std::string>& Pictures() {
  static const std::vector<std::string> pics = [] {
    std::vector<std::string> v;
    for (uint32_t i = 1; i <= 6; ++i) v.push_back(jpegmaker::Make(kW, kH, 60, i));
    return v;
  }();
  return pics;
}

inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size() - 1) + 0.5));
  return v[i];
}

// A loopback sender: accepts one stream, waits for its "sub", then sends the pictures at `fps`
// for `seconds`.
class Sender {
 public:
  Sender(double fps, double seconds) : _fps(fps), _seconds(seconds) {
    std::string err;
    _listener = platform::TcpListenOn("127.0.0.1", 0, 4, &err);
    _thread = std::thread([this] { Run(); });
  }
  ~Sender() {
    _stop = true;
    _listener.Shutdown();
    if (_conn.Valid()) _conn.Shutdown();
    _thread.join();
  }
  int Port() const { return _listener.LocalPort(); }
  bool Done() const { return _done.load(); }

 private:
  void Run() {
    std::string ip, err;
    _conn = platform::TcpAccept(_listener, &ip);
    if (!_conn.Valid()) return;
    char buf[4096];
    size_t got = 0;
    if (platform::RecvSome(_conn, buf, sizeof buf, 5000, &got, &err) != platform::IoStatus::Ok) return;
    const auto& pics = Pictures();
    // Each picture leaves at a random point of a frame of the panel's loop, as an agent's clock
    // runs apart from the panel's.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> phase(0.0, kTickSec);
    auto start = Clock::now();
    for (int i = 0; !_stop && Seconds(start, Clock::now()) < _seconds; ++i) {
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(i / _fps + phase(rng))));
      if (platform::SendFrame(_conn, 2, pics[size_t(i) % pics.size()], 5000, &err) != platform::IoStatus::Ok) break;
    }
    _done = true;
  }
  double _fps, _seconds;
  platform::Socket _listener, _conn;
  std::thread _thread;
  std::atomic<bool> _stop{false}, _done{false};
};

}  // namespace echobench
