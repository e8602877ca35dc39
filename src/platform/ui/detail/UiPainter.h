// Paints a canvas's tree into its picture, and keeps the per-object bounds the painting relies on.
#pragma once

#include <vector>

#include <QRect>
#include <QRectF>

#include "platform/ui/UiTypes.h"

class QImage;

namespace platform {
class UiCanvas;
class UiObject;
class UiGraphic;
class UiImage;
class UiMask;
class UiMesh;
class UiRectMask;
}  // namespace platform

namespace platform::detail {

class UiDamageRegion;
struct PaintArgs;

// Refreshes the cached placement and bounds of what changed since the last refresh; the new
// bounds of every object that was laid out anew join the damage.
void RefreshBounds(UiCanvas& canvas, UiDamageRegion& damage);

// Clears each damaged rectangle and paints the tree clipped to it, widened where a sampled picture
// crosses its sides; returns the areas repainted, each pixel of them exact. A full repaint fills
// the whole picture and paints without a clip.
std::vector<UiPixelRect> PaintTree(UiCanvas& canvas, QImage& target, const std::vector<UiPixelRect>& rects, bool full);

// The masks of an object as the painter applies them to its children.
struct UiMaskSet {
  const UiRectMask* rect = nullptr;
  const UiMask* mask = nullptr;      // stencil, shaped by...
  const UiMesh* mesh = nullptr;      // ...a mesh's triangles,
  const UiImage* sprite = nullptr;   // ...a sprite's alpha (through a layer),
  const UiGraphic* shape = nullptr;  // ...or the rectangle of another graphic.
  bool Any() const { return rect || mask; }
};
UiMaskSet MasksOf(const UiObject& object);

// A device rectangle limited to the screen and a margin around it, so clips and layers never
// see absurd coordinates; inside the screen it is unchanged.
QRectF Limited(const QRectF& device, const QRect& screen);
// Whole pixels touched by a device rectangle (outwards), grown by margin; non-finite is all of limit.
UiPixelRect PixelsOf(const QRectF& device, int margin, const UiPixelRect& limit);

}  // namespace platform::detail
