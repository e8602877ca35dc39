// Draws a texture region chosen by a UV rectangle, multiplied by the colour.
#include "platform/ui/UiRawImage.h"

#include "platform/gfx/Texture.h"
#include "platform/ui/detail/ImageDraw.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform {

// Keeps a texture and a UV rectangle, marks the graphic for repainting when they are set, and
// paints that region stretched over the local rectangle. Without a texture, painting and the
// opacity test use the shared white one, which gives a plain coloured rectangle.
void UiRawImage::SetTexture(std::shared_ptr<Texture> texture) {
  _texture = std::move(texture);
  MarkDirty(UiDamage::Paint);
}

void UiRawImage::SetUvRect(Rect uv) {
  if (uv == _uv) return;
  _uv = uv;
  MarkDirty(UiDamage::Paint);
}

// A 200 by 100 texture with a UV width of 0.5 and height of 1 prefers 100 by 100. Without a
// texture both sizes are -1.
Vec2 UiRawImage::PreferredSize() const {
  if (!_texture) return {-1, -1};
  return {_texture->Width() * _uv.width, _texture->Height() * _uv.height};
}

bool UiRawImage::SamplesPicture() const { return _texture && !_texture->IsUniform(); }

bool UiRawImage::OpaqueArea(const detail::PaintArgs& a, UiPixelRect* device) const {
  // Opaque texels drawn at full opacity from inside the texture leave nothing beneath showing.
  const Texture& tex = _texture ? *_texture : *Texture::White();
  if (EffectiveColor().a * a.opacity < 1 || !tex.IsOpaque()) return false;
  // Mirrored, empty or out-of-range UV rectangles make no claim to be opaque.
  if (!(_uv.x >= 0 && _uv.y >= 0 && _uv.width > 0 && _uv.height > 0 && _uv.x + _uv.width <= 1 &&
        _uv.y + _uv.height <= 1))
    return false;
  if (!(a.localRect.width > 0 && a.localRect.height > 0)) return false;
  *device = detail::InnerPixels(a.ToDevice(a.localRect));
  return !device->Empty();
}

void UiRawImage::Paint(detail::PaintArgs& a) const {
  Color color = EffectiveColor();
  float alpha = color.a * a.opacity;
  // Written as a negated comparison so that a NaN alpha is rejected too.
  if (!(alpha > 0) || a.localRect.width <= 0 || a.localRect.height <= 0) return;
  const Texture& tex = _texture ? *_texture : *Texture::White();
  const QImage& img = detail::TintedImage(tex, color, a.tints);
  Rect texels(_uv.x * tex.Width(), _uv.y * tex.Height(), _uv.width * tex.Width(), _uv.height * tex.Height());
  a.painter->setOpacity(double(alpha));
  detail::DrawPicture(*a.painter, a.ToDevice(a.localRect), img, detail::TexelsToImage(texels, tex.Height()),
                      tex.IsOpaque());
}

}  // namespace platform
