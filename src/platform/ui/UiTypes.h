// Small shared UI types: geometry and colour re-exported, notify choice, keys, axes, damage.
#pragma once

#include <algorithm>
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

// Maps an object's local space (pivot-relative) to canvas units, an affine map:
// x' = a x + c y + tx, y' = b x + d y + ty. Without rotation b = c = 0 and the map is a scale
// then a translation, computed exactly as such.
struct UiXform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static constexpr UiXform Scaled(float sx, float sy, float tx, float ty) { return {sx, 0, 0, sy, tx, ty}; }
  constexpr bool AxisAligned() const { return b == 0 && c == 0; }
  constexpr float Determinant() const { return AxisAligned() ? a * d : a * d - b * c; }
  constexpr Vec2 Apply(Vec2 p) const {
    if (AxisAligned()) return {p.x * a + tx, p.y * d + ty};
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  // The local point of a canvas point; (0, 0) on a map that cannot be inverted.
  constexpr Vec2 Inverse(Vec2 p) const {
    if (AxisAligned()) return {a != 0 ? (p.x - tx) / a : 0, d != 0 ? (p.y - ty) / d : 0};
    const float det = a * d - b * c;
    if (det == 0) return {};
    const float x = p.x - tx, y = p.y - ty;
    return {(d * x - c * y) / det, (a * y - b * x) / det};
  }
  // The bounding box of a mapped rectangle.
  constexpr Rect Apply(const Rect& r) const {
    Vec2 p0 = Apply(r.Min()), p1 = Apply(r.Max());
    if (AxisAligned())
      return Rect::MinMax(p0.x < p1.x ? p0.x : p1.x, p0.y < p1.y ? p0.y : p1.y, p0.x < p1.x ? p1.x : p0.x,
                          p0.y < p1.y ? p1.y : p0.y);
    Vec2 p2 = Apply({r.x, r.YMax()}), p3 = Apply({r.XMax(), r.y});
    return Rect::MinMax(std::min({p0.x, p1.x, p2.x, p3.x}), std::min({p0.y, p1.y, p2.y, p3.y}),
                        std::max({p0.x, p1.x, p2.x, p3.x}), std::max({p0.y, p1.y, p2.y, p3.y}));
  }
  // this after inner: first inner, then this.
  constexpr UiXform After(const UiXform& i) const {
    if (AxisAligned() && i.AxisAligned()) return Scaled(a * i.a, d * i.d, a * i.tx + tx, d * i.ty + ty);
    return {a * i.a + c * i.b, b * i.a + d * i.b,        a * i.c + c * i.d,
            b * i.c + d * i.d, a * i.tx + c * i.ty + tx, b * i.tx + d * i.ty + ty};
  }
};

// How far a change reaches on screen; see UiObject::MarkDirty.
enum class UiDamage {
  Paint,    // the object's own graphics repaint where they are (colour, tint, texture pixels)
  Subtree,  // the object and its children repaint where they are (alpha, draw order)
  Layout,   // what the object and its children cover may change (geometry, shape, text, masks)
};

// A rectangle of device pixels: origin top-left, y down, as in the painted frame.
struct UiPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool Empty() const { return width <= 0 || height <= 0; }
  constexpr int XMax() const { return x + width; }
  constexpr int YMax() const { return y + height; }
  constexpr long long Area() const { return Empty() ? 0 : (long long)width * height; }
  constexpr bool Intersects(const UiPixelRect& o) const {
    return !Empty() && !o.Empty() && o.x < XMax() && x < o.XMax() && o.y < YMax() && y < o.YMax();
  }
  constexpr bool Contains(const UiPixelRect& o) const {
    return o.Empty() || (!Empty() && o.x >= x && o.y >= y && o.XMax() <= XMax() && o.YMax() <= YMax());
  }
  constexpr UiPixelRect Intersected(const UiPixelRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y), x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
    return x1 > x0 && y1 > y0 ? UiPixelRect{x0, y0, x1 - x0, y1 - y0} : UiPixelRect{};
  }
  // The smallest rectangle holding both; an empty side contributes nothing.
  constexpr UiPixelRect United(const UiPixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y), x1 = std::max(XMax(), o.XMax()), y1 = std::max(YMax(), o.YMax());
    return {x0, y0, x1 - x0, y1 - y0};
  }
  constexpr bool operator==(const UiPixelRect&) const = default;
};

}  // namespace platform
