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

// Device rows that a scaled picture is drawn in at a time; damaged repaints cover whole runs.
inline constexpr int kImageRows = 8;
// Draws a region of a picture into a device rectangle. A scaled draw goes in runs of kImageRows
// rows: the rasteriser hands a draw's rows to its sampler in batches whose split follows how many
// rows the draw has, so a clip that cut a draw elsewhere would move the samples of other rows.
void DrawPicture(QPainter& p, const QRectF& target, const QImage& img, const QRectF& source);

}  // namespace platform::detail
