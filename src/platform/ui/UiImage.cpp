// Draws sprites simple, aspect-preserved, nine-sliced or filled, multiplied by the colour.
#include "platform/ui/UiImage.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/detail/ImageDraw.h"
#include "platform/ui/detail/SliceDraw.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform {

// Paints a sprite, or a plain colour when there is none, into a local rectangle, and tells the
// repaint code what that covers. Paint settles colour and alpha first and then takes one route:
// flat fill, nine-slice grid, partial fill, or the stretched picture at its end, which also serves
// a sliced image whose sprite has no borders. The setters store a value and mark damage only when
// it differs. OpaqueArea answers for the simple type alone, so a change to how Paint draws that
// type has to be matched there.
void UiImage::MarkLookDirty() const {
  // The graphic of a stencil mask also shapes what its children show.
  auto* mask = Object() ? Object()->GetComponent<UiMask>() : nullptr;
  MarkDirty(mask && mask->Enabled() ? UiDamage::Layout : UiDamage::Paint);
}

template <class T>
void UiImage::SetField(T& field, T value) {
  if (field == value) return;
  field = value;
  MarkLookDirty();
}

void UiImage::SetSprite(std::shared_ptr<Sprite> sprite) {
  // Compares the pointers, not the pictures: another Sprite object with the same content still
  // causes a repaint.
  if (_sprite == sprite) return;
  _sprite = std::move(sprite);
  MarkLookDirty();
}
void UiImage::SetType(Type type) { SetField(_type, type); }
void UiImage::SetPreserveAspect(bool on) { SetField(_preserveAspect, on); }
void UiImage::SetFillCenter(bool on) { SetField(_fillCenter, on); }
void UiImage::SetFillMethod(FillMethod method) { SetField(_fillMethod, method); }
void UiImage::SetFillOrigin(int origin) { SetField(_fillOrigin, origin); }
void UiImage::SetFillClockwise(bool on) { SetField(_fillClockwise, on); }
// Kept at 0.01 or more because UnitsPerTexel divides by it; zero, negative values and NaN all end
// up as 0.01.
void UiImage::SetPixelsPerUnitMultiplier(float m) { SetField(_ppuMultiplier, std::max(0.01f, m)); }
void UiImage::SetFillAmount(float amount) {
  // NaN reads as nothing filled.
  SetField(_fillAmount, amount > 0 ? std::min(amount, 1.0f) : 0.0f);
}

// With a reference of 100 and a sprite of 200 pixels per unit, one texel spans 0.5 canvas units,
// so a border of 64 texels is 32 units wide. A multiplier of 2 halves that again.
float UiImage::UnitsPerTexel() const {
  float refPpu = Object() && Object()->Canvas() ? Object()->Canvas()->ReferencePixelsPerUnit() : 100.0f;
  float ppu = _sprite ? _sprite->PixelsPerUnit() : 100.0f;
  return refPpu / (ppu * _ppuMultiplier);
}

Vec2 UiImage::PreferredSize() const {
  if (!_sprite) return {-1, -1};
  return _sprite->Size() * UnitsPerTexel();
}

void UiImage::SetNativeSize() {
  if (!_sprite || !Object()) return;
  Vec2 size = PreferredSize();
  // Bringing the anchors together makes the size delta the whole size; with anchors apart it would
  // be added to the span between them.
  Object()->SetAnchorMax(Object()->AnchorMin());
  Object()->SetSizeDelta(size);
}

namespace {

// Rounds device edges so that neighbouring slices meet without seams.
double Snap(double v) { return std::round(v); }

void DrawRegion(QPainter& p, const QRectF& target, const QImage& img, const QRectF& src) {
  detail::DrawPicture(p, target, img, src);
}

}  // namespace

bool UiImage::SamplesPicture() const { return _sprite && !_sprite->GetTexture()->IsUniform(); }

bool UiImage::OpaqueArea(const detail::PaintArgs& a, UiPixelRect* device) const {
  // A plain fill or a whole opaque sprite stretched over the rectangle, at full opacity.
  if (_type != Type::Simple || _preserveAspect || a.shapeOnly) return false;
  if (EffectiveColor().a * a.opacity < 1) return false;
  if (_sprite && !_sprite->GetTexture()->IsOpaque()) return false;
  if (!(a.localRect.width > 0 && a.localRect.height > 0)) return false;
  *device = detail::InnerPixels(a.ToDevice(a.localRect));
  // A rectangle that covers no whole pixel has no opaque area to report.
  return !device->Empty();
}

void UiImage::Paint(detail::PaintArgs& a) const {
  // When only the shape is wanted, the image's own colour is left out, so a transparent tint does
  // not empty the shape.
  Color color = a.shapeOnly ? Color::White() : EffectiveColor();
  float alpha = color.a * a.opacity;
  // Written as a negated test so that a NaN alpha also draws nothing.
  if (!(alpha > 0)) return;
  const Rect r = a.localRect;
  if (r.width <= 0 || r.height <= 0) return;
  QPainter& p = *a.painter;
  const Texture& tex = _sprite ? *_sprite->GetTexture() : *Texture::White();
  const Rect spriteRect = _sprite ? _sprite->TextureRect() : Rect(0, 0, float(tex.Width()), float(tex.Height()));
  const QImage& img = detail::TintedImage(tex, color, a.tints);
  const int texH = tex.Height();
  p.setOpacity(double(alpha));

  // A filled image without a sprite carries on with the white texture, so partial fills work on
  // plain colours too. The fill colour here is opaque because the painter's opacity already holds
  // the alpha.
  if (!_sprite && _type != Type::Filled) {
    QColor c = QColor::fromRgbF(color.r, color.g, color.b, 1.0f);
    p.fillRect(a.ToDevice(r), c);
    return;
  }

  if (_type == Type::Sliced && _sprite && !_sprite->Border().IsZero()) {
    const Borders b = _sprite->Border();
    const float k = UnitsPerTexel();
    float bl = b.left * k, br = b.right * k, bb = b.bottom * k, bt = b.top * k;
    // Borders wider than the rectangle shrink in proportion: 20 + 20 in a width of 30 gives f =
    // 0.75 and two sides of 15, with an empty middle. The texel borders below stay whole, so
    // corners are squeezed, not cropped.
    if (bl + br > r.width && bl + br > 0) {
      float f = r.width / (bl + br);
      bl *= f;
      br *= f;
    }
    if (bb + bt > r.height && bb + bt > 0) {
      float f = r.height / (bb + bt);
      bb *= f;
      bt *= f;
    }
    const float xs[4] = {r.x, r.x + bl, r.XMax() - br, r.XMax()};
    const float ys[4] = {r.y, r.y + bb, r.YMax() - bt, r.YMax()};
    const Rect& s = spriteRect;
    const float sx[4] = {s.x, s.x + b.left, s.XMax() - b.right, s.XMax()};
    const float sy[4] = {s.y, s.y + b.bottom, s.YMax() - b.top, s.YMax()};
    detail::SliceGrid grid;
    double* dx = grid.dx;
    double* dy = grid.dy;
    for (int i = 0; i < 4; ++i) {
      // Each edge is rounded once and shared by the cells on both sides of it, so they meet
      // exactly.
      dx[i] = Snap(a.ToDevice(Vec2(xs[i], 0)).x());
      dy[i] = Snap(a.ToDevice(Vec2(0, ys[i])).y());
      grid.sx[i] = sx[i];
      grid.sy[i] = sy[i];
    }
    grid.fillCenter = _fillCenter;
    // Straight sides are copied from pieces made once at this size; a turned frame or a band whose
    // texels change along it is drawn scaled.
    if (!a.turned && a.slices && a.slices->Draw(p, tex, &img == &tex.Image() ? 0xFFFFFFu : color.ToArgb32(), img, grid))
      return;
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        if (i == 1 && j == 1 && !_fillCenter) continue;
        // Device y runs down while ys runs up, so dy[j] is normally the larger of the pair; min
        // and max put the corners in order.
        QRectF target(QPointF(std::min(dx[i], dx[i + 1]), std::min(dy[j], dy[j + 1])),
                      QPointF(std::max(dx[i], dx[i + 1]), std::max(dy[j], dy[j + 1])));
        Rect texels = Rect::MinMax(sx[i], sy[j], sx[i + 1], sy[j + 1]);
        DrawRegion(p, target, img, detail::TexelsToImage(texels, texH));
      }
    }
    return;
  }

  if (_type == Type::Filled) {
    if (_fillAmount <= 0) return;
    Rect target = r;
    Rect texels = spriteRect;
    if (_fillMethod == FillMethod::Horizontal) {
      float f = _fillAmount;
      // Target and texels are cut by the same fraction, so the picture is uncovered, not squeezed.
      // An amount of 0.25 on a width of 200 shows the rightmost 50 units with the last quarter of
      // the texels. Any origin other than 1 fills from the left.
      if (_fillOrigin == 1) {
        target = Rect(r.XMax() - r.width * f, r.y, r.width * f, r.height);
        texels = Rect(texels.XMax() - texels.width * f, texels.y, texels.width * f, texels.height);
      } else {
        target.width *= f;
        texels.width *= f;
      }
    } else if (_fillMethod == FillMethod::Vertical) {
      float f = _fillAmount;
      if (_fillOrigin == 1) {
        target = Rect(r.x, r.YMax() - r.height * f, r.width, r.height * f);
        texels = Rect(texels.x, texels.YMax() - texels.height * f, texels.width, texels.height * f);
      } else {
        target.height *= f;
        texels.height *= f;
      }
    }
    QRectF dev = a.ToDevice(target);
    // A full circle needs no clip and is drawn whole below; ClipsByPath uses the same limit and
    // must stay in step.
    if (_fillMethod == FillMethod::Radial360 && _fillAmount < 1) {
      // Qt measures angles counter-clockwise from three o'clock, so these are bottom, right, top
      // and left, in the order of the fill origins.
      static constexpr double kStart[4] = {-90, 0, 90, 180};
      QRectF full = a.ToDevice(r);
      QPointF c = full.center();
      // The full diagonal is twice the distance from centre to corner, so the arc stays outside
      // the rectangle and only the pie's straight sides cut the picture.
      double radius = std::hypot(full.width(), full.height());
      QPainterPath pie;
      pie.moveTo(c);
      // A negative sweep runs clockwise: origin 2 with amount 0.25 goes from 90 to 0 degrees, the
      // top right quarter.
      pie.arcTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), kStart[std::clamp(_fillOrigin, 0, 3)],
                (_fillClockwise ? -360.0 : 360.0) * double(_fillAmount));
      pie.closeSubpath();
      // The pie narrows the clip already in force, and restoring afterwards keeps it from clipping
      // later drawing.
      p.save();
      p.setClipPath(pie, Qt::IntersectClip);
      DrawRegion(p, dev, img, detail::TexelsToImage(texels, texH));
      p.restore();
      return;
    }
    DrawRegion(p, dev, img, detail::TexelsToImage(texels, texH));
    return;
  }

  Rect target = r;
  // The picture fits inside the rectangle and the pivot shares out the spare room. A square sprite
  // in 200 x 100 becomes 100 wide, and a pivot of 0.5 moves it right by 50. The height checks keep
  // zero out of the divisions.
  if (_preserveAspect && spriteRect.height > 0 && r.height > 0) {
    float spriteAspect = spriteRect.width / spriteRect.height;
    Vec2 pivot = Object() ? Object()->Pivot() : Vec2(0.5f, 0.5f);
    if (r.width / r.height > spriteAspect) {
      float w = r.height * spriteAspect;
      target.x += (r.width - w) * pivot.x;
      target.width = w;
    } else {
      float h = r.width / spriteAspect;
      target.y += (r.height - h) * pivot.y;
      target.height = h;
    }
  }
  DrawRegion(p, a.ToDevice(target), img, detail::TexelsToImage(spriteRect, texH));
}

}  // namespace platform
