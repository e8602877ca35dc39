// Places children in a centred row or column and fits the object around them with padding.
#include "platform/ui/UiContentLayout.h"

#include <algorithm>

#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiObject.h"

namespace platform {

namespace {
// Measures the active children, fits the object around them, then places them as one centred
// block. Each layout registers with its canvas when attached, and the canvas calls Apply on deeper
// layouts first, so nested sizes are settled before a parent reads them. The alpha group's walk up
// the parents to decide interactability lives here too.
Vec2 PreferredOf(UiObject* child) {
  Vec2 size = child->LocalRect().Size();
  for (const auto& c : child->Components()) {
    auto* g = dynamic_cast<UiGraphic*>(c.get());
    if (!g || !g->Enabled()) continue;
    Vec2 pref = g->PreferredSize();
    // A negative preference keeps the current size on that axis: (120, -1) on a 50x30 child gives
    // 120x30.
    if (pref.x >= 0) size.x = pref.x;
    if (pref.y >= 0) size.y = pref.y;
    break;
  }
  return size;
}
}  // namespace

void UiContentLayout::OnAttached() {
  if (Object() && Object()->Canvas()) Object()->Canvas()->RegisterLayout(this);
}

void UiContentLayout::Apply() {
  UiObject* o = Object();
  if (!o || !IsActiveAndEnabled()) return;
  const int main = _direction == Direction::Horizontal ? 0 : 1;
  const int cross = 1 - main;
  std::vector<std::pair<UiObject*, Vec2>> items;
  for (int i = 0; i < o->ChildCount(); ++i) {
    UiObject* c = o->Child(i);
    if (c->ActiveSelf()) items.emplace_back(c, PreferredOf(c));
  }
  Vec2 content;
  for (size_t i = 0; i < items.size(); ++i) {
    // Spacing goes only between items: three of width 10 with spacing 5 make 40.
    content[main] += items[i].second[main] + (i ? _spacing : 0);
    content[cross] = std::max(content[cross], items[i].second[cross]);
  }
  const float padW = _padding.left + _padding.right, padH = _padding.top + _padding.bottom;
  if (_fitWidth) o->SetSizeWithCurrentAnchors(Axis::Horizontal, content.x + padW);
  if (_fitHeight) o->SetSizeWithCurrentAnchors(Axis::Vertical, content.y + padH);
  // Read after the fit, which may have changed the size.
  const Rect r = o->LocalRect();
  // Inner area in top-left-based coordinates, then the block centred inside it.
  const float innerW = r.width - padW, innerH = r.height - padH;
  // An inner width of 100 with content of 40 starts at 30. Content that is too large gives a
  // negative start and overflows both ends equally.
  float along = main == 0 ? (innerW - content.x) / 2 : (innerH - content.y) / 2;
  for (auto& [child, size] : items) {
    float x, yFromTop;
    if (main == 0) {
      x = _padding.left + along;
      yFromTop = _padding.top + (innerH - size.y) / 2;
      along += size.x + _spacing;
    } else {
      x = _padding.left + (innerW - size.x) / 2;
      yFromTop = _padding.top + along;
      along += size.y + _spacing;
    }
    // Anchored to the top-left corner, as layouts place their children.
    child->SetAnchors({0, 1}, {0, 1});
    child->SetSizeDelta(size);
    Vec2 pivot = child->Pivot();
    // Converts a top-left corner to a pivot position with y up: a 40x20 child at x 10, 5 from the
    // top, with a centre pivot, lands at (30, -15).
    child->SetAnchoredPosition({x + size.x * pivot.x, -yFromTop - size.y * (1 - pivot.y)});
  }
}

bool UiAlphaGroup::InteractableAt(const UiObject* object) {
  for (const UiObject* o = object; o; o = o->Parent()) {
    auto* g = o->GetComponent<UiAlphaGroup>();
    if (!g || !g->Enabled()) continue;
    if (!g->Interactable()) return false;
    // Groups further up no longer count, even if they are not interactable.
    if (g->IgnoreParentGroups()) return true;
  }
  return true;
}

}  // namespace platform
