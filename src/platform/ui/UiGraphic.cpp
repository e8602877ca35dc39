// Colour and hit-target state shared by all graphics.
#include "platform/ui/UiGraphic.h"

namespace platform {

void UiGraphic::SetColor(Color color) {
  if (_color == color) return;
  _color = color;
  MarkDirty();
}

void UiGraphic::SetTransitionTint(Color tint) {
  if (_tint == tint) return;
  _tint = tint;
  MarkDirty();
}

void UiGraphic::SetRaycastTarget(bool on) { _raycastTarget = on; }

}  // namespace platform
