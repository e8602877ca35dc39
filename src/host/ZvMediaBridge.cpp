// The run host's media seam: media-player commands, each a background task with 3000 ms exchanges
// whose outcome is not reported (the panel learns the new state from its next poll), and the
// media lists of the grids.
#include "host/ZvMediaBridge.h"

#include <exception>

#include "host/ZvHost.h"
#include "host/ZvHostLife.h"
#include "host/ZvMediaLists.h"
#include "host/ZvMediaSeam.h"
#include "media/stream/ZvHttp.h"
#include "media/stream/ZvVxRequests.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "platform/sys/Scheduler.h"

namespace {

constexpr int kCommandMs = 3000;

// The parsed JSON object of a reply body; none for no body or another value.
std::optional<Json> ObjectOf(const std::optional<std::string>& body) {
  if (!body) return std::nullopt;
  auto j = ZvJson::Parse(*body, nullptr);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

double NumberOf(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

class MediaSeam : public ZvMediaSeam {
 public:
  MediaSeam(std::shared_ptr<ZvHostLife> life, platform::Scheduler& pool)
      : _life(life), _pool(pool), _lists(life, pool) {}

  std::string VxBaseUrlOf(const ZvWidget& player) override {
    auto lease = _life->Enter();
    std::shared_ptr<const ZvProject> project = lease ? lease->Project() : nullptr;
    return ZvVxRequests::VxBaseUrl(project.get(), &player);
  }

  void FireVxAct(const ZvWidget& player, const std::string& command, double pct) override {
    const std::string base = VxBaseUrlOf(player);
    if (base.empty()) {
      ZvHost::DiagRun("兜底：Vexlo 没配 IP");
      return;
    }
    auto lease = _life->Enter();
    if (!lease) return;
    const int win = lease->VxWinOf(&player);
    ZvHost::DiagRun("兜底(名字→指令) → " + base + " win=" + std::to_string(win) + " " + command);
    const bool seek = pct >= 0;
    // A Qzora player gets the Qzora command, and a seek only once its state gives a video duration.
    if (player.IsQz()) {
      _pool.Post([base, seek, command, pct] { QzTask(base, seek, command, pct); });
    } else {
      _pool.Post([base, win, seek, command, pct] { VxTask(base, win, seek, command, pct); });
    }
  }

  void VxCommandTask(const std::string& baseUrl, int win, bool seek, const std::string& command, double pct) override {
    VxTask(baseUrl, win, seek, command, pct);
  }

  void QzCommandTask(const std::string& baseUrl, bool seek, const std::string& command, double pct) override {
    QzTask(baseUrl, seek, command, pct);
  }

  void NotifyMediaQuery(const std::string& targetId, bool manual) override {
    _lists.NotifyMediaQuery(targetId, manual);
  }
  void ApplyMediaList(const std::string& targetId, const std::string& text, const std::string& bytes) override {
    _lists.ApplyMediaList(targetId, text, bytes);
  }
  void RequestMediaForPage() override { _lists.RequestMediaForPage(); }
  ZvMediaList MediaOf(const std::string& widgetId) override { return _lists.MediaOf(widgetId); }
  void SendMedia(const std::string& widgetId, const std::string& mediaName) override {
    _lists.SendMedia(widgetId, mediaName);
  }

 private:
  static void VxTask(const std::string& base, int win, bool seek, const std::string& command, double pct) {
    try {
      std::string act = command;
      if (seek) {
        auto state = ObjectOf(ZvHttp::Get(base + ZvVxRequests::VxStatePath(win), kCommandMs));
        if (state && NumberOf(*state, "durSec") > 0.1)
          act = ZvVxRequests::VxSeekAct(pct / 100 * NumberOf(*state, "durSec"));
      }
      if (act.empty()) return;
      ZvHttp::Post(base + ZvVxRequests::kVxPlayCtlPath, ZvVxRequests::VxCtlBody(win, act), kCommandMs, "");
    } catch (const std::exception& e) {
      ZvLog::E("播控指令异常: {0}", e.what());
    }
  }

  static void QzTask(const std::string& base, bool seek, const std::string& command, double pct) {
    try {
      std::string cmd;
      if (seek) {
        // A seek goes out whatever its command word, once the state gives a video's duration.
        auto state = ObjectOf(ZvHttp::Get(base + ZvVxRequests::kQzStatePath, kCommandMs));
        auto pb = state ? state->find("playback") : Json::iterator();
        if (!state || pb == state->end() || !pb->is_object()) return;
        const double dur = NumberOf(*pb, "duration");
        auto video = pb->find("video");
        if (dur <= 0.1 || video == pb->end() || !video->is_boolean() || !video->get<bool>()) return;
        cmd = ZvVxRequests::QzSeekCmd(pct / 100 * dur);
      } else {
        cmd = ZvWidget::QzCmd(command);
      }
      if (cmd.empty()) return;
      ZvHttp::Get(base + ZvVxRequests::QzCmdPath(cmd), kCommandMs);
    } catch (const std::exception& e) {
      ZvLog::E("Qzora 指令异常: {0}", e.what());
    }
  }

  std::shared_ptr<ZvHostLife> _life;
  platform::Scheduler& _pool;
  ZvMediaLists _lists;
};

}  // namespace

std::shared_ptr<ZvMediaSeam> MakeMediaBridge(ZvHost& host) {
  return std::make_shared<MediaSeam>(host.Lifetime(), host.Pool());
}
