// The bind-wait list under its own lock.
#include "devices/ZvBindWaits.h"

#include <algorithm>

#include "model/ZvProject.h"

void ZvBindWaits::RegisterBindWait(const ZvProject* project, const std::string& targetId, int64_t nowMs) {
  if (!project || targetId.empty()) return;
  std::lock_guard lock(_bindLock);
  auto it = std::find_if(_bindWaits.begin(), _bindWaits.end(),
                         [&](const ZvBindWait& w) { return w.targetId == targetId && w.deadline > nowMs; });
  if (it == _bindWaits.end()) {
    _bindWaits.push_back({targetId, nowMs + kWaitMs, {}});
    it = _bindWaits.end() - 1;
  }
  for (const auto& page : project->pages) {
    for (const auto& w : page.widgets) {
      if (!w.bind.enable || w.bind.sourceTargetId != targetId) continue;
      if (std::find(it->widgets.begin(), it->widgets.end(), w.id) == it->widgets.end()) it->widgets.push_back(w.id);
    }
  }
}

std::vector<std::string> ZvBindWaits::TakeExpired(int64_t nowMs) {
  std::vector<std::string> ids;
  std::lock_guard lock(_bindLock);
  for (size_t i = _bindWaits.size(); i-- > 0;) {
    if (nowMs < _bindWaits[i].deadline) continue;
    ids.insert(ids.end(), _bindWaits[i].widgets.begin(), _bindWaits[i].widgets.end());
    _bindWaits.erase(_bindWaits.begin() + std::ptrdiff_t(i));
  }
  return ids;
}

std::vector<ZvBindWait> ZvBindWaits::Snapshot() const {
  std::lock_guard lock(_bindLock);
  return _bindWaits;
}
