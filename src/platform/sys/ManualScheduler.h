// A scheduler driven by hand, for tests: nothing runs until the test says so.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/sys/Scheduler.h"

namespace platform {

// Items run on the thread that calls RunPending or AdvanceMs. Any thread may post. Time starts
// at 0 and moves only through AdvanceMs. Exceptions from items reach the caller.
class ManualScheduler : public Scheduler {
 public:
  void Post(std::function<void()> work) override;
  uint64_t PostAfter(int64_t delayMs, std::function<void()> work) override;
  void Cancel(uint64_t id) override;

  // Runs posted items in post order, including items posted while running; returns how many ran.
  int RunPending();
  // Moves time forward by `ms` (>= 0). Each timer that falls due runs at its due time, in due
  // order and ties in post order, followed by the items it posted; timers posted meanwhile that
  // fall due within the step also run. AdvanceMs(0) runs timers already due.
  void AdvanceMs(int64_t ms);
  int64_t NowMs() const;
  // Posted items not yet run plus timers not yet run.
  int PendingCount() const;

 private:
  mutable std::mutex _mutex;
  std::deque<std::function<void()>> _queue;
  std::map<std::pair<int64_t, uint64_t>, std::function<void()>> _timers;
  std::unordered_map<uint64_t, int64_t> _timerDue;
  int64_t _nowMs = 0;
  uint64_t _nextId = 1;
};

}  // namespace platform
