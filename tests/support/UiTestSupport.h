// Shared fixture for UI tests: the offscreen GUI runtime and a canvas with its hooks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/gfx/GuiRuntime.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiTestHooks.h"

namespace platform {
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "Rect(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "Vec2(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace platform

class UiTest : public ::testing::Test {
 protected:
  static constexpr int kW = 400, kH = 300;
  void SetUp() override {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    canvas = std::make_unique<platform::UiCanvas>(kW, kH);
    hooks = std::make_unique<platform::UiTestHooks>(*canvas);
  }
  platform::UiObject* Root() { return canvas->Root(); }
  // Advances the hand-driven frame loop by one frame of dt seconds.
  void Frame(double dt = 1.0 / 60) {
    now += dt;
    canvas->Tick(now, now);
  }
  std::unique_ptr<platform::UiCanvas> canvas;
  std::unique_ptr<platform::UiTestHooks> hooks;
  double now = 0;
};

// Colours compared per 8-bit channel within a tolerance.
inline ::testing::AssertionResult NearColor(platform::Color got, platform::Color want, int tol = 3) {
  using platform::Color;
  int d[4] = {Color::ToByte(got.r) - Color::ToByte(want.r), Color::ToByte(got.g) - Color::ToByte(want.g),
              Color::ToByte(got.b) - Color::ToByte(want.b), Color::ToByte(got.a) - Color::ToByte(want.a)};
  for (int v : d)
    if (v > tol || v < -tol)
      return ::testing::AssertionFailure()
             << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") want (" << want.r << ", "
             << want.g << ", " << want.b << ", " << want.a << ")";
  return ::testing::AssertionSuccess();
}

// Whole-rectangle comparison within a small tolerance (float arithmetic of anchors).
inline ::testing::AssertionResult RectNear(platform::Rect got, platform::Rect want, float eps = 1e-3f) {
  auto off = [eps](float a, float b) { return a - b > eps || b - a > eps; };
  if (off(got.x, want.x) || off(got.y, want.y) || off(got.width, want.width) || off(got.height, want.height))
    return ::testing::AssertionFailure() << "got Rect(" << got.x << ", " << got.y << ", " << got.width << ", "
                                         << got.height << ") want Rect(" << want.x << ", " << want.y << ", "
                                         << want.width << ", " << want.height << ")";
  return ::testing::AssertionSuccess();
}
