// Walks the tree in draw order and paints each active graphic with QPainter.
#include "platform/ui/detail/UiPainter.h"

#include <QImage>
#include <QPainterPath>

#include "platform/gfx/Sprite.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform::detail {
namespace {

struct Walk {
  UiCanvas* canvas;
  float scale;
  float deviceHeight;
  QRect deviceBounds;
};

UiGraphic* FirstGraphic(const UiObject* o) {
  for (const auto& c : o->Components())
    if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && g->Enabled()) return g;
  return nullptr;
}

void PaintNode(const Walk& w, QPainter& p, const UiObject* o, const Rect& parentRect, const UiXform& parentWorld,
               float opacity) {
  if (!o->ActiveSelf()) return;
  Rect local;
  UiXform toParent;
  o->PlaceIn(parentRect, &local, &toParent);
  UiXform world = parentWorld.After(toParent);
  if (auto* g = o->GetComponent<UiAlphaGroup>(); g && g->Enabled())
    opacity = g->IgnoreParentGroups() ? g->Alpha() : opacity * g->Alpha();
  if (opacity <= 0) return;

  PaintArgs args;
  args.painter = &p;
  args.canvas = w.canvas;
  args.tints = &w.canvas->Tints();
  args.world = world;
  args.localRect = local;
  args.opacity = opacity;
  args.scale = w.scale;
  args.deviceHeight = w.deviceHeight;

  auto* mask = o->GetComponent<UiMask>();
  if (mask && !mask->Enabled()) mask = nullptr;
  auto* rectMask = o->GetComponent<UiRectMask>();
  if (rectMask && !rectMask->Enabled()) rectMask = nullptr;

  const bool onScreen = args.ToDevice(local).intersects(QRectF(w.deviceBounds));
  if (onScreen && !(mask && !mask->ShowGraphic())) {
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<UiGraphic*>(c.get());
      if (!g || !g->Enabled()) continue;
      g->Paint(args);
      p.setOpacity(1.0);
    }
  }
  if (o->ChildCount() == 0) return;

  auto paintChildren = [&](QPainter& painter) {
    for (int i = 0; i < o->ChildCount(); ++i) PaintNode(w, painter, o->Child(i), local, world, opacity);
  };
  if (!mask && !rectMask) {
    paintChildren(p);
    return;
  }
  p.save();
  if (rectMask) p.setClipRect(args.ToDevice(local), Qt::IntersectClip);
  UiGraphic* shape = mask ? FirstGraphic(o) : nullptr;
  auto* mesh = dynamic_cast<UiMesh*>(shape);
  auto* image = dynamic_cast<UiImage*>(shape);
  if (mesh) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const UiMeshData& m = mesh->Mesh();
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      if (m.indices[i] >= m.vertices.size() || m.indices[i + 1] >= m.vertices.size() ||
          m.indices[i + 2] >= m.vertices.size())
        continue;
      path.moveTo(args.ToDevice(m.vertices[m.indices[i]].position));
      path.lineTo(args.ToDevice(m.vertices[m.indices[i + 1]].position));
      path.lineTo(args.ToDevice(m.vertices[m.indices[i + 2]].position));
      path.closeSubpath();
    }
    p.setClipPath(path, Qt::IntersectClip);
    paintChildren(p);
  } else if (image && image->GetSprite()) {
    // Sprite-shaped stencil: children go to a layer that the sprite's alpha then cuts.
    QRect bounds = args.ToDevice(local).toAlignedRect().intersected(w.deviceBounds);
    if (!bounds.isEmpty()) {
      QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
      layer.fill(Qt::transparent);
      {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        lp.translate(-bounds.topLeft());
        paintChildren(lp);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        PaintArgs shapeArgs = args;
        shapeArgs.painter = &lp;
        shapeArgs.opacity = 1;
        shapeArgs.shapeOnly = true;
        image->Paint(shapeArgs);
      }
      p.setOpacity(1.0);
      p.drawImage(bounds.topLeft(), layer);
    }
  } else {
    if (mask && shape) p.setClipRect(args.ToDevice(local), Qt::IntersectClip);
    paintChildren(p);
  }
  p.restore();
}

}  // namespace

void PaintTree(UiCanvas& canvas, QImage& target) {
  Color clear = canvas.ClearColor();
  target.fill(QColor::fromRgbF(clear.r, clear.g, clear.b, clear.a));
  QPainter p(&target);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  Walk w{&canvas, canvas.ScaleFactor(), float(target.height()), target.rect()};
  PaintNode(w, p, canvas.Root(), Rect(), UiXform{}, 1.0f);
}

}  // namespace platform::detail
