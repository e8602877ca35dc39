// The media-server operations the action engine calls; do-nothing until the media code plugs in.
#pragma once

#include <string>

struct ZvWidget;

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
  // Stores a media-list reply of the target.
  virtual void ApplyMediaList(const std::string& targetId, const std::string& text, const std::string& bytes) = 0;
};

class ZvNullMediaSeam : public ZvMediaSeam {
 public:
  std::string VxBaseUrlOf(const ZvWidget&) override { return {}; }
  void FireVxAct(const ZvWidget&, const std::string&, double) override {}
  void VxCommandTask(const std::string&, int, bool, const std::string&, double) override {}
  void QzCommandTask(const std::string&, bool, const std::string&, double) override {}
  void NotifyMediaQuery(const std::string&, bool) override {}
  void ApplyMediaList(const std::string&, const std::string&, const std::string&) override {}
};
