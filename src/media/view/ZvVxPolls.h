// The state polls of the media-player panels: the all-panels poll every 1 s (one request at a
// time over every owner of the project), the Qzora state poll and the poll of each control bar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class WidgetUI;
class ZvVxPanels;
struct ZvProject;
struct ZvWidget;

// UI thread only.
class ZvVxPolls {
 public:
  static constexpr double kPollSeconds = 1.0;

  explicit ZvVxPolls(ZvVxPanels& panels) : _p(panels) {}
  ~ZvVxPolls();
  ZvVxPolls(const ZvVxPolls&) = delete;
  ZvVxPolls& operator=(const ZvVxPolls&) = delete;

  // Starts the all-panels poll the first time; later calls do nothing.
  void EnsureVxPollAll();
  bool PollAllRunning() const { return _vxPollAllCo != 0; }
  // One Qzora state poll: a failure keeps the state, a reply that is not JSON resets it. done runs
  // once it is over (at once without an address).
  void QzPollOne(const ZvWidget& panel, std::function<void()> done);
  // One Vexlo state poll of a panel's window; a failure resets the state.
  void VxPollOne(const ZvWidget& panel, std::function<void()> done);
  // The poll of one control bar; it ends with the bar's object.
  void VxPollState(const std::shared_ptr<WidgetUI>& bar);

  // The panels a project's widgets own or follow, without duplicates, in the order first met.
  static std::vector<std::string> OwnersOf(const ZvProject& project);

 private:
  struct PollAll;

  ZvVxPanels& _p;
  uint64_t _vxPollAllCo = 0;
};
