// The ambient widget effects (breath, glow, blink, pulse, float) as pure functions of time.
#pragma once

#include <string_view>

// Result of one effect evaluation; the neutral result is (1, 1, 0).
struct FxOut {
  float alpha = 1, scale = 1, dy = 0;
  bool operator==(const FxOut&) const = default;
};

class ZvFx {
 public:
  // name: "breath", "glow", "blink", "pulse", "float"; anything else (or amount <= 0) is neutral.
  // t in seconds; speed outside the open range 0.05..20 counts as 1; amount above 3 counts as 3.
  static FxOut EvalWidgetFx(std::string_view name, double t, float speed, float amount);
};
