// Keeps damage as few rectangles: contained ones vanish, near ones merge, overflow merges the
// cheapest pair, and a region covering most of the screen becomes the screen.
#include "platform/ui/detail/UiDamageRegion.h"

#include <algorithm>
#include <limits>

namespace platform::detail {

namespace {
// Pixels a merge paints that neither rectangle needed.
long long Waste(const UiPixelRect& a, const UiPixelRect& b) {
  return a.United(b).Area() - a.Area() - b.Area() + a.Intersected(b).Area();
}
}  // namespace

void UiDamageRegion::SetBounds(int width, int height) {
  _bounds = {0, 0, width, height};
  Clear();
}

void UiDamageRegion::Add(const UiPixelRect& rect) {
  UiPixelRect r = rect.Intersected(_bounds);
  if (r.Empty() || Full()) return;
  if (++_adds > kMaxAdds) r = _bounds;
  for (const UiPixelRect& e : _rects)
    if (e.Contains(r)) return;
  // Absorb what r contains or lies close to, until nothing more merges.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < _rects.size(); ++i) {
      const UiPixelRect& e = _rects[i];
      if (!r.Contains(e) && Waste(r, e) * 4 > r.Area() + e.Area()) continue;
      r = r.United(e);
      _rects[i] = _rects.back();
      _rects.pop_back();
      merged = true;
      break;
    }
  }
  _rects.push_back(r);
  if (_rects.size() > kMaxRects) MergeOverflow();
  long long area = 0;
  for (const UiPixelRect& e : _rects) area += e.Area();
  // Past about two thirds of the screen one pass over everything is cheaper than many.
  if (_rects.size() > 1 && area * 3 > _bounds.Area() * 2) {
    _rects.clear();
    _rects.push_back(_bounds);
  }
}

void UiDamageRegion::MergeOverflow() {
  while (_rects.size() > kMaxRects) {
    size_t bi = 0, bj = 1;
    long long best = std::numeric_limits<long long>::max();
    for (size_t i = 0; i < _rects.size(); ++i)
      for (size_t j = i + 1; j < _rects.size(); ++j)
        if (long long w = Waste(_rects[i], _rects[j]); w < best) {
          best = w;
          bi = i;
          bj = j;
        }
    _rects[bi] = _rects[bi].United(_rects[bj]);
    _rects[bj] = _rects.back();
    _rects.pop_back();
  }
  // A merge can swallow others; keep only the rectangles no other one contains.
  std::vector<UiPixelRect> kept;
  for (const UiPixelRect& r : _rects) {
    if (std::any_of(kept.begin(), kept.end(), [&](const UiPixelRect& k) { return k.Contains(r); })) continue;
    std::erase_if(kept, [&](const UiPixelRect& k) { return r.Contains(k); });
    kept.push_back(r);
  }
  _rects.swap(kept);
}

}  // namespace platform::detail
