// Colour and hit-target state shared by all graphics.
#include "platform/ui/UiGraphic.h"

#include "platform/ui/detail/UiPaint.h"

namespace platform {

void UiGraphic::SetColor(Color color) {
  if (_color == color) return;
  const bool wasShown = Shown();
  _color = color;
  MarkColorDirty(wasShown);
}

void UiGraphic::SetTransitionTint(Color tint) {
  if (_tint == tint) return;
  const bool wasShown = Shown();
  _tint = tint;
  MarkColorDirty(wasShown);
}

void UiGraphic::MarkColorDirty(bool wasShown) {
  // A graphic with no alpha covers nothing, so turning it visible or invisible changes what
  // its object covers; other colour changes repaint it where it is.
  MarkDirty(Shown() == wasShown ? UiDamage::Paint : UiDamage::Layout);
}

void UiGraphic::SetRaycastTarget(bool on) { _raycastTarget = on; }

bool UiGraphic::OpaqueArea(const detail::PaintArgs&, UiPixelRect*) const { return false; }

bool UiGraphic::PaintBounds(const detail::PaintArgs& args, Rect* device) const {
  if (!(args.localRect.width > 0 && args.localRect.height > 0)) return false;
  *device = detail::FromQt(args.ToDevice(args.localRect));
  return true;
}

}  // namespace platform
