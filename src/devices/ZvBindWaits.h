// Reply windows after a "send": 1200 ms later every widget bound to the target shows its off look.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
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
  // Removes the waits whose deadline has come (walking from the last opened to the first) and
  // returns their widget ids in that order.
  std::vector<std::string> TakeExpired(int64_t nowMs);
  // Every wait, in the order they were opened.
  std::vector<ZvBindWait> Snapshot() const;

 private:
  struct Wait {
    uint64_t order = 0;  // when it was opened, among all targets
    ZvBindWait wait;
    std::unordered_set<std::string> listed;  // wait.widgets, for joining without repeats
  };

  mutable std::mutex _bindLock;
  uint64_t _opened = 0;
  // Each target's waits, the first opened first: finding the open one reads only its target's.
  std::unordered_map<std::string, std::vector<Wait>> _byTarget;
  // Every wait by deadline, so taking the expired ones reads only those.
  std::set<std::tuple<int64_t, uint64_t, std::string>> _byDeadline;
};
