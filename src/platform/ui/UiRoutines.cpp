// Runs due routine steps each frame; a cancelled routine is erased and never called again.
#include "platform/ui/UiRoutines.h"

#include <vector>

#include "platform/ui/UiObject.h"
#include "platform/ui/UiThread.h"

namespace platform {

// Keeps routines in a map ordered by id and advances those whose wait is over. Start files a
// routine under a fresh id, Schedule turns its wait into a due frame and time, and Run calls the
// step and schedules it again until it returns Done. Cancelling simply erases the entry, so Run
// looks each id up again around every step.
uint64_t UiRoutines::Start(UiObject* owner, std::string key, UiWait first, UiRoutineStep step) {
  ZV_ASSERT_UI_THREAD();
  if (!owner || !owner->Alive() || !step) return 0;
  if (!key.empty()) Cancel(owner, key);
  uint64_t id = _nextId++;
  Routine& r = _routines[id];
  r.owner = owner;
  r.ownerRef = owner;
  r.key = std::move(key);
  r.step = std::move(step);
  // Returns 0 for a routine with nothing to run, though one with the same key has already been
  // cancelled above.
  if (first.kind == UiWait::Kind::Done) {
    _routines.erase(id);
    return 0;
  }
  Schedule(r, first);
  return id;
}

void UiRoutines::Schedule(Routine& r, UiWait wait) {
  r.kind = wait.kind;
  // Even a wait of 0 seconds begun during frame 10 is not due before frame 11, so a step cannot
  // loop within one Run.
  r.dueFrame = _frame + 1;
  if (wait.kind == UiWait::Kind::FrameSeconds) r.due = _frameTime + wait.seconds;
  if (wait.kind == UiWait::Kind::RealSeconds) r.due = _realTime + wait.seconds;
}

void UiRoutines::Cancel(uint64_t id) { _routines.erase(id); }

// An empty key matches the owner's routines that were started without one.
void UiRoutines::Cancel(const UiObject* owner, std::string_view key) {
  for (auto it = _routines.begin(); it != _routines.end();) {
    if (it->second.owner == owner && it->second.key == key)
      it = _routines.erase(it);
    else
      ++it;
  }
}

void UiRoutines::CancelAll(const UiObject* owner) {
  std::erase_if(_routines, [owner](const auto& kv) { return kv.second.owner == owner; });
}

bool UiRoutines::IsRunning(const UiObject* owner, std::string_view key) const {
  for (const auto& [id, r] : _routines)
    if (r.owner == owner && r.key == key) return true;
  return false;
}

void UiRoutines::Run(uint64_t frame, double frameTime, double realTime) {
  ZV_ASSERT_UI_THREAD();
  _frame = frame;
  _frameTime = frameTime;
  _realTime = realTime;
  // Ids are collected first because steps may start or cancel routines, which would disturb a loop
  // over the map.
  std::vector<uint64_t> due;
  for (auto& [id, r] : _routines) {
    if (r.dueFrame > frame) continue;
    bool ready = r.kind == UiWait::Kind::NextFrame || (r.kind == UiWait::Kind::FrameSeconds && frameTime >= r.due) ||
                 (r.kind == UiWait::Kind::RealSeconds && realTime >= r.due);
    if (ready) due.push_back(id);
  }
  for (uint64_t id : due) {
    auto it = _routines.find(id);
    if (it == _routines.end()) continue;  // cancelled by an earlier step of this frame
    if (!it->second.ownerRef) {           // owner died without telling us
      _routines.erase(it);
      continue;
    }
    // The step may cancel or replace this very routine, so it runs from a local copy.
    UiRoutineStep step = std::move(it->second.step);
    UiWait next = step();
    it = _routines.find(id);
    if (it == _routines.end()) continue;
    if (next.kind == UiWait::Kind::Done) {
      _routines.erase(it);
      continue;
    }
    // The step was moved out for the call and must go back, or the next run would call an empty
    // function.
    it->second.step = std::move(step);
    Schedule(it->second, next);
  }
}

}  // namespace platform
