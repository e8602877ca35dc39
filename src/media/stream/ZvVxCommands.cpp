// The command requests of a player panel and how their replies show.
#include "media/stream/ZvVxCommands.h"

#include "media/stream/ZvVxBridge.h"
#include "media/stream/ZvVxRequests.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"

namespace {

void Ignore(const std::string&) {}

}  // namespace

ZvVxCommands::ZvVxCommands(ZvVxBridge& bridge, ZvVxPanelSide& side) : _bridge(bridge), _side(side) {}

void ZvVxCommands::ShowPlayOutcome(const std::string& reply, const std::string& okText) {
  // A successful POST with an empty body comes back as a bare "__ERR__".
  if (reply == ZvVxReply::kErr) {
    if (!okText.empty()) _side.VxStat(okText, "");
  } else if (ZvVxReply::IsErr(reply)) {
    _side.VxStat("播放失败：" + reply.substr(std::string(ZvVxReply::kErr).size()), "");
  } else if (reply == ZvVxReply::kNeedLogin) {
    _side.VxStat("播放失败：HTTP 401", "");
  } else if (!okText.empty()) {
    _side.VxStat(okText, "");
  }
}

std::shared_ptr<ZvVxCall> ZvVxCommands::VxPlay(const std::string& baseUrl, const ZvWidget& w, const std::string& rel) {
  _side.VxStat("", "");
  if (w.IsQz()) {
    const std::string& libId = _side.QzCacheOf(w).libId;
    return _bridge.VxHttp(baseUrl + ZvVxRequests::QzPlayPath(libId.empty() ? "main" : libId, rel), "", Ignore, "");
  }
  std::weak_ptr<int> life = _life;
  return _bridge.VxHttp(
      baseUrl + ZvVxRequests::kVxPlayPath, ZvVxRequests::VxPlayBody(_side.VxRtOf(w).win, rel),
      [this, life](const std::string& reply) {
        if (!life.expired()) ShowPlayOutcome(reply, "");
      },
      "");
}

std::shared_ptr<ZvVxCall> ZvVxCommands::VxPlayGroup(const std::string& baseUrl, const ZvWidget& w,
                                                    const std::string& group) {
  if (group.empty()) return nullptr;
  std::weak_ptr<int> life = _life;
  std::string okText = "播放组：" + group;
  if (w.IsQz()) {
    return _bridge.VxHttp(
        baseUrl + ZvVxRequests::QzCmdPath("列表 " + group), "",
        [this, life, okText](const std::string&) {
          if (!life.expired()) _side.VxStat(okText, "");
        },
        "");
  }
  return _bridge.VxHttp(
      baseUrl + ZvVxRequests::kVxPlayGroupPath, ZvVxRequests::VxPlayGroupBody(_side.VxRtOf(w).win, group),
      [this, life, okText](const std::string& reply) {
        if (!life.expired()) ShowPlayOutcome(reply, okText);
      },
      "");
}

std::shared_ptr<ZvVxCall> ZvVxCommands::VxCtlOn(const ZvWidget& control, const std::string& act) {
  const ZvProject* project = _side.Project();
  if (!project) return nullptr;
  const ZvWidget* owner = project->FindWidgetById(control.vxOwner.empty() ? control.id : control.vxOwner);
  if (!owner) return nullptr;
  std::string base = ZvVxRequests::VxBaseUrl(project, owner);
  if (base.empty()) return nullptr;
  if (owner->IsQz()) {
    std::string cmd = ZvWidget::QzCmd(act);
    if (cmd.empty()) return nullptr;
    return _bridge.VxHttp(base + ZvVxRequests::QzCmdPath(cmd), "", Ignore, "");
  }
  return _bridge.VxHttp(base + ZvVxRequests::kVxPlayCtlPath, ZvVxRequests::VxCtlBody(_side.VxRtOf(*owner).win, act),
                        Ignore, "");
}

std::shared_ptr<ZvVxCall> ZvVxCommands::VxSeekTo(const ZvWidget& panel, double sec) {
  std::string base = ZvVxRequests::VxBaseUrl(_side.Project(), &panel);
  if (base.empty()) return nullptr;
  if (panel.IsQz()) return _bridge.VxHttp(base + ZvVxRequests::QzCmdPath(ZvVxRequests::QzSeekCmd(sec)), "", Ignore, "");
  return _bridge.VxHttp(base + ZvVxRequests::kVxPlayCtlPath,
                        ZvVxRequests::VxCtlBody(_side.VxRtOf(panel).win, ZvVxRequests::VxSeekAct(sec)), Ignore, "");
}
