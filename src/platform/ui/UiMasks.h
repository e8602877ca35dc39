// Clipping of an object's children: a rectangle clip, and a stencil shaped by the object's graphic.
#pragma once

#include "platform/ui/UiComponent.h"

namespace platform {

// Clips children (drawing and hits) to the object's rectangle.
class UiRectMask : public UiComponent {
 public:
  const char* KindName() const override { return "RectMask"; }
};

// Clips children to the shape of the object's graphic: a mesh's triangles, an image's sprite
// alpha (drawing) or rectangle (hits). The graphic itself is drawn only when ShowGraphic.
class UiMask : public UiComponent {
 public:
  const char* KindName() const override { return "Mask"; }
  bool ShowGraphic() const { return _showGraphic; }
  void SetShowGraphic(bool on) {
    _showGraphic = on;
    MarkDirty(UiDamage::Layout);
  }

 private:
  bool _showGraphic = true;
};

}  // namespace platform
