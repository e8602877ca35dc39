// Hand-driven scheduler for tests: a queue and a timer map advanced explicitly.
#include "platform/sys/ManualScheduler.h"

#include <algorithm>

namespace platform {
namespace {

// Holds posted work in a queue and delayed work in a map ordered by due time and then id, and runs
// either only inside RunPending or AdvanceMs. One mutex guards all of it, but an item runs with
// the mutex released, so it can post, cancel or read the clock. The cap limits a single delay or
// step to ten years of 365 days.
constexpr int64_t kMaxDelayMs = int64_t{10} * 365 * 24 * 3600 * 1000;

}  // namespace

void ManualScheduler::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard<std::mutex> lock(_mutex);
  _queue.push_back(std::move(work));
}

uint64_t ManualScheduler::PostAfter(int64_t delayMs, std::function<void()> work) {
  if (!work) return 0;
  std::lock_guard<std::mutex> lock(_mutex);
  uint64_t id = _nextId++;
  // A negative delay counts as 0; such a timer still waits for the next AdvanceMs.
  int64_t due = _nowMs + std::clamp<int64_t>(delayMs, 0, kMaxDelayMs);
  _timers.emplace(std::make_pair(due, id), std::move(work));
  _timerDue.emplace(id, due);
  return id;
}

void ManualScheduler::Cancel(uint64_t id) {
  // Declared before the lock so that it is destroyed after the unlock: captures that post or
  // cancel while dying would otherwise deadlock.
  std::function<void()> dropped;
  std::lock_guard<std::mutex> lock(_mutex);
  auto due = _timerDue.find(id);
  if (due == _timerDue.end()) return;
  auto timer = _timers.find({due->second, id});
  if (timer != _timers.end()) {
    dropped = std::move(timer->second);
    _timers.erase(timer);
  }
  _timerDue.erase(due);
}

int ManualScheduler::RunPending() {
  int ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_queue.empty()) return ran;
      work = std::move(_queue.front());
      _queue.pop_front();
    }
    work();
    ++ran;
  }
}

void ManualScheduler::AdvanceMs(int64_t ms) {
  int64_t target;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    target = _nowMs + std::clamp<int64_t>(ms, 0, kMaxDelayMs);
  }
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (_timers.empty() || _timers.begin()->first.first > target) {
        _nowMs = target;
        break;
      }
      auto first = _timers.begin();
      // The item sees its own due time: from 0, AdvanceMs(10) runs a timer due at 4 with NowMs()
      // at 4.
      _nowMs = std::max(_nowMs, first->first.first);
      _timerDue.erase(first->first.second);
      work = std::move(first->second);
      _timers.erase(first);
    }
    work();
    RunPending();
  }
  RunPending();
}

int64_t ManualScheduler::NowMs() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _nowMs;
}

int ManualScheduler::PendingCount() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return static_cast<int>(_queue.size() + _timers.size());
}

}  // namespace platform
