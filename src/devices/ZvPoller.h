// State polling: once per frame on the UI thread, starts the polls whose period has passed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class ZvDeviceCore;

class ZvPoller {
 public:
  static constexpr int kMinPeriodMs = 200;

  explicit ZvPoller(std::shared_ptr<ZvDeviceCore> core);

  // UI thread only. A widget's poll is skipped while its previous one is still running, so
  // silent devices never fill the pool; the silence report still comes at every due time.
  void TickTogglePoll();
  // UI thread only: the off look for every widget of the waits whose deadline has come.
  void TickBindTimeout();

 private:
  // True when the widget's poll is due now (and schedules the next one); the first sight of a
  // widget only schedules it.
  bool DueNow(const std::string& widgetId, int64_t now, int64_t periodMs);
  std::shared_ptr<ZvDeviceCore> _core;
  std::unordered_map<std::string, int64_t> _pollDue;  // widget id -> host time of its next poll
};
