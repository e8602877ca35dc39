// Small waiting aids for threaded tests: every wait has a deadline that only catches hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testwait {

inline constexpr std::chrono::seconds kHang{10};

// A one-shot gate that blocked work items wait on until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(_m);
    _open = true;
    _cv.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(_m);
    return _cv.wait_for(lock, kHang, [this] { return _open; });
  }

 private:
  std::mutex _m;
  std::condition_variable _cv;
  bool _open = false;
};

// A counter whose value a test can wait for.
class Counter {
 public:
  void Add() {
    std::lock_guard<std::mutex> lock(_m);
    ++_n;
    _cv.notify_all();
  }
  int Get() {
    std::lock_guard<std::mutex> lock(_m);
    return _n;
  }
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(_m);
    return _cv.wait_for(lock, kHang, [&] { return _n >= n; });
  }

 private:
  std::mutex _m;
  std::condition_variable _cv;
  int _n = 0;
};

// Polls `done` until it holds or `limitMs` passes (by default only a hang).
inline bool Eventually(const std::function<bool()>& done, int limitMs = std::chrono::milliseconds(kHang).count()) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testwait
