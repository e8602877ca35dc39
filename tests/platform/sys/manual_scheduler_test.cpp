// Manual scheduler: deterministic order of posted items and timers, cancel, nested posting.
#include "platform/sys/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::ManualScheduler;

// Runs posted items and timers on the test's own thread, with time moving only through AdvanceMs,
// so each order and time can be checked exactly. Items append to a log that is compared
// afterwards.
TEST(ManualScheduler, RunPendingRunsItemsPostedWhileRunning) {
  ManualScheduler s;
  std::vector<std::string> log;
  s.Post([&] {
    log.push_back("a");
    s.Post([&] { log.push_back("c"); });
  });
  s.Post([&] { log.push_back("b"); });
  EXPECT_EQ(s.PendingCount(), 2);
  // Counts c too, which was posted while a ran, and places it behind b.
  EXPECT_EQ(s.RunPending(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s.PendingCount(), 0);
}

TEST(ManualScheduler, AdvanceRunsDueTimersInOrderAtTheirDueTime) {
  ManualScheduler s;
  std::vector<std::string> log;
  // The label is copied because the parameter is gone when the timer runs; the time is read at the
  // run.
  auto at = [&](std::string label) { return [&, label] { log.push_back(label + "@" + std::to_string(s.NowMs())); }; };
  s.PostAfter(30, at("30"));
  s.PostAfter(10, at("10a"));
  uint64_t dropped = s.PostAfter(20, at("20x"));
  s.PostAfter(10, at("10b"));
  s.PostAfter(20, [&] {
    log.push_back("20@" + std::to_string(s.NowMs()));
    s.Post(at("posted-by-20"));       // runs before the next timer
    s.PostAfter(5, at("25-nested"));  // falls due inside the same step
    s.PostAfter(50, at("70-nested"));
  });
  s.Cancel(dropped);
  s.AdvanceMs(9);
  EXPECT_TRUE(log.empty());
  // Goes from 9 to 40: the nested timer at 20 + 5 = 25 runs inside this step, the one at 20 + 50 =
  // 70 stays pending.
  s.AdvanceMs(31);
  EXPECT_EQ(log, (std::vector<std::string>{"10a@10", "10b@10", "20@20", "posted-by-20@20", "25-nested@25", "30@30"}));
  EXPECT_EQ(s.NowMs(), 40);
  EXPECT_EQ(s.PendingCount(), 1);
  s.AdvanceMs(30);
  EXPECT_EQ(log.back(), "70-nested@70");
  EXPECT_EQ(s.PendingCount(), 0);
}

TEST(ManualScheduler, ZeroDelayWaitsForAdvanceAndCancelAfterRunIsHarmless) {
  ManualScheduler s;
  int ran = 0;
  uint64_t id = s.PostAfter(0, [&] { ++ran; });
  // A negative delay is due at once, like 0, yet waits for an advance.
  s.PostAfter(-10, [&] { ++ran; });
  EXPECT_EQ(s.RunPending(), 0);
  s.AdvanceMs(0);
  EXPECT_EQ(ran, 2);
  s.Cancel(id);
  s.Cancel(0);
  EXPECT_EQ(s.PendingCount(), 0);
}
