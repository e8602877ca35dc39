// The paint caches of the tree: placement, device bounds and clips, refreshed top-down along the
// paths that changed, so a frame costs what changed rather than what exists.
#include <QImage>
#include <cmath>

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/detail/MeshDraw.h"
#include "platform/ui/detail/UiDamageRegion.h"
#include "platform/ui/detail/UiPaint.h"
#include "platform/ui/detail/UiPainter.h"

namespace platform::detail {

namespace {
// Antialiased edges and snapped slices reach a little past their geometry (text widens its own
// bounds for hinted glyphs).
constexpr int kPaintMargin = 2;

bool Finite(const UiXform& x) {
  return std::isfinite(x.a) && std::isfinite(x.b) && std::isfinite(x.c) && std::isfinite(x.d) && std::isfinite(x.tx) &&
         std::isfinite(x.ty);
}
bool Finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
}  // namespace

struct UiBoundsPass {
  UiCanvas& canvas;
  UiDamageRegion& damage;
  float scale;
  QRect screen;
  UiPixelRect screenPixels;

  PaintArgs ArgsOf(const UiNodeCache& c, QTransform* frame) const {
    PaintArgs a = detail::ArgsFor(c.world, c.local, scale, screen, frame);
    a.canvas = &canvas;
    a.tints = &canvas.Tints();
    return a;
  }

  // What the object's own graphics touch, as the painter decides to draw them.
  void PlaceGraphics(UiObject& o, const PaintArgs& a, const QTransform& frame, const UiMaskSet& masks) {
    UiNodeCache& c = o._paint;
    const QRectF dev = a.turned ? frame.mapRect(a.ToDevice(c.local)) : a.ToDevice(c.local);
    c.drawGraphics = !(masks.mask && !masks.mask->ShowGraphic()) && Sane(dev) && dev.intersects(QRectF(screen));
    c.self = {};
    c.cutSideways = false;
    if (!c.drawGraphics) return;
    QRectF box;
    bool any = false;
    for (const auto& comp : o.Components()) {
      auto* g = dynamic_cast<const UiGraphic*>(comp.get());
      Rect b;
      if (!g || !g->Enabled() || !g->Shown() || !g->PaintBounds(a, &b)) continue;
      QRectF q = a.turned ? frame.mapRect(ToQt(b)) : ToQt(b);
      box = any ? QRectF(QPointF(std::min(box.left(), q.left()), std::min(box.top(), q.top())),
                         QPointF(std::max(box.right(), q.right()), std::max(box.bottom(), q.bottom())))
                : q;
      any = true;
    }
    // Edges on whole pixels are drawn exactly; others, and anything turned, spill into the
    // pixels around.
    auto whole = [](double v) { return std::floor(v) == v; };
    const bool exact = !a.turned && whole(box.left()) && whole(box.right()) && whole(box.top()) && whole(box.bottom());
    if (!any) return;
    c.self = PixelsOf(box, exact ? 0 : kPaintMargin, c.clip);
    const UiPixelRect within = c.clip.Intersected(screenPixels);
    c.cutSideways = !(box.left() >= double(within.x) && box.right() <= double(within.XMax()));
  }

  // What the object's masks let its children show, within its own clip.
  UiPixelRect ChildClip(const UiObject& o, const PaintArgs& a, const QTransform& frame, const UiMaskSet& masks) const {
    const UiNodeCache& c = o._paint;
    if (!masks.Any()) return c.clip;
    if (!Finite(c.local)) return {};
    // A turned mask clips by its turned outline, so only its bounding box is known here.
    auto onDevice = [&](const QRectF& r) { return a.turned ? frame.mapRect(r) : r; };
    const int edge = a.turned ? 1 : 0;
    const QRectF dev = a.turned ? frame.mapRect(a.ToDevice(c.local)) : Limited(a.ToDevice(c.local), screen);
    UiPixelRect clip = c.clip;
    if (masks.rect) clip = clip.Intersected(PixelsOf(dev, edge, screenPixels));
    if (masks.mesh) {
      Rect box;
      clip = masks.mesh->PaintBounds(a, &box) ? clip.Intersected(PixelsOf(onDevice(ToQt(box)), edge, screenPixels))
                                              : UiPixelRect{};
    } else if (masks.sprite) {
      const QRect layer = Limited(dev, screen).toAlignedRect().intersected(screen);
      clip = clip.Intersected({layer.x(), layer.y(), layer.width(), layer.height()});
    } else if (masks.shape) {
      clip = clip.Intersected(PixelsOf(dev, edge, screenPixels));
    }
    return clip;
  }

  void Node(UiObject& o, const UiNodeCache& parent, bool force) {
    if (!force && o._dirty == 0) return;
    const bool place = force || (o._dirty & UiObject::kNeedPlace);
    const bool record = o._dirty & UiObject::kNeedPlace;
    o._dirty = 0;
    UiNodeCache& c = o._paint;
    if (place) {
      UiXform toParent;
      o.PlaceIn(parent.local, &c.local, &toParent);
      c.world = parent.world.After(toParent);
      c.clip = parent.childClip;
      c.drawable = parent.drawable && o._active && Finite(c.world);
    }
    if (!c.drawable || !o._active) {
      // Neither it nor its children draw; showing it again lays its subtree out anew.
      c.drawable = false;
      c.self = c.tree = c.childClip = {};
      c.drawGraphics = false;
      return;
    }
    if (place) {
      QTransform frame;
      const PaintArgs a = ArgsOf(c, &frame);
      const UiMaskSet masks = MasksOf(o);
      PlaceGraphics(o, a, frame, masks);
      c.childClip = ChildClip(o, a, frame, masks);
    }
    UiPixelRect tree = c.self;
    for (const auto& child : o._children) {
      Node(*child, c, place);
      tree = tree.United(child->_paint.tree);
    }
    c.tree = tree;
    if (record) damage.Add(tree);
  }
};

void RefreshBounds(UiCanvas& canvas, UiDamageRegion& damage) {
  const QImage& frame = canvas.Frame();
  UiBoundsPass pass{canvas, damage, canvas.ScaleFactor(), frame.rect(), {0, 0, frame.width(), frame.height()}};
  UiNodeCache top;
  top.drawable = true;
  top.childClip = pass.screenPixels;
  pass.Node(*canvas.Root(), top, false);
}

}  // namespace platform::detail
