// What a graphic needs to draw itself: the painter, the local-to-device mapping and the limits
// that keep absurd geometry away from the rasteriser.
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <cmath>

#include "platform/ui/UiTypes.h"

namespace platform {
class UiCanvas;
class TintCache;
}  // namespace platform

namespace platform::detail {

class SliceCache;

// Device coordinates beyond this many pixels are not drawn: nothing on a screen is that far,
// and the rasteriser's fixed-point arithmetic overflows not far past it.
inline constexpr double kMaxDeviceCoord = 1 << 22;

inline bool Sane(double v) { return std::isfinite(v) && std::abs(v) <= kMaxDeviceCoord; }
inline bool Sane(const QPointF& p) { return Sane(p.x()) && Sane(p.y()); }
inline bool Sane(const QRectF& r) { return Sane(r.left()) && Sane(r.top()) && Sane(r.right()) && Sane(r.bottom()); }
// The whole pixels inside a device rectangle.
inline UiPixelRect InnerPixels(const QRectF& r) {
  if (!Sane(r)) return {};
  const int x0 = int(std::ceil(r.left())), y0 = int(std::ceil(r.top()));
  const int x1 = int(std::floor(r.right())), y1 = int(std::floor(r.bottom()));
  return x1 > x0 && y1 > y0 ? UiPixelRect{x0, y0, x1 - x0, y1 - y0} : UiPixelRect{};
}
inline Rect FromQt(const QRectF& r) { return Rect(float(r.x()), float(r.y()), float(r.width()), float(r.height())); }
inline QRectF ToQt(const Rect& r) { return QRectF(double(r.x), double(r.y), double(r.width), double(r.height)); }

struct PaintArgs;
// The arguments of a node's graphics. A turned node paints in a frame of its own, local units
// with y down, that the painter's transform `frame` takes to the device.
PaintArgs ArgsFor(const UiXform& world, const Rect& local, float scale, const QRect& screen, QTransform* frame);

struct PaintArgs {
  QPainter* painter = nullptr;
  UiCanvas* canvas = nullptr;
  TintCache* tints = nullptr;
  // Pieces of nine-sliced pictures; none: the slices are drawn scaled.
  SliceCache* slices = nullptr;
  UiXform world;           // local to canvas units
  Rect localRect;          // the object's rectangle, pivot-relative
  float opacity = 1;       // alpha groups multiplied down the tree
  float scale = 1;         // canvas units to device pixels
  float deviceHeight = 0;  // device pixels, for the y flip
  bool shapeOnly = false;  // draw the shape in opaque white (stencil masks)
  bool turned = false;     // painting in a turned node's frame
  float frameScale = 1;    // device pixels per unit of that frame (its transform's mean scale)
  QRectF limit;            // the screen, in the coordinates painted in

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
  float DeviceScaleX() const { return world.a * scale; }
  float DeviceScaleY() const { return world.d * scale; }
};

inline PaintArgs ArgsFor(const UiXform& world, const Rect& local, float scale, const QRect& screen, QTransform* frame) {
  PaintArgs a;
  a.localRect = local;
  if (world.AxisAligned()) {
    a.world = world;
    a.scale = scale;
    a.deviceHeight = float(screen.height());
    a.limit = QRectF(screen);
    *frame = QTransform();
    return a;
  }
  *frame =
      QTransform(double(scale * world.a), double(-scale * world.b), double(-scale * world.c), double(scale * world.d),
                 double(scale * world.tx), double(screen.height()) - double(scale * world.ty));
  a.turned = true;
  a.frameScale = float(std::sqrt(std::abs(frame->determinant())));
  a.limit = frame->inverted().mapRect(QRectF(screen));
  return a;
}

}  // namespace platform::detail
