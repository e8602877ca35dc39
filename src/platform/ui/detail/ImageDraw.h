// Helpers that draw texture regions with tint and opacity onto device rectangles.
#pragma once

#include <QImage>
#include <QRectF>

#include "platform/ui/UiTypes.h"

namespace platform {
class Texture;
class TintCache;
}  // namespace platform

namespace platform::detail {

// The texture's picture multiplied by the tint's colour channels (cached when not white).
const QImage& TintedImage(const Texture& texture, Color tint, TintCache* cache);
// Texel rectangle with y up (bottom-left origin) to image coordinates (top-left origin).
QRectF TexelsToImage(const Rect& texels, int textureHeight);

}  // namespace platform::detail
