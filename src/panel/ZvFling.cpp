// Kinetic scrolling: velocity estimate from the drags of each frame, release rules and fling steps.
#include "panel/ZvFling.h"

#include <algorithm>
#include <cmath>

using platform::Vec2;

namespace {
// Turns drags into velocities and plays them out as flings after release, with one book for each
// kind of scroller. Press, Dragged and Release only record into the book; Tick then estimates
// speeds from the pending changes, settles releases and steps the running flings, in that order. A
// key in pending marks a scroller as held until its release is settled, even when its value is
// zero. Moving the content is left to the step callbacks, which also report whether a fling goes
// on.
constexpr float kMoveEps = 1e-4f;
constexpr float kStepEps = 0.01f;
// Stands in for a movement time that was never recorded: at now = 5 the idle time comes to 104
// seconds, past both idle limits.
constexpr double kNoTime = -99;

bool Moved(float p) { return std::fabs(p) >= kMoveEps; }
bool Moved(Vec2 p) { return std::fabs(p.x) >= kMoveEps || std::fabs(p.y) >= kMoveEps; }

float Smooth(float p, float prev, double dt) {
  // Blends 45% new speed with 55% old. From rest, 10 pixels in 0.02 s give 225; the same drag in
  // the next frame gives 225 + 123.75 = 348.75.
  return float((1.0 - ZvFling::kFlingSmooth) * p / dt + ZvFling::kFlingSmooth * prev);
}
Vec2 Smooth(Vec2 p, Vec2 prev, double dt) { return {Smooth(p.x, prev.x, dt), Smooth(p.y, prev.y, dt)}; }

float ReleaseSpeed(float v) {
  // Written as a negation so that NaN gives 0 as well. A speed of 100 becomes 0, and -9000 becomes
  // -6000.
  if (!(std::fabs(v) >= ZvFling::kFlingMin)) return 0;
  return std::clamp(v, -ZvFling::kFlingMax, ZvFling::kFlingMax);
}
Vec2 ReleaseSpeed(Vec2 v) { return {ReleaseSpeed(v.x), ReleaseSpeed(v.y)}; }

bool NonZero(float v) { return v != 0; }
bool NonZero(Vec2 v) { return v.x != 0 || v.y != 0; }

template <class V>
void SnapshotKeys(const std::map<std::string, V>& m, std::vector<std::string>& out) {
  out.clear();
  for (const auto& [k, v] : m) out.push_back(k);
}
void SnapshotKeys(const std::set<std::string>& s, std::vector<std::string>& out) { out.assign(s.begin(), s.end()); }
template <class V>
V Get(const std::map<std::string, V>& m, const std::string& k, V fallback) {
  auto it = m.find(k);
  return it == m.end() ? fallback : it->second;
}
}  // namespace

bool ZvFling::FlingAdvance(float& offset, float& velocity, float low, float high, double dt) {
  if (dt <= 0 || velocity == 0 || !(std::fabs(velocity) >= kFlingStop)) {
    velocity = 0;
    return false;
  }
  const float n = float(offset + velocity * dt);
  const float c = std::clamp(n, low, high);
  // A clamped position means a bound was hit: from offset 95 at speed 400 with dt 0.02 and high
  // 100, the target 103 becomes 100 and the fling ends.
  if (c != n) {
    offset = c;
    velocity = 0;
    return false;
  }
  if (std::fabs(c - offset) < kStepEps) {
    velocity = 0;
    return false;
  }
  offset = c;
  // Exponential decay ties the loss to elapsed time, not to the number of frames; about 3% of the
  // speed is left after one second.
  velocity = float(velocity * std::exp(-kFlingDamp * dt));
  return true;
}

template <class V>
void ZvFling::Press(ZvFlingBook<V>& b, const std::string& id, double now) {
  if (b.fling.count(id)) b.draggedAt = now;  // the press that stops a fling is no tap
  b.fling.erase(id);
  b.vel[id] = V{};
  b.pending[id] = V{};
}

template <class V>
void ZvFling::Dragged(ZvFlingBook<V>& b, const std::string& id, V change, double now) {
  b.pending[id] += change;
  b.draggedAt = now;
}

// The template bodies live in this source file, so the two value types used elsewhere have to be
// instantiated here to link.
template void ZvFling::Press(ZvFlingBook<float>&, const std::string&, double);
template void ZvFling::Press(ZvFlingBook<Vec2>&, const std::string&, double);
template void ZvFling::Dragged(ZvFlingBook<float>&, const std::string&, float, double);
template void ZvFling::Dragged(ZvFlingBook<Vec2>&, const std::string&, Vec2, double);

template <class V, class Step>
void ZvFling::TickBook(ZvFlingBook<V>& b, double dt, double now, const Step& step) {
  // Velocities from this frame's drag changes.
  SnapshotKeys(b.pending, _tmpIds);
  for (const std::string& id : _tmpIds) {
    V& slot = b.pending[id];
    const V p = slot;
    // The change is consumed but the key stays, so the idle check below still sees a scroller that
    // did not move this frame.
    slot = V{};
    if (Moved(p)) {
      b.vel[id] = Smooth(p, Get(b.vel, id, V{}), dt);
      b.lastDrag[id] = now;
    }
  }
  // A finger that rests counts as released; resting longer drops the speed it had.
  for (const std::string& id : _tmpIds) {
    const double idle = now - Get(b.lastDrag, id, kNoTime);
    if (idle > kReleaseIdle) {
      // With 0.15 s idle the scroller is released at its last speed; with 0.25 s it is released at
      // zero.
      if (idle > kVelocityIdle) b.vel[id] = V{};
      b.release.insert(id);
    }
  }
  for (const std::string& id : b.release) {
    const V v = ReleaseSpeed(Get(b.vel, id, V{}));
    b.vel[id] = v;
    if (NonZero(v))
      b.fling.insert(id);
    else
      b.fling.erase(id);
    // Dropping the key ends the idle checks for this scroller. If the finger moves again, Dragged
    // creates the key anew.
    b.pending.erase(id);
    b.lastDrag.erase(id);
  }
  b.release.clear();

  if (b.fling.empty()) return;
  std::vector<std::string> stopped;
  SnapshotKeys(b.fling, _tmpIds);
  for (const std::string& id : _tmpIds) {
    V v = Get(b.vel, id, V{});
    // An empty step callback ends the fling just as a zero speed does.
    const bool goesOn = NonZero(v) && step && step(id, v, dt);
    b.vel[id] = v;
    if (!goesOn) stopped.push_back(id);
  }
  for (const std::string& id : stopped) {
    b.fling.erase(id);
    b.vel[id] = V{};
  }
}

void ZvFling::Tick(double dt, double now, const TabStep& tabStep, const BoxStep& boxStep) {
  // Turns away zero, negative and NaN times, which protects the division by dt in Smooth.
  if (!(dt > 0)) return;
  // A frame of 0.5 s advances flings by 0.05 s only, so a stall causes no jump. The idle times use
  // now and are not capped.
  dt = std::min(dt, kMaxFrameDt);
  auto idle = [](const auto& b) { return b.pending.empty() && b.release.empty() && b.fling.empty(); };
  if (!idle(tabs)) TickBook(tabs, dt, now, tabStep);
  if (!idle(boxes)) TickBook(boxes, dt, now, boxStep);
}

void ZvFling::ClearOnShowPage() {
  tabs.fling.clear();
  tabs.pending.clear();
  boxes.fling.clear();
  boxes.pending.clear();
}
