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
