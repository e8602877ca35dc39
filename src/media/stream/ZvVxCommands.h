// The four command requests a player panel sends: play a file, play a group, a control-bar
// command and a seek; each returns the call the UI thread polls once a frame (none: nothing sent).
#pragma once

#include <memory>
#include <string>

#include "media/stream/ZvVxRt.h"

struct ZvProject;
struct ZvWidget;
class ZvVxBridge;
class ZvVxCall;

// What the command requests ask of the panel that sends them; UI thread only.
class ZvVxPanelSide {
 public:
  virtual ~ZvVxPanelSide() = default;
  // The project on screen, or nullptr.
  virtual const ZvProject* Project() const = 0;
  // The live state of a player panel, made on first use.
  virtual const ZvVxRt& VxRtOf(const ZvWidget& panel) = 0;
  virtual const ZvQzCache& QzCacheOf(const ZvWidget& panel) = 0;
  // Shows a status text on a panel; an empty oid means the shared status line.
  virtual void VxStat(const std::string& msg, const std::string& oid) = 0;
};

// A Qzora owner gets Qzora requests everywhere: control-bar commands go out as "/api/cmd" with
// the mapped command, seeks as "seek " and the seconds with one decimal.
class ZvVxCommands {
 public:
  // Both must outlive this object; the calls it returns stop touching the side once it is gone.
  ZvVxCommands(ZvVxBridge& bridge, ZvVxPanelSide& side);

  // Plays one file: the status is cleared first, a failed Vexlo play shows "播放失败：" and why.
  std::shared_ptr<ZvVxCall> VxPlay(const std::string& baseUrl, const ZvWidget& w, const std::string& rel);
  // Plays a group (nothing for an empty group); after the reply "播放组：" and the group, or for a
  // failed Vexlo request "播放失败：" and why.
  std::shared_ptr<ZvVxCall> VxPlayGroup(const std::string& baseUrl, const ZvWidget& w, const std::string& group);
  // A control-bar command to the bar's owner panel (its "vxOwner", else the bar itself).
  std::shared_ptr<ZvVxCall> VxCtlOn(const ZvWidget& control, const std::string& act);
  // A seek of a player panel to sec seconds.
  std::shared_ptr<ZvVxCall> VxSeekTo(const ZvWidget& panel, double sec);

 private:
  void ShowPlayOutcome(const std::string& reply, const std::string& okText);

  ZvVxBridge& _bridge;
  ZvVxPanelSide& _side;
  std::shared_ptr<int> _life = std::make_shared<int>(0);
};
