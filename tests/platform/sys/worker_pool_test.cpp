// Worker pool: growth under blocking work, queueing at the cap, timers, cancel, shutdown, failures.
#include "platform/sys/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Wait.h"

using platform::WorkerPool;
using testwait::Counter;
using testwait::Eventually;
using testwait::Gate;

TEST(WorkerPool, BlockingItemsAllProgressBecauseThePoolGrows) {
  WorkerPool pool;  // the defaults: 16 kept, up to 64
  constexpr int kItems = 40;
  Counter started;
  std::atomic<int> sawAll{0};
  for (int i = 0; i < kItems; ++i) {
    pool.Post([&] {
      started.Add();
      // Each item blocks until every item has started: only a pool that grew gets there.
      if (started.WaitFor(kItems)) sawAll.fetch_add(1);
    });
  }
  ASSERT_TRUE(started.WaitFor(kItems));
  pool.Shutdown();
  EXPECT_EQ(sawAll.load(), kItems);
}

TEST(WorkerPool, QueuesInOrderOnceTheCapIsReached) {
  WorkerPool pool(2, 3);
  Gate gate;
  Counter started;
  std::mutex orderLock;
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    pool.Post([&, i] {
      {
        std::lock_guard<std::mutex> lock(orderLock);
        order.push_back(i);
      }
      started.Add();
      gate.Wait();
    });
  }
  ASSERT_TRUE(started.WaitFor(3));
  EXPECT_EQ(pool.ThreadCount(), 3);
  EXPECT_EQ(pool.QueuedCount(), 2);
  EXPECT_EQ(started.Get(), 3);
  gate.Open();
  ASSERT_TRUE(started.WaitFor(5));
  pool.Shutdown();
  std::lock_guard<std::mutex> lock(orderLock);
  ASSERT_EQ(order.size(), 5u);
  // The first three to start are the first three posted; the queued two follow.
  std::vector<int> firstThree(order.begin(), order.begin() + 3);
  std::sort(firstThree.begin(), firstThree.end());
  EXPECT_EQ(firstThree, (std::vector<int>{0, 1, 2}));
}

TEST(WorkerPool, TimersRunInDueOrderTiesInPostOrder) {
  WorkerPool pool(1, 1);  // one thread, so the run order is the order the timer thread posts in
  std::mutex lock;
  std::vector<std::string> order;
  Counter done;
  auto record = [&](std::string label) {
    return [&, label] {
      {
        std::lock_guard<std::mutex> g(lock);
        order.push_back(label);
      }
      done.Add();
    };
  };
  // Due times are taken when posting; the gaps are wide so a slow, loaded machine that takes a
  // while between two posts cannot swap two due times.
  pool.PostAfter(1100, record("late"));
  pool.PostAfter(100, record("soon-a"));
  pool.PostAfter(600, record("middle"));
  pool.PostAfter(100, record("soon-b"));
  pool.PostAfter(-5, record("now"));
  ASSERT_TRUE(done.WaitFor(5));
  pool.Shutdown();
  EXPECT_EQ(order, (std::vector<std::string>{"now", "soon-a", "soon-b", "middle", "late"}));
}

TEST(WorkerPool, CancelDropsWaitingAndQueuedTimers) {
  WorkerPool pool(1, 1);
  std::atomic<int> cancelledRan{0};
  // Still waiting on the timer heap.
  uint64_t waiting = pool.PostAfter(20, [&] { cancelledRan.fetch_add(1); });
  pool.Cancel(waiting);
  // Already due and queued behind a busy thread.
  Gate gate;
  Counter blockerStarted;
  pool.Post([&] {
    blockerStarted.Add();
    gate.Wait();
  });
  ASSERT_TRUE(blockerStarted.WaitFor(1));
  uint64_t queued = pool.PostAfter(0, [&] { cancelledRan.fetch_add(1); });
  ASSERT_TRUE(Eventually([&] { return pool.QueuedCount() == 1; }));
  pool.Cancel(queued);
  EXPECT_EQ(pool.QueuedCount(), 0);
  gate.Open();
  Counter later;
  pool.PostAfter(60, [&] { later.Add(); });
  ASSERT_TRUE(later.WaitFor(1));
  pool.Cancel(987654);  // unknown ids are ignored
  pool.Shutdown();
  EXPECT_EQ(cancelledRan.load(), 0);
}

TEST(WorkerPool, ShutdownDropsTimersAndQueuedWorkThenRefusesMore) {
  WorkerPool pool(1, 1);
  Gate gate;
  Counter blockerStarted;
  std::atomic<int> droppedRan{0};
  pool.Post([&] {
    blockerStarted.Add();
    gate.Wait();
  });
  ASSERT_TRUE(blockerStarted.WaitFor(1));
  pool.Post([&] { droppedRan.fetch_add(1); });
  pool.PostAfter(600000, [&] { droppedRan.fetch_add(1); });
  pool.PostAfter(0, [&] { droppedRan.fetch_add(1); });
  std::thread stopper([&] { pool.Shutdown(); });
  // Shutdown empties the queue at once and then waits for the running item.
  ASSERT_TRUE(Eventually([&] { return pool.QueuedCount() == 0; }));
  gate.Open();
  stopper.join();
  EXPECT_EQ(droppedRan.load(), 0);
  EXPECT_EQ(pool.ThreadCount(), 0);
  EXPECT_EQ(pool.PostAfter(0, [&] { droppedRan.fetch_add(1); }), 0u);
  pool.Post([&] { droppedRan.fetch_add(1); });
  EXPECT_EQ(droppedRan.load(), 0);
}

TEST(WorkerPool, ThrowingItemsAreReportedAndTheThreadGoesOn) {
  WorkerPool pool(1, 1);
  std::mutex lock;
  std::vector<std::string> errors;
  pool.SetErrorHandler([&](const std::string& what) {
    std::lock_guard<std::mutex> g(lock);
    errors.push_back(what);
  });
  Counter done;
  pool.Post([] { throw std::runtime_error("boom"); });
  pool.Post([] { throw 42; });
  pool.PostAfter(1, [] { throw std::logic_error("late"); });
  pool.PostAfter(30, [&] { done.Add(); });
  ASSERT_TRUE(done.WaitFor(1));
  pool.Shutdown();
  EXPECT_EQ(errors, (std::vector<std::string>{"boom", "unknown exception", "late"}));
}

TEST(WorkerPool, IdleThreadsAboveTheMinimumRetire) {
  WorkerPool pool(1, 8, 20);
  Gate gate;
  Counter started;
  for (int i = 0; i < 4; ++i) {
    pool.Post([&] {
      started.Add();
      gate.Wait();
    });
  }
  ASSERT_TRUE(started.WaitFor(4));
  EXPECT_EQ(pool.ThreadCount(), 4);
  gate.Open();
  EXPECT_TRUE(Eventually([&] { return pool.ThreadCount() == 1; }));
  Counter after;
  pool.Post([&] { after.Add(); });
  EXPECT_TRUE(after.WaitFor(1));
  pool.Shutdown();
}

TEST(WorkerPool, SetMinThreadsRaisesTheCapWhenNeeded) {
  WorkerPool pool(1, 2, 20);
  pool.SetMinThreads(3, 5);
  Gate gate;
  Counter started;
  for (int i = 0; i < 5; ++i) {
    pool.Post([&] {
      started.Add();
      gate.Wait();
    });
  }
  ASSERT_TRUE(started.WaitFor(5));
  gate.Open();
  // Nobody retires below the raised minimum; give retirement a chance to (wrongly) happen.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(pool.ThreadCount(), 5);
  pool.Shutdown();
}

TEST(WorkerPool, HugeDelaysWaitInsteadOfFiringOrOverflowing) {
  WorkerPool pool(1, 1);
  std::atomic<int> ran{0};
  pool.PostAfter(INT64_MAX, [&] { ran.fetch_add(1); });
  Counter marker;
  pool.PostAfter(10, [&] { marker.Add(); });
  ASSERT_TRUE(marker.WaitFor(1));
  pool.Shutdown();
  EXPECT_EQ(ran.load(), 0);
}

// An item that tells it started, then waits for the gate.
std::function<void()> Blocked(Gate& gate, Counter& started) {
  return [&gate, &started] {
    started.Add();
    gate.Wait();
  };
}

// Repeating work (state polls) gets its bounded share and is never queued: when the share is
// used up, or no thread is free at the cap, TryPost refuses and drops the item. Posted work
// still finds threads beside a full share.
TEST(WorkerPool, TryPostRunsOnlyOnAFreeThreadOfItsShare) {
  WorkerPool pool(2, 6);
  pool.SetBoundedShare(3);
  Gate polls;
  Counter pollsStarted;
  int refused = 0;
  for (int i = 0; i < 5; ++i) {
    bool taken = pool.TryPost(Blocked(polls, pollsStarted));
    refused += !taken;
  }
  EXPECT_EQ(refused, 2);
  ASSERT_TRUE(pollsStarted.WaitFor(3));
  EXPECT_EQ(pool.BoundedCount(), 3);
  EXPECT_EQ(pool.QueuedCount(), 0);
  // Clicks are never behind the polls: three more threads serve them at once.
  Gate clicks;
  Counter clicksStarted;
  for (int i = 0; i < 3; ++i) pool.Post(Blocked(clicks, clicksStarted));
  ASSERT_TRUE(clicksStarted.WaitFor(3));
  EXPECT_EQ(pool.ThreadCount(), 6);
  polls.Open();
  ASSERT_TRUE(Eventually([&] { return pool.BoundedCount() == 0; }));
  std::atomic<int> late{0};
  ASSERT_TRUE(Eventually([&] { return pool.BusyCount() == 3; }));
  EXPECT_TRUE(pool.TryPost([&] { late.fetch_add(1); }));  // three threads are free again
  clicks.Open();
  EXPECT_TRUE(pool.WaitIdle(10000));
  EXPECT_EQ(late.load(), 1);
  pool.Shutdown();
  EXPECT_FALSE(pool.TryPost([] {}));
}

TEST(WorkerPool, TryPostNeverWaitsBehindQueuedItems) {
  WorkerPool pool(1, 1);
  Gate gate;
  Counter started;
  pool.Post(Blocked(gate, started));
  ASSERT_TRUE(started.WaitFor(1));
  pool.Post([] {});  // queued behind the running one
  EXPECT_EQ(pool.QueuedCount(), 1);
  EXPECT_FALSE(pool.TryPost([] {}));
  EXPECT_EQ(pool.QueuedCount(), 1);
  gate.Open();
  pool.Shutdown();
}

// WaitIdle gives up at its limit while an item still runs and never joins it.
TEST(WorkerPool, WaitIdleIsBounded) {
  WorkerPool pool(1, 2);
  EXPECT_TRUE(pool.WaitIdle(0));
  Gate gate;
  Counter started;
  pool.Post(Blocked(gate, started));
  ASSERT_TRUE(started.WaitFor(1));
  EXPECT_FALSE(pool.WaitIdle(20));
  gate.Open();
  EXPECT_TRUE(pool.WaitIdle(10000));
  pool.Shutdown();
}
