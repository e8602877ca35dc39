// The bind-wait lists under their own lock.
#include "devices/ZvBindWaits.h"

#include <algorithm>

#include "model/ZvProject.h"

// A null project or an empty target id opens nothing. A wait is opened even when no widget is
// bound to the target; it then expires with an empty list.
void ZvBindWaits::RegisterBindWait(const ZvProject* project, const std::string& targetId, int64_t nowMs) {
  if (!project || targetId.empty()) return;
  std::lock_guard lock(_bindLock);
  std::vector<Wait>& waits = _byTarget[targetId];
  // The strict comparison is the opposite of the one in TakeExpired, so no wait is both open and
  // due. A send at 1000 gives deadline 2200: a send at 2199 joins it, one at 2200 opens a second
  // wait.
  auto it = std::find_if(waits.begin(), waits.end(), [&](const Wait& w) { return w.wait.deadline > nowMs; });
  if (it == waits.end()) {
    Wait w;
    w.order = _opened++;
    w.wait = {targetId, nowMs + kWaitMs, {}};
    // Must carry the same order number as the wait, since TakeExpired finds the wait by it, and
    // must come before the move below.
    _byDeadline.emplace(w.wait.deadline, w.order, targetId);
    waits.push_back(std::move(w));
    // push_back may have moved the vector's storage, so the iterator is taken anew.
    it = waits.end() - 1;
  }
  for (const auto& page : project->pages) {
    for (const auto& w : page.widgets) {
      if (!w.bind.enable || w.bind.sourceTargetId != targetId) continue;
      if (it->listed.insert(w.id).second) it->wait.widgets.push_back(w.id);
    }
  }
}

std::vector<std::string> ZvBindWaits::TakeExpired(int64_t nowMs) {
  std::vector<std::string> ids;
  std::lock_guard lock(_bindLock);
  std::vector<std::pair<uint64_t, ZvBindWait>> due;
  // The set sorts by deadline first, so the loop can stop at the first wait that is not yet due.
  while (!_byDeadline.empty() && std::get<0>(*_byDeadline.begin()) <= nowMs) {
    const uint64_t order = std::get<1>(*_byDeadline.begin());
    // Copied because the erase below destroys the tuple.
    const std::string target = std::get<2>(*_byDeadline.begin());
    _byDeadline.erase(_byDeadline.begin());
    auto t = _byTarget.find(target);
    if (t == _byTarget.end()) continue;
    std::vector<Wait>& waits = t->second;
    auto w = std::find_if(waits.begin(), waits.end(), [&](const Wait& x) { return x.order == order; });
    if (w == waits.end()) continue;
    due.emplace_back(order, std::move(w->wait));
    waits.erase(w);
    if (waits.empty()) _byTarget.erase(t);
  }
  // With waits 3 and 5 due, the widgets of 5 come first. Repeats are dropped within one wait only,
  // so two due waits of one target can return the same id twice.
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [order, wait] : due) ids.insert(ids.end(), wait.widgets.begin(), wait.widgets.end());
  return ids;
}

std::vector<ZvBindWait> ZvBindWaits::Snapshot() const {
  std::lock_guard lock(_bindLock);
  std::vector<std::pair<uint64_t, const ZvBindWait*>> all;
  for (const auto& [target, waits] : _byTarget)
    for (const auto& w : waits) all.emplace_back(w.order, &w.wait);
  // Sorts pointers into the lists, which stay valid only under the lock; the waits are copied out
  // before it is released.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ZvBindWait> out;
  out.reserve(all.size());
  for (const auto& [order, wait] : all) out.push_back(*wait);
  return out;
}
