// Worker threads that grow on demand, the timer thread and the failure report of work items.
#include "platform/sys/WorkerPool.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <system_error>

#include <pthread.h>

#include "platform/sys/PlatformLog.h"

namespace platform {
namespace {

// Far beyond any real delay, and small enough that the steady clock cannot overflow.
constexpr int64_t kMaxDelayMs = int64_t{10} * 365 * 24 * 3600 * 1000;

}  // namespace

// Unusable arguments are raised rather than refused: (0, -5) gives a minimum and a cap of 1. The
// bounded share is computed from _maxThreads, which must therefore stay declared before it in the
// class. No thread starts here.
WorkerPool::WorkerPool(int minThreads, int maxThreads, int64_t idleRetireMs)
    : _minThreads(std::max(1, minThreads)),
      _maxThreads(std::max(std::max(1, minThreads), maxThreads)),
      _idleRetire(std::max<int64_t>(1, idleRetireMs)),
      _boundedShare(std::max(1, _maxThreads / 2)) {}

WorkerPool::~WorkerPool() { Shutdown(); }

void WorkerPool::Post(std::function<void()> work) {
  if (!work) return;
  std::unique_lock<std::mutex> lock(_mutex);
  if (_stopped) return;
  EnqueueLocked(Item{0, std::move(work)});
  std::vector<std::thread> finished = TakeFinishedLocked();
  lock.unlock();
  // Retired threads have already left their loop, so these joins are short; they happen outside
  // the lock so that other callers are not held up.
  for (auto& t : finished) t.join();
}

bool WorkerPool::TryPost(std::function<void()> work) {
  if (!work) return false;
  std::unique_lock<std::mutex> lock(_mutex);
  // The count covers accepted items until they have finished, not just the running ones, so a
  // burst of calls cannot pass the share.
  if (_stopped || _bounded >= _boundedShare) return false;
  // Only a thread that is free now, or may start now, takes it: it never waits behind others.
  bool freeThread = _idle > static_cast<int>(_queue.size());
  // Queued items have a claim on the idle threads: with 2 idle and 2 queued no thread is free, and
  // the item is taken only if another may start.
  if (!freeThread && static_cast<int>(_threads.size()) >= _maxThreads) return false;
  ++_bounded;
  EnqueueLocked(Item{0, std::move(work), true});
  std::vector<std::thread> finished = TakeFinishedLocked();
  lock.unlock();
  for (auto& t : finished) t.join();
  return true;
}

uint64_t WorkerPool::PostAfter(int64_t delayMs, std::function<void()> work) {
  if (!work) return 0;
  std::lock_guard<std::mutex> lock(_mutex);
  if (_stopped) return 0;
  uint64_t id = _nextId++;
  TimePoint due =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::clamp<int64_t>(delayMs, 0, kMaxDelayMs));
  // The timer thread starts with the first delayed item. It blocks on the mutex held here, so it
  // first looks at the map after the new entry is in it.
  if (!_timerThread.joinable()) {
    try {
      _timerThread = std::thread([this] { TimerLoop(); });
    } catch (const std::system_error& e) {
      PlatformLog(LogLevel::Error, std::string("worker pool: timer thread failed to start: ") + e.what());
      return 0;
    }
  }
  // A later timer needs no wake-up, since the timer thread already sleeps until an earlier one and
  // then looks again.
  bool earliest = _timers.empty() || due < _timers.begin()->first.first;
  _timers.emplace(std::make_pair(due, id), std::move(work));
  _timerDue.emplace(id, due);
  if (earliest) _timerCv.notify_one();
  return id;
}

void WorkerPool::Cancel(uint64_t id) {
  // Items posted without a delay carry id 0, so without this check the queue search below would
  // drop one of them.
  if (id == 0) return;
  std::function<void()> dropped;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(_mutex);
  auto due = _timerDue.find(id);
  if (due != _timerDue.end()) {
    auto timer = _timers.find({due->second, id});
    if (timer != _timers.end()) {
      dropped = std::move(timer->second);
      _timers.erase(timer);
    }
    _timerDue.erase(due);
    return;
  }
  // No longer a timer, so it may have come due and be waiting for a worker; TimerLoop keeps the id
  // on the queued item for this search. An item already running is not found and goes on.
  auto queued = std::find_if(_queue.begin(), _queue.end(), [id](const Item& i) { return i.id == id; });
  if (queued != _queue.end()) {
    dropped = std::move(queued->work);
    _queue.erase(queued);
  }
}

void WorkerPool::SetMinThreads(int workers, int io) {
  std::lock_guard<std::mutex> lock(_mutex);
  // Changes limits only and starts no thread. With a cap of 64, (8, 100) makes both the minimum
  // and the cap 100; a later smaller call lowers the minimum but leaves the cap.
  _minThreads = std::max(1, std::max(workers, io));
  _maxThreads = std::max(_maxThreads, _minThreads);
}

void WorkerPool::SetBoundedShare(int threads) {
  std::lock_guard<std::mutex> lock(_mutex);
  // Lowering the share stops no running item; TryPost refuses new ones until the count has fallen
  // below it.
  _boundedShare = std::clamp(threads, 1, _maxThreads);
}

void WorkerPool::SetErrorHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(_mutex);
  _onError = std::move(handler);
}

void WorkerPool::Shutdown() {
  std::deque<Item> droppedQueue;
  std::map<std::pair<TimePoint, uint64_t>, std::function<void()>> droppedTimers;
  std::vector<std::thread> toJoin;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& t : _threads) {
      assert(t.get_id() != std::this_thread::get_id() && "Shutdown called from a work item");
      (void)t;
    }
    // Set in the same locked section that empties the queue and the timers, so no post can slip in
    // between and workers find nothing more to run.
    _stopped = true;
    droppedQueue.swap(_queue);
    droppedTimers.swap(_timers);
    _timerDue.clear();
    // The handles move out because the joins must run unlocked: each thread needs the mutex to see
    // _stopped and leave. A second call finds nothing left to join.
    for (auto& t : _threads) toJoin.push_back(std::move(t));
    _threads.clear();
    for (auto& t : _finished) toJoin.push_back(std::move(t));
    _finished.clear();
    if (_timerThread.joinable()) toJoin.push_back(std::move(_timerThread));
  }
  _workCv.notify_all();
  _timerCv.notify_all();
  // The dropped items die here, outside the lock, in case their captures post or cancel.
  droppedQueue.clear();
  droppedTimers.clear();
  for (auto& t : toJoin) t.join();
}

bool WorkerPool::WaitIdle(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(_mutex);
  // An item that posts more work does so while still counted as busy, so the pool never looks idle
  // between the two. A timeout of 0 or less checks once without waiting.
  return _idleCv.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(0, timeoutMs)),
                          [this] { return _busy == 0 && _queue.empty(); });
}

int WorkerPool::BoundedCount() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _bounded;
}

int WorkerPool::ThreadCount() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return static_cast<int>(_threads.size());
}

int WorkerPool::BusyCount() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _busy;
}

int WorkerPool::QueuedCount() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return static_cast<int>(_queue.size());
}

void WorkerPool::EnqueueLocked(Item item) {
  _queue.push_back(std::move(item));
  // Idle threads are counted until they take an item, so this spawns exactly when every
  // thread is busy or already spoken for.
  if (static_cast<int>(_queue.size()) > _idle && static_cast<int>(_threads.size()) < _maxThreads) {
    SpawnLocked();
  } else {
    // With every thread busy and the cap reached nobody may hear this, which is fine: a worker
    // looks at the queue again before it waits.
    _workCv.notify_one();
  }
}

void WorkerPool::SpawnLocked() {
  try {
    // The new thread waits for the mutex held by the caller, so its handle is in _threads before
    // WorkerLoop can search for it.
    _threads.emplace_back([this] { WorkerLoop(); });
  } catch (const std::system_error& e) {
    PlatformLog(LogLevel::Error, std::string("worker pool: thread failed to start: ") + e.what());
    // The item stays queued; this offers it to a worker that is already waiting.
    _workCv.notify_one();
  }
}

std::vector<std::thread> WorkerPool::TakeFinishedLocked() {
  std::vector<std::thread> finished;
  finished.swap(_finished);
  return finished;
}

void WorkerPool::WorkerLoop() {
  ::pthread_setname_np(::pthread_self(), "zv-pool");
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    // The queue is checked before _stopped and before any wait, so a busy worker goes from item to
    // item without sleeping.
    if (!_queue.empty()) {
      Item item = std::move(_queue.front());
      _queue.pop_front();
      ++_busy;
      lock.unlock();
      RunItem(item);
      item.work = nullptr;  // captures die before the lock is taken again
      lock.lock();
      // Lowered only after the captures are gone, so once WaitIdle returns true the finished
      // items' captures are destroyed too.
      --_busy;
      if (item.bounded) --_bounded;
      if (_busy == 0 && _queue.empty()) _idleCv.notify_all();
      continue;
    }
    if (_stopped) return;
    ++_idle;
    bool woken = _workCv.wait_for(lock, _idleRetire, [this] { return !_queue.empty() || _stopped; });
    --_idle;
    // Not woken means a full idle period passed with nothing queued and no shutdown. The thread
    // cannot join itself, so it leaves its handle in _finished for a later Post, TryPost or
    // Shutdown. At the minimum it simply waits again.
    if (!woken && static_cast<int>(_threads.size()) > _minThreads) {
      auto self = std::find_if(_threads.begin(), _threads.end(),
                               [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
      if (self != _threads.end()) {
        _finished.push_back(std::move(*self));
        _threads.erase(self);
      }
      return;
    }
  }
}

void WorkerPool::TimerLoop() {
  ::pthread_setname_np(::pthread_self(), "zv-timer");
  std::unique_lock<std::mutex> lock(_mutex);
  while (!_stopped) {
    if (_timers.empty()) {
      _timerCv.wait(lock);
      continue;
    }
    auto first = _timers.begin();
    // Copied because the wait releases the mutex, and Cancel may erase the entry meanwhile. After
    // any wake-up the loop starts over from the earliest timer.
    TimePoint due = first->first.first;
    if (std::chrono::steady_clock::now() < due) {
      _timerCv.wait_until(lock, due);
      continue;
    }
    uint64_t id = first->first.second;
    Item item{id, std::move(first->second)};
    _timers.erase(first);
    _timerDue.erase(id);
    // The move from timer map to queue happens under one lock, so Cancel finds the item in one or
    // the other.
    EnqueueLocked(std::move(item));
  }
}

void WorkerPool::RunItem(Item& item) {
  std::string failure;
  try {
    item.work();
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // Copied so that the handler runs without the mutex and may itself use the pool; replacing the
    // handler meanwhile does not disturb this call.
    handler = _onError;
  }
  try {
    if (handler) {
      handler(failure);
    } else {
      PlatformLog(LogLevel::Error, "work item failed: " + failure);
    }
  } catch (...) {
    // A failing handler must not take the worker thread down.
  }
}

WorkerPool& SharedPool() {
  // Built on first use with the default limits; its destructor at program exit waits for running
  // items.
  static WorkerPool pool;
  return pool;
}

}  // namespace platform
