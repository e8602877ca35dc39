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
  return std::isfinite(x.sx) && std::isfinite(x.sy) && std::isfinite(x.tx) && std::isfinite(x.ty);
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

  PaintArgs ArgsFor(const UiNodeCache& c) const {
    PaintArgs a;
    a.canvas = &canvas;
    a.tints = &canvas.Tints();
    a.world = c.world;
    a.localRect = c.local;
    a.scale = scale;
    a.deviceHeight = float(screen.height());
    return a;
  }

  // What the object's own graphics touch, as the painter decides to draw them.
  void PlaceGraphics(UiObject& o, const PaintArgs& a, const UiMaskSet& masks) {
    UiNodeCache& c = o._paint;
    const QRectF dev = a.ToDevice(c.local);
    c.drawGraphics = !(masks.mask && !masks.mask->ShowGraphic()) && Sane(dev) && dev.intersects(QRectF(screen));
    c.self = {};
    if (!c.drawGraphics) return;
    QRectF box;
    bool any = false;
    for (const auto& comp : o.Components()) {
      auto* g = dynamic_cast<const UiGraphic*>(comp.get());
      Rect b;
      if (!g || !g->Enabled() || !g->Shown() || !g->PaintBounds(a, &b)) continue;
      QRectF q = ToQt(b);
      box = any ? QRectF(QPointF(std::min(box.left(), q.left()), std::min(box.top(), q.top())),
                         QPointF(std::max(box.right(), q.right()), std::max(box.bottom(), q.bottom())))
                : q;
      any = true;
    }
    // Edges on whole pixels are drawn exactly; others spill into the pixels around.
    auto whole = [](double v) { return std::floor(v) == v; };
    const bool exact = whole(box.left()) && whole(box.right()) && whole(box.top()) && whole(box.bottom());
    if (any) c.self = PixelsOf(box, exact ? 0 : kPaintMargin, c.clip);
  }

  // What the object's masks let its children show, within its own clip.
  UiPixelRect ChildClip(const UiObject& o, const PaintArgs& a, const UiMaskSet& masks) const {
    const UiNodeCache& c = o._paint;
    if (!masks.Any()) return c.clip;
    if (!Finite(c.local)) return {};
    const QRectF dev = Limited(a.ToDevice(c.local), screen);
    UiPixelRect clip = c.clip;
    if (masks.rect) clip = clip.Intersected(PixelsOf(dev, 0, screenPixels));
    if (masks.mesh) {
      Rect box;
      clip = masks.mesh->PaintBounds(a, &box) ? clip.Intersected(PixelsOf(ToQt(box), 0, screenPixels)) : UiPixelRect{};
    } else if (masks.sprite) {
      const QRect layer = dev.toAlignedRect().intersected(screen);
      clip = clip.Intersected({layer.x(), layer.y(), layer.width(), layer.height()});
    } else if (masks.shape) {
      clip = clip.Intersected(PixelsOf(dev, 0, screenPixels));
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
      const PaintArgs a = ArgsFor(c);
      const UiMaskSet masks = MasksOf(o);
      PlaceGraphics(o, a, masks);
      c.childClip = ChildClip(o, a, masks);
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
