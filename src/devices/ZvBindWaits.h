// Reply windows after a "send": 1200 ms later every widget bound to the target shows its off look.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct ZvProject;

struct ZvBindWait {
  std::string targetId;
  int64_t deadline = 0;
  std::vector<std::string> widgets;  // without repeats
};

class ZvBindWaits {
 public:
  static constexpr int64_t kWaitMs = 1200;

  // Opens a wait for the target or joins the first open one (its deadline stays), and adds every
  // widget with an enabled binding to that target. Any thread.
  void RegisterBindWait(const ZvProject* project, const std::string& targetId, int64_t nowMs);
  // Removes the waits whose deadline has come (walking from the last to the first) and returns
  // their widget ids in that order.
  std::vector<std::string> TakeExpired(int64_t nowMs);
  std::vector<ZvBindWait> Snapshot() const;

 private:
  mutable std::mutex _bindLock;
  std::vector<ZvBindWait> _bindWaits;
};
