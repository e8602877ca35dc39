// What a graphic needs to draw itself: the painter and the local-to-device mapping.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>

#include "platform/ui/UiTypes.h"

namespace platform {
class UiCanvas;
class TintCache;
}  // namespace platform

namespace platform::detail {

struct PaintArgs {
  QPainter* painter = nullptr;
  UiCanvas* canvas = nullptr;
  TintCache* tints = nullptr;
  UiXform world;           // local to canvas units
  Rect localRect;          // the object's rectangle, pivot-relative
  float opacity = 1;       // alpha groups multiplied down the tree
  float scale = 1;         // canvas units to device pixels
  float deviceHeight = 0;  // device pixels, for the y flip
  bool shapeOnly = false;  // draw the shape in opaque white (stencil masks)

  QPointF ToDevice(Vec2 local) const {
    Vec2 c = world.Apply(local);
    return {double(c.x * scale), double(deviceHeight - c.y * scale)};
  }
  // A local rectangle on the device (y down).
  QRectF ToDevice(const Rect& local) const {
    Rect c = world.Apply(local);
    return QRectF(double(c.x * scale), double(deviceHeight - (c.y + c.height) * scale), double(c.width * scale),
                  double(c.height * scale));
  }
  // Pixels per local unit on the device, per axis.
  float DeviceScaleX() const { return world.sx * scale; }
  float DeviceScaleY() const { return world.sy * scale; }
};

}  // namespace platform::detail
