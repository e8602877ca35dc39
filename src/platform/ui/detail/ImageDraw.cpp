// Tinting and texel-to-image conversion shared by the image graphics.
#include "platform/ui/detail/ImageDraw.h"

#include "platform/gfx/Texture.h"
#include "platform/gfx/TintCache.h"
#include "platform/ui/detail/UiPaint.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace platform::detail {

const QImage& TintedImage(const Texture& texture, Color tint, TintCache* cache) {
  bool white = Color::ToByte(tint.r) == 255 && Color::ToByte(tint.g) == 255 && Color::ToByte(tint.b) == 255;
  if (white || !cache) return texture.Image();
  return cache->Get(texture, tint);
}

QRectF TexelsToImage(const Rect& t, int textureHeight) {
  return QRectF(double(t.x), double(textureHeight - t.y - t.height), double(t.width), double(t.height));
}

void DrawPicture(QPainter& p, const QRectF& target, const QImage& img, const QRectF& source, bool opaque) {
  if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0) return;
  auto whole = [](double v) { return std::floor(v) == v; };
  // An unscaled copy at whole pixels takes no samples.
  const bool blit = target.width() == source.width() && target.height() == source.height() && whole(target.x()) &&
                    whole(target.y()) && whole(source.x()) && whole(source.y()) &&
                    p.transform().type() <= QTransform::TxTranslate && whole(p.transform().dx()) &&
                    whole(p.transform().dy());
  const QRectF device = p.transform().mapRect(target);
  // A draw whose sides lie on whole pixels hands each row to the sampler as one span, and rows
  // never share a run of samples; only those with partly covered columns need the row runs.
  const bool wholeColumns = whole(device.left()) && whole(device.right());
  if (blit && opaque && p.opacity() >= 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
      QRectF(img.rect()).contains(source)) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(target, img, source);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return;
  }
  // Turned draws are never repainted under a damaged area's clip, so they need no runs.
  if (blit || wholeColumns || p.transform().isRotating() || !Sane(target)) {
    p.drawImage(target, img, source);
    return;
  }
  const int width = p.device() ? p.device()->width() : 1 << 16;
  const int first = int(std::floor(device.top() / kImageRows)), last = int(std::floor(device.bottom() / kImageRows));
  const QTransform toLogical = p.transform().inverted();
  for (int run = first; run <= last; ++run) {
    p.save();
    p.setClipRect(toLogical.mapRect(QRectF(-2, run * kImageRows, width + 4, kImageRows)), Qt::IntersectClip);
    p.drawImage(target, img, source);
    p.restore();
  }
}

}  // namespace platform::detail
