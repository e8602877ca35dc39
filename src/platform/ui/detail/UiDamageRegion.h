// The canvas's damage between two paints: a few device rectangles, merged so they stay few.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::detail {

class UiDamageRegion {
 public:
  // Rectangles kept apart before the closest ones are merged.
  static constexpr size_t kMaxRects = 16;

  // The screen: everything added is clipped to it; a reset drops what was collected.
  void SetBounds(int width, int height);
  void Add(const UiPixelRect& rect);
  void AddAll() { Add(_bounds); }
  bool Empty() const { return _rects.empty(); }
  // True once the region covers the whole screen.
  bool Full() const { return _rects.size() == 1 && _rects[0] == _bounds; }
  const std::vector<UiPixelRect>& Rects() const { return _rects; }
  void Clear() { _rects.clear(); }

 private:
  void MergeOverflow();
  UiPixelRect _bounds;
  std::vector<UiPixelRect> _rects;
};

}  // namespace platform::detail
