// The ambient widget effects as pure functions of time.
#include "panel/kit/ZvFx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Maps an effect name and a time to opacity, scale or offset, keeping no state between calls.
FxOut ZvFx::EvalWidgetFx(std::string_view name, double t, float speed, float amount) {
  FxOut out;
  // Written as a negation so that a NaN amount is neutral too.
  if (name.empty() || name == "none" || !(amount > 0)) return out;
  const double amt = std::min<double>(amount, 3.0);
  const double spd = (speed > 0.05f && speed < 20.f) ? speed : 1.0;
  if (!std::isfinite(t)) t = 0;
  // Swings between 0 and 1, starting at 0.5 for t = 0; doubling spd halves the cycle.
  auto wave = [&](double period) { return 0.5 + 0.5 * std::sin(2 * std::numbers::pi * spd * t / period); };
  auto clamp01 = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
  if (name == "breath") {
    out.alpha = clamp01(1 - 0.44 * amt * wave(2.4));
  } else if (name == "glow") {
    out.alpha = clamp01(1 - 0.3 * amt * wave(2.0));
  } else if (name == "blink") {
    // Switches without a fade: at amount 1 alpha jumps between 1 and 0.28.
    out.alpha = wave(1.2) > 0.5 ? 1.f : clamp01(1 - 0.72 * amt);
  } else if (name == "pulse") {
    out.scale = static_cast<float>(1 + 0.055 * amt * wave(1.6));
  } else if (name == "float") {
    out.dy = static_cast<float>(-5 * amt * std::sin(2 * std::numbers::pi * spd * t / 3.0));
  }
  return out;
}
