// Walks the tree in draw order and paints each active graphic with QPainter, inside one damaged
// rectangle at a time and skipping what lies outside it.
#include "platform/ui/detail/UiPainter.h"

#include <QImage>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gfx/Sprite.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/detail/ImageDraw.h"
#include "platform/ui/detail/MeshDraw.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform::detail {

UiMaskSet MasksOf(const UiObject& o) {
  UiMaskSet m;
  if (auto* r = o.GetComponent<UiRectMask>(); r && r->Enabled()) m.rect = r;
  if (auto* s = o.GetComponent<UiMask>(); s && s->Enabled()) m.mask = s;
  if (!m.mask) return m;
  for (const auto& c : o.Components()) {
    auto* g = dynamic_cast<const UiGraphic*>(c.get());
    if (!g || !g->Enabled()) continue;
    if (auto* mesh = dynamic_cast<const UiMesh*>(g))
      m.mesh = mesh;
    else if (auto* image = dynamic_cast<const UiImage*>(g); image && image->GetSprite())
      m.sprite = image;
    else
      m.shape = g;
    break;
  }
  return m;
}

QRectF Limited(const QRectF& device, const QRect& screen) {
  return device.normalized().intersected(QRectF(screen).adjusted(-16, -16, 16, 16));
}

UiPixelRect PixelsOf(const QRectF& d, int margin, const UiPixelRect& limit) {
  if (!std::isfinite(d.left()) || !std::isfinite(d.right()) || !std::isfinite(d.top()) || !std::isfinite(d.bottom()))
    return limit;
  auto lo = [margin](double v, int min) { return int(std::clamp(std::floor(v) - margin, double(min) - 1, 1e9)); };
  auto hi = [margin](double v, int max) { return int(std::clamp(std::ceil(v) + margin, -1e9, double(max) + 1)); };
  const double x0 = std::min(d.left(), d.right()), x1 = std::max(d.left(), d.right());
  const double y0 = std::min(d.top(), d.bottom()), y1 = std::max(d.top(), d.bottom());
  int px0 = lo(x0, limit.x), py0 = lo(y0, limit.y), px1 = hi(x1, limit.XMax()), py1 = hi(y1, limit.YMax());
  return UiPixelRect{px0, py0, px1 - px0, py1 - py0}.Intersected(limit);
}

namespace {

bool Finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

UiPixelRect ToPixels(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

struct Walk {
  UiCanvas* canvas;
  float scale;
  float deviceHeight;
  QRect screen;
  QRect rect;   // what is painted: an area with its spare border
  QRect inner;  // the area whose pixels must come out exact
  QImage* target;
  // An area is painted under a clip. Rectangle clips of masks stack on it exactly as they would
  // without it, and are kept here to be laid again where a subtree leaves the area's clip.
  bool clipped;
  std::vector<QRectF>* rectClips;
  // Opaque areas painted in this area, in paint order; null where nothing is skipped.
  const std::vector<std::pair<int, UiPixelRect>>* covers;
};

// Pixels of a rectangle that lie outside a kept one, put aside and later written back.
class SavedPixels {
 public:
  void Save(const QImage& img, const QRect& area, const QRect& keep) {
    _area = area.intersected(img.rect());
    _keep = keep;
    _px.clear();
    Rows(img, [this](const QRgb* line, int from, int to) { _px.insert(_px.end(), line + from, line + to); });
  }
  void Restore(QImage& img) const {
    size_t at = 0;
    Rows(img, [&](const QRgb* line, int from, int to) {
      std::copy_n(_px.data() + at, to - from, const_cast<QRgb*>(line) + from);
      at += size_t(to - from);
    });
  }

 private:
  // Calls fn(row, from, to) for each run of a row outside the kept rectangle.
  template <class F>
  void Rows(const QImage& img, F&& fn) const {
    for (int y = _area.top(); y <= _area.bottom(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      if (y < _keep.top() || y > _keep.bottom()) {
        fn(line, _area.left(), _area.right() + 1);
        continue;
      }
      if (_area.left() < _keep.left()) fn(line, _area.left(), std::min(_keep.left(), _area.right() + 1));
      if (_area.right() > _keep.right()) fn(line, std::max(_keep.right() + 1, _area.left()), _area.right() + 1);
    }
  }
  QRect _area, _keep;
  std::vector<QRgb> _px;
};

// Whether something painted after the subtree covers all it shows of the area with opaque pixels.
bool Hidden(const Walk& w, const UiNodeCache& c) {
  if (!w.covers) return false;
  const UiPixelRect shown = c.tree.Intersected({w.inner.x(), w.inner.y(), w.inner.width(), w.inner.height()});
  for (const auto& [order, area] : *w.covers)
    if (order > c.orderEnd && area.Contains(shown)) return true;
  return false;
}

// A rectangle one pixel smaller all round: where a clip cuts a picture, the rasteriser may leave
// the last column or row it keeps a little short of opaque.
UiPixelRect Shrunk(const UiPixelRect& r) { return {r.x + 1, r.y + 1, r.width - 2, r.height - 2}; }

// The first walk of an area: numbers the objects it would paint in paint order and collects the
// opaque areas of those not under a stencil, at full opacity, within their rectangle masks and
// the screen, less the edge pixels of those.
void FindCovers(const Walk& w, const UiObject* o, float opacity, UiPixelRect clip, int* order,
                std::vector<std::pair<int, UiPixelRect>>* covers) {
  const UiNodeCache& cache = o->PaintCache();
  if (!o->ActiveSelf() || !cache.drawable || !cache.tree.Intersects(ToPixels(w.rect))) return;
  cache.order = (*order)++;
  if (auto* g = o->GetComponent<UiAlphaGroup>(); g && g->Enabled())
    opacity = g->IgnoreParentGroups() ? g->Alpha() : opacity * g->Alpha();
  cache.orderEnd = cache.order;
  if (opacity <= 0) return;  // the painter stops here too
  const UiMaskSet masks = MasksOf(*o);
  QTransform frame;
  PaintArgs args = ArgsFor(cache.world, cache.local, w.scale, w.screen, &frame);
  args.opacity = opacity;
  if (args.turned) clip = {};  // turned pictures cover no whole rectangle of pixels
  if (opacity >= 1 && !clip.Empty() && cache.drawGraphics && cache.self.Intersects(ToPixels(w.rect)))
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<const UiGraphic*>(c.get());
      UiPixelRect area;
      if (g && g->Enabled() && g->OpaqueArea(args, &area) && !(area = area.Intersected(clip)).Empty())
        covers->emplace_back(cache.order, area);
    }
  if (masks.mask) clip = {};
  if (masks.rect && Finite(cache.local)) clip = clip.Intersected(Shrunk(InnerPixels(args.ToDevice(cache.local))));
  for (int i = 0; i < o->ChildCount(); ++i) FindCovers(w, o->Child(i), opacity, clip, order, covers);
  cache.orderEnd = *order - 1;
}

// Clips by a path, and turned drawing, are cut differently by the rasteriser when an area's clip
// lies under them.
bool ClipsByPath(const UiObject& o, const UiMaskSet& masks) {
  if (masks.mesh || !o.PaintCache().world.AxisAligned()) return true;
  for (const auto& c : o.Components())
    if (auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->Enabled() && g->ClipsByPath()) return true;
  return false;
}

void PaintNode(const Walk& w, QPainter& p, const UiObject* o, float opacity);

// Paints a subtree inside an area the way a full paint does, without the area's clip, and puts
// back every pixel it touched outside the area.
void PaintUnclipped(const Walk& w, QPainter& p, const UiObject* o, float opacity) {
  const UiPixelRect area = o->PaintCache().tree;
  SavedPixels saved;
  saved.Save(*w.target, QRect(area.x, area.y, area.width, area.height), w.inner);
  p.save();
  p.setClipping(false);
  for (const QRectF& r : *w.rectClips) p.setClipRect(r, Qt::IntersectClip);
  Walk free = w;
  free.clipped = false;
  PaintNode(free, p, o, opacity);
  p.restore();
  saved.Restore(*w.target);
}

void PaintNode(const Walk& w, QPainter& p, const UiObject* o, float opacity) {
  const UiNodeCache& cache = o->PaintCache();
  if (!o->ActiveSelf() || !cache.drawable || !cache.tree.Intersects(ToPixels(w.rect)) || Hidden(w, cache)) return;
  const UiMaskSet masks = MasksOf(*o);
  if (w.clipped && ClipsByPath(*o, masks)) {
    PaintUnclipped(w, p, o, opacity);
    return;
  }
  if (auto* g = o->GetComponent<UiAlphaGroup>(); g && g->Enabled())
    opacity = g->IgnoreParentGroups() ? g->Alpha() : opacity * g->Alpha();
  if (opacity <= 0) return;

  QTransform frame;
  PaintArgs args = ArgsFor(cache.world, cache.local, w.scale, w.screen, &frame);
  args.painter = &p;
  args.canvas = w.canvas;
  args.tints = &w.canvas->Tints();
  args.slices = &w.canvas->Slices();
  args.opacity = opacity;
  // A turned node draws in its own frame; its children set theirs.
  const QTransform base = p.transform();
  auto enterFrame = [&](QPainter& painter) {
    if (args.turned) painter.setTransform(frame, true);
  };
  auto leaveFrame = [&](QPainter& painter, const QTransform& to) {
    if (args.turned) painter.setTransform(to);
  };

  if (cache.drawGraphics && cache.self.Intersects(ToPixels(w.rect))) {
    enterFrame(p);
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<UiGraphic*>(c.get());
      if (!g || !g->Enabled()) continue;
      g->Paint(args);
      p.setOpacity(1.0);
    }
    leaveFrame(p, base);
  }
  if (o->ChildCount() == 0) return;

  auto paintChildren = [&](QPainter& painter) {
    for (int i = 0; i < o->ChildCount(); ++i) PaintNode(w, painter, o->Child(i), opacity);
  };
  if (!masks.Any()) {
    paintChildren(p);
    return;
  }
  // Children of a rectangle that cannot be placed are not placed either.
  if (!Finite(cache.local)) return;
  // In a turned frame the rectangle is clipped as it lies there, a turned outline.
  const QRectF dev = args.turned ? args.ToDevice(cache.local) : Limited(args.ToDevice(cache.local), w.screen);
  if (args.turned && !Sane(dev)) return;
  const size_t clipsBefore = w.rectClips->size();
  auto clipToRect = [&] {
    enterFrame(p);
    p.setClipRect(dev, Qt::IntersectClip);
    leaveFrame(p, base);
    if (w.clipped) w.rectClips->push_back(dev);
  };
  p.save();
  if (masks.rect) clipToRect();
  if (masks.mesh) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    ForEachDeviceTriangle(masks.mesh->Mesh(), args, [&](const uint32_t*, const QPointF* t) {
      path.moveTo(t[0]);
      path.lineTo(t[1]);
      path.lineTo(t[2]);
      path.closeSubpath();
    });
    enterFrame(p);
    p.setClipPath(path, Qt::IntersectClip);
    leaveFrame(p, base);
    paintChildren(p);
  } else if (masks.sprite) {
    // Sprite-shaped stencil: children go to a layer that the sprite's alpha then cuts. The layer
    // lies where a full paint puts it, whatever part is being repainted, so its pixels match.
    const QRectF onDevice = args.turned ? Limited(frame.mapRect(dev), w.screen) : dev;
    QRect bounds = onDevice.toAlignedRect().intersected(w.screen);
    if (!bounds.isEmpty()) {
      QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
      layer.fill(Qt::transparent);
      {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        lp.translate(-bounds.topLeft());
        Walk inLayer = w;
        inLayer.clipped = false;
        inLayer.covers = nullptr;
        for (int i = 0; i < o->ChildCount(); ++i) PaintNode(inLayer, lp, o->Child(i), opacity);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        PaintArgs shapeArgs = args;
        shapeArgs.painter = &lp;
        shapeArgs.opacity = 1;
        shapeArgs.shapeOnly = true;
        enterFrame(lp);
        masks.sprite->Paint(shapeArgs);
      }
      p.setOpacity(1.0);
      p.drawImage(bounds.topLeft(), layer);
    }
  } else {
    if (masks.shape) clipToRect();
    paintChildren(p);
  }
  p.restore();
  w.rectClips->resize(clipsBefore);
}

// The pixel value QImage::fill gives the colour, written straight into the damaged rectangles.
QRgb ClearPixel(Color clear) {
  QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
  one.fill(QColor::fromRgbF(clear.r, clear.g, clear.b, clear.a));
  return reinterpret_cast<const QRgb*>(one.constScanLine(0))[0];
}

}  // namespace

namespace {

// Widens an area sideways over every sampled picture it touches, and over every drawing that a
// mask or the screen also cuts sideways: a clip that cuts a picture sideways moves its samples
// (rows it may cut, see DrawPicture), and a drawing cut on both sides by different clips may
// come out a last bit short of opaque along one of them.
UiPixelRect WidenOverPictures(const UiObject* o, UiPixelRect area, const UiPixelRect& screen) {
  for (bool grew = true; grew;) {
    grew = false;
    std::function<void(const UiObject*)> visit = [&](const UiObject* n) {
      const UiNodeCache& c = n->PaintCache();
      if (!n->ActiveSelf() || !c.drawable || !c.tree.Intersects(area)) return;
      if (c.drawGraphics && c.self.Intersects(area) && (c.self.x < area.x || c.self.XMax() > area.XMax()))
        for (const auto& comp : n->Components()) {
          auto* g = dynamic_cast<const UiGraphic*>(comp.get());
          if (!g || !g->Enabled() || !g->Shown() || !(c.cutSideways || g->SamplesPicture())) continue;
          const int x0 = std::min(area.x, c.self.x), x1 = std::max(area.XMax(), c.self.XMax());
          area = {x0, area.y, x1 - x0, area.height};
          grew = true;
          break;
        }
      for (int i = 0; i < n->ChildCount(); ++i) visit(n->Child(i));
    };
    visit(o);
  }
  return area.Intersected(screen);
}

}  // namespace

std::vector<UiPixelRect> PaintTree(UiCanvas& canvas, QImage& target, const std::vector<UiPixelRect>& rects, bool full) {
  Color clear = canvas.ClearColor();
  const QRect screen = target.rect();
  const UiPixelRect screenPixels{0, 0, screen.width(), screen.height()};
  if (full) {
    target.fill(QColor::fromRgbF(clear.r, clear.g, clear.b, clear.a));
    QPainter p(&target);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    std::vector<QRectF> rectClips;
    Walk w{&canvas, canvas.ScaleFactor(), float(target.height()), screen, screen, screen, &target, false, &rectClips,
           nullptr};
    PaintNode(w, p, canvas.Root(), 1.0f);
    return {screenPixels};
  }
  // Each damaged area is repainted under a clip two pixels larger all round whose extra pixels
  // are then put back: a clip that cuts an antialiased rectangle can shift or drop its edge
  // pixels along the cut. Areas first widen over the pictures they touch (see above).
  constexpr int kSpare = 2;
  std::vector<UiPixelRect> areas;
  for (const UiPixelRect& r : rects) {
    UiPixelRect a = WidenOverPictures(canvas.Root(), r.Intersected(screenPixels), screenPixels);
    if (a.Empty()) continue;
    // Widened areas that now overlap are painted once, as their union widened again.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].Intersects(a)) {
          a = WidenOverPictures(canvas.Root(), a.United(areas[i]), screenPixels);
          areas.erase(areas.begin() + long(i));
          merged = true;
          break;
        }
    }
    areas.push_back(a);
  }
  const QRgb clearPixel = ClearPixel(clear);
  std::vector<QRectF> rectClips;
  std::vector<std::pair<int, UiPixelRect>> covers;
  SavedPixels spare;
  QPainter p(&target);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  for (const UiPixelRect& a : areas) {
    const QRect inner(a.x, a.y, a.width, a.height);
    const QRect outer = inner.adjusted(-kSpare, -kSpare, kSpare, kSpare).intersected(screen);
    spare.Save(target, outer, inner);
    Walk w{&canvas, canvas.ScaleFactor(), float(target.height()), screen, outer, inner, &target, true, &rectClips,
           nullptr};
    // What an opaque picture painted later hides entirely is not painted: a live picture over a
    // page repaints itself and what lies over it, not the page beneath.
    int order = 0;
    covers.clear();
    FindCovers(w, canvas.Root(), 1.0f, Shrunk(screenPixels), &order, &covers);
    w.covers = &covers;
    // Nor is what the largest opaque area will overwrite cleared first.
    UiPixelRect kept;
    for (const auto& [ord, area] : covers)
      if (area.Intersected(a).Area() > kept.Area()) kept = area.Intersected(a);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
      if (y < kept.y || y >= kept.YMax()) {
        std::fill(line + inner.left(), line + inner.right() + 1, clearPixel);
        continue;
      }
      std::fill(line + inner.left(), line + kept.x, clearPixel);
      std::fill(line + kept.XMax(), line + inner.right() + 1, clearPixel);
    }
    p.setClipRect(outer);
    PaintNode(w, p, canvas.Root(), 1.0f);
    spare.Restore(target);
  }
  return areas;
}

}  // namespace platform::detail
