// The media-server operations of the run host: what the action engine and the panel's media grids
// call; do-nothing until the media code plugs in.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ZvWidget;

// The names one media-list reply gave; shared by every grid of its target, never changed.
using ZvMediaList = std::shared_ptr<const std::vector<std::string>>;

class ZvMediaSeam {
 public:
  virtual ~ZvMediaSeam() = default;
  // Base address of a player panel, "" when it has none.
  virtual std::string VxBaseUrlOf(const ZvWidget& player) = 0;
  // The name fallback's command to a player; pct >= 0 asks for a seek, negative for the command.
  // Runs on the thread that handles the widget event and must not block it.
  virtual void FireVxAct(const ZvWidget& player, const std::string& command, double pct) = 0;
  // The command task of a Vexlo player; called on a worker.
  virtual void VxCommandTask(const std::string& baseUrl, int win, bool seek, const std::string& command,
                             double pct) = 0;
  // The command task of a Qzora player; called on a worker.
  virtual void QzCommandTask(const std::string& baseUrl, bool seek, const std::string& command, double pct) = 0;
  // A media-list query of the target is about to go out.
  virtual void NotifyMediaQuery(const std::string& targetId, bool manual) = 0;
  // Stores a media-list reply of the target. Worker thread.
  virtual void ApplyMediaList(const std::string& targetId, const std::string& text, const std::string& bytes) = 0;
  // The page on screen was shown: each of its media grids asks its server for the list. UI thread.
  virtual void RequestMediaForPage() = 0;
  // The list last stored for a grid widget; none before its first reply. Any thread.
  virtual ZvMediaList MediaOf(const std::string& widgetId) = 0;
  // A grid cell was tapped: the name goes to the grid's server as a "send". UI thread.
  virtual void SendMedia(const std::string& widgetId, const std::string& mediaName) = 0;
};

class ZvNullMediaSeam : public ZvMediaSeam {
 public:
  std::string VxBaseUrlOf(const ZvWidget&) override { return {}; }
  void FireVxAct(const ZvWidget&, const std::string&, double) override {}
  void VxCommandTask(const std::string&, int, bool, const std::string&, double) override {}
  void QzCommandTask(const std::string&, bool, const std::string&, double) override {}
  void NotifyMediaQuery(const std::string&, bool) override {}
  void ApplyMediaList(const std::string&, const std::string&, const std::string&) override {}
  void RequestMediaForPage() override {}
  ZvMediaList MediaOf(const std::string&) override { return nullptr; }
  void SendMedia(const std::string&, const std::string&) override {}
};
