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

// Device rows that a scaled picture is drawn in at a time: few enough spans for the rasteriser
// never to split one draw's spans into batches.
inline constexpr int kImageRows = 8;
// Draws a region of a picture into a device rectangle. A scaled draw with partly covered columns
// goes in runs of kImageRows rows: the rasteriser merges a row's spans into one run of samples,
// except where it splits a large draw's spans into batches, a split that moves with how many rows
// a clip leaves; the samples of a split row would move with it.
// An opaque picture copied unscaled at full opacity is written straight over what lay beneath,
// which gives the same pixels as blending it.
void DrawPicture(QPainter& p, const QRectF& target, const QImage& img, const QRectF& source, bool opaque = false);

}  // namespace platform::detail
