// Runs command sets: one node per step, following the edges after their delays.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class ZvHost;

class ZvCmdSetRunner {
 public:
  // Steps a branch may take in a row with no delay between them before it is stopped.
  static constexpr int kMaxUndelayedSteps = 4096;

  explicit ZvCmdSetRunner(ZvHost& host) : _host(host), _inflight(std::make_shared<std::atomic<int>>(0)) {}

  // One step, counted as in transit while it runs. `undelayed` is the number of steps before it
  // in this branch reached without a pause.
  void StepCmdSet(const std::string& setId, const std::string& nodeId, int depth, bool single,
                  const std::string& groupId, int undelayed = 0);
  int Inflight() const { return _inflight->load(); }

 private:
  struct StepArgs {
    std::string setId, nodeId;
    int depth = 0;
    bool single = false;
    std::string groupId;
    int undelayed = 0;
  };
  void StepCmdSetCore(const StepArgs& s);
  // Counts the step at once and runs it on the pool after delayMs.
  void Schedule(int64_t delayMs, StepArgs s);

  ZvHost& _host;
  // Shared with queued steps, which may outlive the runner.
  std::shared_ptr<std::atomic<int>> _inflight;
};
