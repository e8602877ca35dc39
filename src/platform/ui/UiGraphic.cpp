// Colour and hit-target state shared by all graphics.
#include "platform/ui/UiGraphic.h"

#include "platform/ui/detail/UiPaint.h"

namespace platform {

void UiGraphic::SetColor(Color color) {
  if (_color == color) return;
  _color = color;
  MarkDirty(UiDamage::Paint);
}

void UiGraphic::SetTransitionTint(Color tint) {
  if (_tint == tint) return;
  _tint = tint;
  MarkDirty(UiDamage::Paint);
}

void UiGraphic::SetRaycastTarget(bool on) { _raycastTarget = on; }

bool UiGraphic::PaintBounds(const detail::PaintArgs& args, Rect* device) const {
  if (!(args.localRect.width > 0 && args.localRect.height > 0)) return false;
  *device = detail::FromQt(args.ToDevice(args.localRect));
  return true;
}

}  // namespace platform
