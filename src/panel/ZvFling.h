// Kinetic scrolling shared by tab bars and scroll boxes: drag bookkeeping, release and fling steps.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"

// The drag and fling bookkeeping of one kind of scroller, keyed by widget id. V is float for tab
// bars (one axis) and Vec2 for scroll boxes.
template <class V>
struct ZvFlingBook {
  std::map<std::string, V> pending;        // offset change applied by drags since the last frame
  std::map<std::string, V> vel;            // design pixels per second
  std::map<std::string, double> lastDrag;  // unscaled time of the last movement the frame step saw
  std::set<std::string> release;           // released, awaiting the release step
  std::set<std::string> fling;             // flinging
  double draggedAt = -99;                  // unscaled time of the last drag step or fling-stopping press
};

class ZvFling {
 public:
  static constexpr float kFlingDamp = 3.4f;     // decay rate per second
  static constexpr float kFlingStop = 16.f;     // a fling stops below this speed
  static constexpr float kFlingMin = 140.f;     // smallest release speed that starts a fling
  static constexpr float kFlingMax = 6000.f;    // largest fling speed, both signs
  static constexpr float kFlingSmooth = 0.55f;  // weight of the previous velocity
  static constexpr double kMaxFrameDt = 0.05;
  static constexpr double kReleaseIdle = 0.1;   // no movement this long counts as released
  static constexpr double kVelocityIdle = 0.2;  // no movement this long drops the velocity

  // One fling step on one axis; true while the fling goes on. Stops (velocity 0) at a bound, below
  // kFlingStop and for a step under 0.01.
  static bool FlingAdvance(float& offset, float& velocity, float low, float high, double dt);

  // Pointer handlers of a scroller.
  template <class V>
  static void Press(ZvFlingBook<V>& b, const std::string& id, double now);
  template <class V>
  static void Release(ZvFlingBook<V>& b, const std::string& id) {
    b.release.insert(id);
  }
  template <class V>
  static void Dragged(ZvFlingBook<V>& b, const std::string& id, V change, double now);

  // Advances one running fling; gets the id, its velocity (in/out) and dt; false stops it.
  using TabStep = std::function<bool(const std::string& id, float& vel, double dt)>;
  using BoxStep = std::function<bool(const std::string& id, platform::Vec2& vel, double dt)>;

  // The frame step: dt is the unscaled frame time, now the unscaled time. Returns at once when
  // nothing is pending, released or flinging.
  void Tick(double dt, double now, const TabStep& tabStep, const BoxStep& boxStep);
  // A page was shown: running flings and pending changes are dropped.
  void ClearOnShowPage();

  ZvFlingBook<float> tabs;
  ZvFlingBook<platform::Vec2> boxes;

 private:
  template <class V, class Step>
  void TickBook(ZvFlingBook<V>& b, double dt, double now, const Step& step);
  std::vector<std::string> _tmpIds;  // key snapshot while the maps change
};
