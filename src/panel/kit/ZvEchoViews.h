// The echo views as pages, popups, tab bars and the frame loop call them; the do-nothing form
// serves parts and tests that run without them. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The echo counters of the frame self-check: sums over the pooled streams since the last reading,
// and the largest smoothed decode time.
struct ZvEchoFrameStats {
  int64_t received = 0;
  int64_t decoded = 0;
  int64_t skipped = 0;
  double maxDecodeMs = 0;
};

class ZvEchoViews {
 public:
  virtual ~ZvEchoViews() = default;

  // A page rebuild emptied the built-widget table: full screen ends without restoring anything
  // and the echo use maps of the last build are cleared.
  virtual void ClearForRebuild() = 0;
  // The new page's widgets are built: pooled streams that no view of this build claims are
  // stopped and destroyed.
  virtual void SweepAfterRebuild() = 0;
  // A popup layer is about to close; its widgets are still built: full screen showing one of them
  // ends first, so the view goes back to its place while it still exists.
  virtual void LeaveFullScreenOf(const std::vector<std::string>& closingIds) = 0;
  // The closed layer's ids have left the built-widget table: streams that no widget outside the
  // layer maps to are stopped and destroyed, and the layer's ids leave the echo maps.
  virtual void SweepOnPopupClose(const std::vector<std::string>& closedIds) = 0;
  // Streams follow the visibility of their views (every 0.3 s, after each tab visibility pass).
  virtual void SyncEchoViews() = 0;
  // The panel goes down: every pooled stream stops, before the run host does.
  virtual void StopStreams() = 0;
  // Once per frame, right after the run host's tick: every pooled stream's frame step.
  virtual void FrameStep() = 0;
  // Reads and resets the streams' counters (the 5 s self-check only).
  virtual ZvEchoFrameStats TakeFrameStats() = 0;
};

class ZvNullEchoViews : public ZvEchoViews {
 public:
  void ClearForRebuild() override {}
  void SweepAfterRebuild() override {}
  void LeaveFullScreenOf(const std::vector<std::string>&) override {}
  void SweepOnPopupClose(const std::vector<std::string>&) override {}
  void SyncEchoViews() override {}
  void StopStreams() override {}
  void FrameStep() override {}
  ZvEchoFrameStats TakeFrameStats() override { return {}; }
};
