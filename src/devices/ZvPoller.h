// State polling: once per frame on the UI thread, starts the polls whose period has passed.
#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ZvDeviceCore;
struct ZvProject;
struct ZvWidget;

// The bound widgets of a project are listed once, the first frame the project is current, with
// their due times in a heap: a frame touches only the widgets that are due, so an idle frame
// costs the same however large the project is.
class ZvPoller {
 public:
  static constexpr int kMinPeriodMs = 200;

  explicit ZvPoller(std::shared_ptr<ZvDeviceCore> core);
  ~ZvPoller();

  // UI thread only. A widget's poll waits while its previous one is still running, and a poll
  // that finds no free worker of the polls' share waits for its next due time; neither reports
  // anything. The silence of a command poll that ended without a reply is reported just
  // before the next command is sent.
  void TickTogglePoll();
  // UI thread only: the off look for every widget of the waits whose deadline has come.
  void TickBindTimeout();

 private:
  enum class Kind { Watch, Ping, Pjlink, Command };
  struct Poll {
    std::shared_ptr<const ZvWidget> widget;  // keeps its project alive
    Kind kind = Kind::Command;
    std::string probeHost;  // ping and PJLink
    int64_t periodMs = kMinPeriodMs;
  };
  // (due time, index in _polls); the smallest due time on top.
  using Due = std::pair<int64_t, size_t>;

  void Rebuild(const std::shared_ptr<const ZvProject>& project, int64_t now);
  void Start(const Poll& poll, int64_t now);

  std::shared_ptr<ZvDeviceCore> _core;
  std::shared_ptr<const ZvProject> _listed;  // the project _polls was built from
  std::vector<Poll> _polls;                  // in document order
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> _due;
  std::vector<size_t> _dueNow;                        // reused each frame
  std::unordered_map<std::string, int64_t> _pollDue;  // widget id -> host time of its next poll
};
