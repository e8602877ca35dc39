// The live state of the media-player panels.
#include "media/view/ZvVxState.h"

#include <algorithm>
#include <cmath>

#include "model/ZvProject.h"
#include "model/ZvWidget.h"

namespace {

int KindOf(const ZvWidget& w) {
  const std::string& k = w.IsQz() ? w.qzKind : w.vxKind;
  if (k == (w.IsQz() ? "main" : "media")) return 1;
  if (k == "group") return 2;
  return 0;
}

// Integers from a server are taken within a sane range, so no conversion overflows.
int IntOf(double v) { return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9)); }

}  // namespace

ZvVxRt& ZvVxState::VxRtOf(const ZvWidget& panel) {
  if (auto it = _vxRts.find(panel.id); it != _vxRts.end()) return it->second;
  ZvVxRt rt;
  rt.kind = KindOf(panel);
  rt.group = panel.IsQz() ? panel.qzGroup : panel.vxGroup;
  rt.win = panel.vxWin < 2 ? 1 : panel.vxWin;
  std::lock_guard lock(_lock);
  return _vxRts.emplace(panel.id, std::move(rt)).first->second;
}

ZvQzCache& ZvVxState::QzCacheOf(const ZvWidget& panel) { return _qzCaches[panel.id]; }

void ZvVxState::SetWin(ZvVxRt& rt, int win) {
  std::lock_guard lock(_lock);
  rt.win = win < 2 ? 1 : win;
}

int ZvVxState::WinOf(std::string_view panelId) const {
  if (panelId.empty()) return 0;
  std::lock_guard lock(_lock);
  auto it = _vxRts.find(panelId);
  return it == _vxRts.end() ? 0 : it->second.win;
}

const ZvWidget* ZvVxState::VxRtOwnerOf(const ZvProject* project, const ZvWidget& follower) {
  if (!project) return nullptr;
  return project->FindWidgetById(follower.vxOwner.empty() ? follower.id : follower.vxOwner);
}

ZvVxRt& ZvVxState::VxRtOfCur(const ZvProject* project, const ZvWidget& follower) {
  if (const ZvWidget* owner = VxRtOwnerOf(project, follower)) return VxRtOf(*owner);
  _scratch = ZvVxRt();
  return _scratch;
}

double ZvVxState::VxLivePos(const ZvProject* project, const ZvWidget& follower, double now) {
  return LivePos(VxRtOfCur(project, follower), now);
}

double ZvVxState::LivePos(const ZvVxRt& rt, double now) {
  if (!VxHasProgress(rt.dur)) return 0;
  if (!rt.playing) return rt.pos;
  const double p = rt.pos + std::max(now - rt.posAt, 0.0);
  // A duration of 0.5 s or less is never used as a cap.
  return rt.dur > 0.5 && p > rt.dur ? rt.dur : p;
}

double ZvVxState::VxProgressPct(double pos, double dur) {
  if (!VxHasProgress(dur)) return 0;
  const double f = pos / dur;
  if (!(f > 0)) return 0;
  if (f > 1) return 100;
  return f * 100;
}

void ZvVxState::VxResetLive(ZvVxRt& rt, double now) {
  rt.playing = false;
  rt.media.clear();
  rt.pos = 0;
  rt.dur = 0;
  rt.vol = 0;
  rt.mute = false;
  rt.posAt = now;
}

std::string ZvVxState::TextOf(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double ZvVxState::NumberOf(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool ZvVxState::TrueOf(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

void ZvVxState::ApplyVxState(ZvVxRt& rt, const std::string& reply, double now) {
  auto doc = ZvJson::Parse(reply, nullptr);
  ApplyVxState(rt, reply, doc ? &*doc : nullptr, now);
}

void ZvVxState::ApplyVxState(ZvVxRt& rt, const std::string& reply, const Json* j, double now) {
  if (reply.empty() || reply.rfind("__", 0) == 0) return VxResetLive(rt, now);
  if (!j || !j->is_object()) return VxResetLive(rt, now);
  rt.media = TextOf(*j, "media");
  rt.playing = TrueOf(*j, "playing");
  rt.dur = NumberOf(*j, "durSec");
  rt.pos = VxHasProgress(rt.dur) ? NumberOf(*j, "posSec") : 0;
  rt.vol = IntOf(NumberOf(*j, "volume"));
  rt.mute = TrueOf(*j, "mute");
  rt.posAt = now;
}

void ZvVxState::QzApplyState(ZvVxRt& rt, const Json& reply, double now) {
  auto pb = reply.is_object() ? reply.find("playback") : reply.end();
  if (!reply.is_object() || pb == reply.end() || !pb->is_object()) return VxResetLive(rt, now);
  const Json& p = *pb;
  rt.media = TextOf(p, "file");
  rt.playing = TextOf(p, "state") == "playing";
  rt.dur = TrueOf(p, "video") ? NumberOf(p, "duration") : 0;
  rt.pos = VxHasProgress(rt.dur) ? NumberOf(p, "position") : 0;
  rt.vol = IntOf(NumberOf(p, "volume"));
  rt.mute = TrueOf(p, "muted");
  rt.posAt = now;
}

std::string ZvVxState::QzResolveLib(const ZvWidget& panel, const Json& libraries) {
  ZvQzCache& cache = QzCacheOf(panel);
  const ZvVxRt& rt = VxRtOf(panel);
  cache.groups.clear();
  // Each memory takes the first id met while it is still empty; a later match replaces an earlier.
  std::string firstGroup, idMatch, nameMatch, firstStandby;
  auto libs = libraries.is_object() ? libraries.find("libraries") : libraries.end();
  if (libraries.is_object() && libs != libraries.end() && libs->is_array()) {
    for (const Json& lib : *libs) {
      if (!lib.is_object()) continue;
      const std::string id = TextOf(lib, "id"), name = TextOf(lib, "name"), kind = TextOf(lib, "kind");
      if (kind == "group") {
        cache.groups.push_back(name);
        if (firstGroup.empty()) firstGroup = id;
        if (id == rt.group) idMatch = id;
        if (name == rt.group) nameMatch = id;
      } else if (kind == "standby" && firstStandby.empty()) {
        firstStandby = id;
      }
    }
  }
  std::string choice;
  if (rt.kind == 1)
    choice = "main";
  else if (rt.kind == 2)
    choice = !idMatch.empty() ? idMatch : !nameMatch.empty() ? nameMatch : firstGroup;
  else
    choice = !firstStandby.empty() ? firstStandby : "standby";
  if (choice.empty()) choice = "main";
  cache.libId = choice;
  return choice;
}
