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
  // Changes in one frame past which the region is simply the whole screen.
  static constexpr int kMaxAdds = 2048;

  // The screen: everything added is clipped to it; a reset drops what was collected.
  void SetBounds(int width, int height);
  void Add(const UiPixelRect& rect);
  void AddAll() { Add(_bounds); }
  bool Empty() const { return _rects.empty(); }
  // True once the region covers the whole screen.
  bool Full() const { return _rects.size() == 1 && _rects[0] == _bounds; }
  const std::vector<UiPixelRect>& Rects() const { return _rects; }
  void Clear() {
    _rects.clear();
    _adds = 0;
  }

 private:
  void MergeOverflow();
  UiPixelRect _bounds;
  std::vector<UiPixelRect> _rects;
  int _adds = 0;
};

}  // namespace platform::detail
