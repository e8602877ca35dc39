// Walks the tree in draw order and paints each active graphic with QPainter, inside one damaged
// rectangle at a time and skipping what lies outside it.
#include "platform/ui/detail/UiPainter.h"

#include <QImage>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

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
  QRect rect;   // the rows being painted, with the spare rows around a band
  QRect inner;  // the band's own rows
  QImage* target;
  // A band is painted under a clip of its rows. Rectangle clips of masks stack on it exactly as
  // they would without it, and are kept here to be laid again where a subtree leaves the band.
  bool banded;
  std::vector<QRectF>* rectClips;
  // Opaque areas painted in this band, in paint order; null where nothing is skipped.
  const std::vector<std::pair<int, UiPixelRect>>* covers;
};

// Whether something painted after the subtree covers all of it with opaque pixels.
bool Hidden(const Walk& w, const UiNodeCache& c) {
  if (!w.covers) return false;
  for (const auto& [order, area] : *w.covers)
    if (order > c.orderEnd && area.Contains(c.tree)) return true;
  return false;
}

// The first walk of a band: numbers the objects it would paint in paint order and collects the
// opaque areas of those not under a stencil, at full opacity, within their rectangle masks.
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
  PaintArgs args;
  args.world = cache.world;
  args.localRect = cache.local;
  args.opacity = opacity;
  args.scale = w.scale;
  args.deviceHeight = w.deviceHeight;
  if (opacity >= 1 && !clip.Empty() && cache.drawGraphics && cache.self.Intersects(ToPixels(w.rect)))
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<const UiGraphic*>(c.get());
      UiPixelRect area;
      if (g && g->Enabled() && g->OpaqueArea(args, &area) && !(area = area.Intersected(clip)).Empty())
        covers->emplace_back(cache.order, area);
    }
  if (masks.mask) clip = {};
  if (masks.rect && Finite(cache.local)) clip = clip.Intersected(InnerPixels(args.ToDevice(cache.local)));
  for (int i = 0; i < o->ChildCount(); ++i) FindCovers(w, o->Child(i), opacity, clip, order, covers);
  cache.orderEnd = *order - 1;
}

// Clips by a path are cut differently by the rasteriser when a band's clip lies under them.
bool ClipsByPath(const UiObject& o, const UiMaskSet& masks) {
  if (masks.mesh) return true;
  for (const auto& c : o.Components())
    if (auto* g = dynamic_cast<const UiGraphic*>(c.get()); g && g->Enabled() && g->ClipsByPath()) return true;
  return false;
}

void PaintNode(const Walk& w, QPainter& p, const UiObject* o, float opacity);

// Paints a subtree inside a band the way a full paint does, without the band's clip, and puts
// back every pixel it touched outside the band.
void PaintUnbanded(const Walk& w, QPainter& p, const UiObject* o, float opacity) {
  const UiPixelRect area = o->PaintCache().tree;
  QImage& img = *w.target;
  const int top = area.y, bottom = area.YMax();  // rows [top, bottom)
  const int keepTop = std::max(top, w.inner.top()), keepEnd = std::min(bottom, w.inner.bottom() + 1);
  std::vector<QRgb> saved;
  auto rows = [&](auto&& fn) {
    for (int y = top; y < bottom; ++y)
      if (y < keepTop || y >= keepEnd) fn(reinterpret_cast<QRgb*>(img.scanLine(y)) + area.x);
  };
  rows([&](QRgb* line) { saved.insert(saved.end(), line, line + area.width); });
  p.save();
  p.setClipping(false);
  for (const QRectF& r : *w.rectClips) p.setClipRect(r, Qt::IntersectClip);
  Walk free = w;
  free.banded = false;
  PaintNode(free, p, o, opacity);
  p.restore();
  size_t at = 0;
  rows([&](QRgb* line) {
    std::copy_n(saved.data() + at, area.width, line);
    at += size_t(area.width);
  });
}

void PaintNode(const Walk& w, QPainter& p, const UiObject* o, float opacity) {
  const UiNodeCache& cache = o->PaintCache();
  if (!o->ActiveSelf() || !cache.drawable || !cache.tree.Intersects(ToPixels(w.rect)) || Hidden(w, cache)) return;
  const UiMaskSet masks = MasksOf(*o);
  if (w.banded && ClipsByPath(*o, masks)) {
    PaintUnbanded(w, p, o, opacity);
    return;
  }
  if (auto* g = o->GetComponent<UiAlphaGroup>(); g && g->Enabled())
    opacity = g->IgnoreParentGroups() ? g->Alpha() : opacity * g->Alpha();
  if (opacity <= 0) return;

  PaintArgs args;
  args.painter = &p;
  args.canvas = w.canvas;
  args.tints = &w.canvas->Tints();
  args.world = cache.world;
  args.localRect = cache.local;
  args.opacity = opacity;
  args.scale = w.scale;
  args.deviceHeight = w.deviceHeight;

  if (cache.drawGraphics && cache.self.Intersects(ToPixels(w.rect))) {
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<UiGraphic*>(c.get());
      if (!g || !g->Enabled()) continue;
      g->Paint(args);
      p.setOpacity(1.0);
    }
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
  const QRectF dev = Limited(args.ToDevice(cache.local), w.screen);
  const size_t clipsBefore = w.rectClips->size();
  auto clipToRect = [&] {
    p.setClipRect(dev, Qt::IntersectClip);
    if (w.banded) w.rectClips->push_back(dev);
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
    p.setClipPath(path, Qt::IntersectClip);
    paintChildren(p);
  } else if (masks.sprite) {
    // Sprite-shaped stencil: children go to a layer that the sprite's alpha then cuts. The layer
    // lies where a full paint puts it, whatever part is being repainted, so its pixels match.
    QRect bounds = dev.toAlignedRect().intersected(w.screen);
    if (!bounds.isEmpty()) {
      QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
      layer.fill(Qt::transparent);
      {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        lp.translate(-bounds.topLeft());
        Walk inLayer = w;
        inLayer.banded = false;
        inLayer.covers = nullptr;
        for (int i = 0; i < o->ChildCount(); ++i) PaintNode(inLayer, lp, o->Child(i), opacity);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        PaintArgs shapeArgs = args;
        shapeArgs.painter = &lp;
        shapeArgs.opacity = 1;
        shapeArgs.shapeOnly = true;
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

void PaintTree(UiCanvas& canvas, QImage& target, const std::vector<UiPixelRect>& rects, bool full) {
  Color clear = canvas.ClearColor();
  const QRect screen = target.rect();
  // Damage is repainted in bands of whole rows (whole runs of picture rows, see DrawPicture),
  // each painted under a clip two rows taller on both sides whose extra rows are then put back.
  // A clip that cuts a scaled picture or an antialiased rectangle sideways moves its samples and
  // edges by a last bit, and one that cuts right at a thin edge can drop it; rows away from the
  // clip's edges come out exactly as a full paint makes them.
  constexpr int kSpare = 2;
  std::vector<QRect> bands;
  if (full) {
    target.fill(QColor::fromRgbF(clear.r, clear.g, clear.b, clear.a));
    bands.push_back(screen);
  } else {
    std::vector<std::pair<int, int>> rows;
    for (const UiPixelRect& r : rects) {
      QRect q = QRect(r.x, r.y, r.width, r.height).intersected(screen);
      // Whole runs of picture rows, so no scaled picture is cut inside a band.
      const int top = q.top() / kImageRows * kImageRows;
      const int end = std::min(screen.height(), (q.bottom() + kImageRows) / kImageRows * kImageRows);
      if (!q.isEmpty()) rows.emplace_back(top, end);
    }
    std::sort(rows.begin(), rows.end());
    for (const auto& [top, end] : rows) {
      if (!bands.empty() && top <= bands.back().bottom() + 1) {
        bands.back().setBottom(std::max(bands.back().bottom(), end - 1));
        continue;
      }
      bands.emplace_back(0, top, screen.width(), end - top);
    }
  }
  const QRgb clearPixel = ClearPixel(clear);
  std::vector<QRectF> rectClips;
  std::vector<std::pair<int, UiPixelRect>> covers;
  const int stride = int(target.bytesPerLine());
  uchar* bits = target.bits();
  std::vector<uchar> spare;
  QPainter p(&target);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  for (const QRect& band : bands) {
    QRect outer = band;
    if (!full) {
      outer = band.adjusted(0, -kSpare, 0, kSpare).intersected(screen);
      const int above = band.top() - outer.top(), below = outer.bottom() - band.bottom();
      spare.resize(size_t(above + below) * size_t(stride));
      std::copy_n(bits + size_t(outer.top()) * stride, size_t(above) * stride, spare.data());
      std::copy_n(bits + size_t(band.bottom() + 1) * stride, size_t(below) * stride,
                  spare.data() + size_t(above) * stride);
      for (int y = band.top(); y <= band.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(bits + size_t(y) * stride), band.width(), clearPixel);
      p.setClipRect(outer);
    }
    Walk w{&canvas, canvas.ScaleFactor(), float(target.height()), screen, outer, band, &target, !full, &rectClips,
           nullptr};
    if (!full) {
      // What an opaque picture painted later hides entirely is not painted: a live picture over
      // a page repaints itself and what lies over it, not the page beneath.
      int order = 0;
      covers.clear();
      FindCovers(w, canvas.Root(), 1.0f, {0, 0, screen.width(), screen.height()}, &order, &covers);
      w.covers = &covers;
    }
    PaintNode(w, p, canvas.Root(), 1.0f);
    if (!full) {
      const int above = band.top() - outer.top(), below = outer.bottom() - band.bottom();
      std::copy_n(spare.data(), size_t(above) * stride, bits + size_t(outer.top()) * stride);
      std::copy_n(spare.data() + size_t(above) * stride, size_t(below) * stride,
                  bits + size_t(band.bottom() + 1) * stride);
    }
  }
}

}  // namespace platform::detail
