// Small shared UI types: geometry and colour re-exported, notify choice, keys, axes.
#pragma once

#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace platform {

// Whether a setter fires the control's change callback.
enum class Notify { No, Yes };

enum class Axis { Horizontal = 0, Vertical = 1 };

enum class UiKey { Back, Backspace, Return, Text, Other };

struct UiKeyEvent {
  UiKey key = UiKey::Other;
  std::string text;  // UTF-8, for UiKey::Text
  bool down = true;  // false for a release
};

// Input-method text: the composition in progress (empty when it ends) or text committed.
struct UiImeEvent {
  std::string composing;
  std::string commit;
};

// Maps an object's local space (pivot-relative) to canvas units: scale, then translate.
struct UiXform {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  constexpr Vec2 Apply(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
  constexpr Vec2 Inverse(Vec2 p) const { return {sx != 0 ? (p.x - tx) / sx : 0, sy != 0 ? (p.y - ty) / sy : 0}; }
  constexpr Rect Apply(const Rect& r) const {
    Vec2 a = Apply(r.Min()), b = Apply(r.Max());
    return Rect::MinMax(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y);
  }
  // this after inner: first inner, then this.
  constexpr UiXform After(const UiXform& inner) const {
    return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty};
  }
};

}  // namespace platform
