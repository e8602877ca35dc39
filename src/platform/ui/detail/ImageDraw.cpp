// Tinting and texel-to-image conversion shared by the image graphics.
#include "platform/ui/detail/ImageDraw.h"

#include "platform/gfx/Texture.h"
#include "platform/gfx/TintCache.h"

namespace platform::detail {

const QImage& TintedImage(const Texture& texture, Color tint, TintCache* cache) {
  bool white = Color::ToByte(tint.r) == 255 && Color::ToByte(tint.g) == 255 && Color::ToByte(tint.b) == 255;
  if (white || !cache) return texture.Image();
  return cache->Get(texture, tint);
}

QRectF TexelsToImage(const Rect& t, int textureHeight) {
  return QRectF(double(t.x), double(textureHeight - t.y - t.height), double(t.width), double(t.height));
}

}  // namespace platform::detail
