// The boot of a media-player panel (address checks, media list, login, windows; or the Qzora
// libraries, items and state) with its status texts, and the retry loop every 2 s after a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class WidgetUI;
class ZvVxPanels;

// UI thread only. A boot run is a chain of requests; it ends by building the grid and bars of
// the panel (into nothing when the panel's object is gone) and clearing its status line.
class ZvVxBoot {
 public:
  static constexpr double kRetrySeconds = 2.0;
  using Done = std::function<void(bool ok)>;

  explicit ZvVxBoot(ZvVxPanels& panels) : _p(panels) {}
  ~ZvVxBoot();
  ZvVxBoot(const ZvVxBoot&) = delete;
  ZvVxBoot& operator=(const ZvVxBoot&) = delete;

  // One boot run; success cancels the panel's retry loop, a failure makes sure one runs.
  void VxBoot(const std::shared_ptr<WidgetUI>& ui);
  // One boot run of a Vexlo panel (a Qzora panel runs QzBootCore); done gets whether it reached its end.
  void VxBootCore(const std::shared_ptr<WidgetUI>& ui, Done done);
  void QzBootCore(const std::shared_ptr<WidgetUI>& ui, Done done);

  // Starts the panel's retry loop unless a loop for this very panel object runs; a loop left by
  // a panel object that is gone is replaced.
  void EnsureVxBootRetry(const std::shared_ptr<WidgetUI>& ui);
  void CancelVxBootRetry(const std::string& panelId);
  bool RetryRunning(const std::string& panelId) const { return _vxRetryCo.count(panelId) != 0; }

 private:
  struct Loop {
    uint64_t routine = 0;
    uint64_t token = 0;
  };
  struct LoopState;
  void EndLoop(const std::string& panelId, uint64_t token);

  ZvVxPanels& _p;
  std::map<std::string, Loop, std::less<>> _vxRetryCo;
  std::map<std::string, std::shared_ptr<WidgetUI>, std::less<>> _vxRetryUi;
  uint64_t _nextToken = 1;
};
