// Growing thread pool with a timer heap: blocking work items never starve each other.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sys/Scheduler.h"

namespace platform {

// Threads start on demand: a posted item that finds no idle thread gets a new one until
// `maxThreads` run, after which items queue in post order. Threads above the minimum end after
// being idle for `idleRetireMs`. Delayed items wait on one timer thread and are posted to the
// pool when due, so a delay never holds a worker. An exception thrown by an item is caught on
// its thread and handed to the error handler (by default one platform log line).
//
// Repeating work that may block (state polls) goes through TryPost: it runs at once on a free
// thread or not at all, and at most `boundedShare` such items run together, so it can neither
// queue nor take the threads that posted work (clicks, page entries, command sets) needs.
class WorkerPool : public Scheduler {
 public:
  static constexpr int kDefaultMinThreads = 16;
  static constexpr int kDefaultMaxThreads = 64;
  static constexpr int64_t kDefaultIdleRetireMs = 30000;
  static constexpr int kDefaultBoundedShare = kDefaultMaxThreads / 2;

  explicit WorkerPool(int minThreads = kDefaultMinThreads, int maxThreads = kDefaultMaxThreads,
                      int64_t idleRetireMs = kDefaultIdleRetireMs);
  ~WorkerPool() override;  // Shutdown()
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Post(std::function<void()> work) override;
  bool TryPost(std::function<void()> work) override;
  uint64_t PostAfter(int64_t delayMs, std::function<void()> work) override;
  // Drops a delayed item, whether still waiting or already queued but not started.
  void Cancel(uint64_t id) override;

  // One kind of thread serves both computing and blocking I/O here, so the minimum kept alive
  // is the larger of the two; the cap rises to it when needed.
  void SetMinThreads(int workers, int io);
  // How many TryPost items may run at once (at least 1, at most the thread cap).
  void SetBoundedShare(int threads);
  // Receives the text of every exception a work item throws; empty restores the log line.
  void SetErrorHandler(std::function<void(const std::string&)> handler);
  // Drops waiting timers and queued items, refuses new ones, waits for running items to end and
  // joins every thread. Must not be called from a work item of this pool.
  void Shutdown();
  // Waits up to timeoutMs until no item runs and none waits for a thread (timers not counted);
  // true when the pool went idle.
  bool WaitIdle(int64_t timeoutMs);

  int ThreadCount() const;   // live worker threads
  int BusyCount() const;     // threads running an item
  int QueuedCount() const;   // items waiting for a thread
  int BoundedCount() const;  // TryPost items running or about to run

 private:
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Item {
    uint64_t id = 0;  // 0 for items posted without a delay
    std::function<void()> work;
    bool bounded = false;  // came through TryPost
  };

  void EnqueueLocked(Item item);
  void SpawnLocked();
  void WorkerLoop();
  void TimerLoop();
  void RunItem(Item& item);
  std::vector<std::thread> TakeFinishedLocked();

  mutable std::mutex _mutex;
  std::condition_variable _workCv;
  std::condition_variable _timerCv;
  std::condition_variable _idleCv;
  std::deque<Item> _queue;
  std::map<std::pair<TimePoint, uint64_t>, std::function<void()>> _timers;
  std::unordered_map<uint64_t, TimePoint> _timerDue;
  std::list<std::thread> _threads;
  std::vector<std::thread> _finished;  // retired threads, joined by the next spawn or Shutdown
  std::thread _timerThread;
  std::function<void(const std::string&)> _onError;
  int _minThreads;
  int _maxThreads;
  std::chrono::milliseconds _idleRetire;
  int _idle = 0;
  int _busy = 0;
  int _boundedShare;
  int _bounded = 0;
  uint64_t _nextId = 1;
  bool _stopped = false;
};

// The app's pool.
WorkerPool& SharedPool();

}  // namespace platform
