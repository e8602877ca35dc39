// Interface for running work now or after a delay, implemented by the worker pool and a test fake.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `work` soon on some thread of the scheduler.
  virtual void Post(std::function<void()> work) = 0;
  // Runs `work` at once on a free thread of the scheduler's bounded share for repeating work
  // (state polls), or refuses it: false, and the work is dropped, never queued. By default every
  // item is taken (Post).
  virtual bool TryPost(std::function<void()> work) {
    Post(std::move(work));
    return true;
  }
  // Runs `work` once `delayMs` (<= 0: now) has passed; returns an id for Cancel, 0 when refused.
  virtual uint64_t PostAfter(int64_t delayMs, std::function<void()> work) = 0;
  // Drops a delayed item that has not started yet; unknown or finished ids are ignored.
  virtual void Cancel(uint64_t id) = 0;
};

}  // namespace platform
