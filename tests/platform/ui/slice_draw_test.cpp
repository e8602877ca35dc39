// Nine-sliced pictures drawn from device-size pieces give the pixels of the slices drawn scaled.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Texture.h"
#include "platform/gfx/TintCache.h"
#include "platform/ui/detail/ImageDraw.h"
#include "platform/ui/detail/SliceDraw.h"
#include "support/UiTestSupport.h"

using namespace platform;
using platform::detail::SliceCache;
using platform::detail::SliceGrid;

namespace {

// An n x n picture: a rounded square (ring: only its outline `line` texels wide) with
// antialiased edges, or a picture whose every texel differs.
std::shared_ptr<Texture> Picture(int n, float radius, float line, bool gradient = false) {
  std::vector<uint8_t> rgba(size_t(n) * n * 4);
  // `d` is the signed distance from the outline of a square with half side `half` and corner
  // radius `r`, negative inside. Subtracting it from 0.5 gives an edge one texel wide: d = -0.5 is
  // fully covered, 0 is half covered, 0.5 is empty.
  auto cover = [&](double x, double y, double half, double r) {
    const double qx = std::fabs(x) - (half - r), qy = std::fabs(y) - (half - r);
    const double d = std::min(std::max(qx, qy), 0.0) + std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) - r;
    return std::clamp(0.5 - d, 0.0, 1.0);
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Texel centres are measured from the middle of the picture: with n = 40, x = 0 gives -19.5
      // and x = 39 gives 19.5.
      const double px = x + 0.5 - n / 2.0, py = y + 0.5 - n / 2.0;
      double c = cover(px, py, n / 2.0, radius);
      if (line > 0) c -= cover(px, py, n / 2.0 - line, std::max(radius - line, 0.0f));
      uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
      // The gradient's red wraps at 256, which is wanted only to make neighbours differ: x = 36, y
      // = 4 gives 256 and is stored as 0. Its alpha stays within 128 to 255, so every texel is
      // visible.
      p[0] = gradient ? uint8_t(x * 7 + y) : 255;
      p[1] = gradient ? uint8_t(y * 5) : 255;
      p[2] = 255;
      p[3] = gradient ? uint8_t(128 + (x * y) % 128) : uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    }
  return Texture::FromRgba32(n, n, rgba, nullptr, RowOrder::TopDown);
}

// The grid of a w x h device rectangle at (x, y) whose corners are `corner` device pixels, over a
// picture with borders of `border` texels.
SliceGrid Grid(int x, int y, int w, int h, int corner, float border, int n, bool fillCenter = true) {
  SliceGrid g;
  // Corners may take at most half of each side. A width of 12 with corner 18 gives cx = 6, so
  // dx[1] equals dx[2] and the middle column has no width.
  const double cx = std::min(corner, w / 2), cy = std::min(corner, h / 2);
  const double dx[4] = {double(x), x + cx, x + w - cx, double(x + w)};
  // The device edges run from the bottom up while the texel edges in `sy` ascend from 0, so index
  // 0 pairs texel row edge 0 with the bottom of the rectangle. Reversing only one of the two would
  // flip the picture.
  const double dy[4] = {double(y + h), y + h - cy, y + cy, double(y)};
  // The source borders stay in texels whatever the device corner is: border 18 with corner 9 draws
  // the corners at half size, corner 31 enlarges them.
  const float sx[4] = {0, border, n - border, float(n)};
  std::copy(dx, dx + 4, g.dx);
  std::copy(dy, dy + 4, g.dy);
  std::copy(sx, sx + 4, g.sx);
  std::copy(sx, sx + 4, g.sy);
  g.fillCenter = fillCenter;
  return g;
}

// What the slices give drawn one by one, scaled.
void DrawScaled(QPainter& p, const QImage& img, const SliceGrid& g) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !g.fillCenter) continue;
      // dy descends, so dy[j + 1] is the smaller edge; min and max turn each pair into a rectangle
      // with positive size.
      const QRectF target(QPointF(std::min(g.dx[i], g.dx[i + 1]), std::min(g.dy[j], g.dy[j + 1])),
                          QPointF(std::max(g.dx[i], g.dx[i + 1]), std::max(g.dy[j], g.dy[j + 1])));
      detail::DrawPicture(
          p, target, img,
          detail::TexelsToImage(Rect::MinMax(g.sx[i], g.sy[j], g.sx[i + 1], g.sy[j + 1]), img.height()));
    }
}

// A background that shows any difference in how a picture is blended over it.
QImage Backdrop() {
  QImage img(320, 200, QImage::Format_ARGB32_Premultiplied);
  // The format holds premultiplied colour, and with alpha 255 the premultiplied value equals the
  // plain one, so these colours can be stored as they are.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.setPixel(x, y, ((x / 5 + y / 3) % 2) ? qRgba(200, 30, 90, 255) : qRgba(10, 120, 40, 255));
  return img;
}

// The result is the largest difference in one channel of one pixel, so a single wrong pixel is not
// averaged away. The loops use the size of `a`, so `b` must be at least as large.
int MaxDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return worst;
}

class SliceDrawTest : public UiTest {};

}  // namespace

TEST_F(SliceDrawTest, PiecesGiveThePixelsOfTheScaledSlices) {
  struct Case {
    const char* name;
    std::shared_ptr<Texture> picture;
    float border;
    SliceGrid grid;
    Color tint;
    double opacity;
  };
  const int n = 40;
  // With borders of 18 the middle slice covers texels 18 to 22, and the radius of 14 fits inside
  // the corner slices, so the bands hold no part of the curve.
  const auto fill = Picture(n, 14, 0), ring = Picture(n, 14, 4), gradient = Picture(n, 8, 0, true);
  const std::vector<Case> cases = {
      {"fill, corners at texel size", fill, 18, Grid(10, 10, 88, 56, 18, 18, n), Color::White(), 1},
      {"fill, corners shrunk, tinted, half opacity", fill, 18, Grid(120, 20, 150, 40, 9, 18, n),
       Color(0.2f, 0.5f, 0.9f, 1), 0.5},
      {"fill, corners grown", fill, 18, Grid(20, 90, 200, 100, 31, 18, n), Color(0.9f, 0.8f, 0.1f, 1), 1},
      {"fill narrower than its corners", fill, 18, Grid(250, 100, 12, 90, 18, 18, n), Color::White(), 0.8},
      {"ring without its middle", ring, 18, Grid(10, 130, 140, 60, 11, 18, n, false), Color(1, 0.3f, 0.3f, 1), 1},
      {"ring", ring, 18, Grid(160, 130, 140, 60, 11, 18, n), Color::White(), 0.7},
      {"texels change along every band", gradient, 12, Grid(30, 30, 200, 120, 13, 12, n), Color::White(), 1},
  };
  TintCache tints;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage& tinted = detail::TintedImage(*c.picture, c.tint, &tints);
    // TintedImage returns a reference, so the test takes its own deep copy and both ways of
    // drawing read the same pixels.
    const QImage copy = tinted.copy();
    QImage scaled = Backdrop(), pieces = Backdrop();
    {
      // The inner block ends the painter before the image is compared; the same hints and opacity
      // are set for both painters so that only the way of slicing differs.
      QPainter p(&scaled);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.setOpacity(c.opacity);
      DrawScaled(p, copy, c.grid);
    }
    // A new cache for each case makes the count of 1 below belong to this picture, tint and corner
    // size alone.
    SliceCache cache;
    {
      QPainter p(&pieces);
      p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      p.setOpacity(c.opacity);
      ASSERT_TRUE(cache.Draw(p, *c.picture, c.tint.ToArgb32(), copy, c.grid));
    }
    // No rounding tolerance is allowed: the cached pieces must be able to replace the scaled
    // slices without a visible change.
    EXPECT_EQ(MaxDifference(scaled, pieces), 0);
    EXPECT_EQ(1u, cache.Count());
  }
}

TEST_F(SliceDrawTest, OnePieceServesEverySizeWithTheSameCornersAndANewPictureGetsItsOwn) {
  const int n = 40;
  auto picture = Picture(n, 14, 0);
  SliceCache cache;
  QImage target = Backdrop();
  QPainter p(&target);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  // Even the narrowest width, 40, exceeds the two corners' 36, so all four sizes keep full corners
  // and differ only in how far the middle stretches.
  for (int w : {40, 88, 150, 300})
    EXPECT_TRUE(cache.Draw(p, *picture, 0xFFFFFF, picture->Image(), Grid(0, 0, w, 56, 18, 18, n)));
  EXPECT_EQ(1u, cache.Count());
  // Other corners, another tint, new texels: each its own pieces.
  EXPECT_TRUE(cache.Draw(p, *picture, 0xFFFFFF, picture->Image(), Grid(0, 0, 88, 56, 9, 18, n)));
  EXPECT_TRUE(cache.Draw(p, *picture, 0x336699, picture->Image(), Grid(0, 0, 88, 56, 9, 18, n)));
  // Fill changes the texels of the same Texture object, so recognising a picture by its object
  // alone would return the old pieces. With the entry from the loop this makes four.
  picture->Fill(Color(1, 1, 1, 0.5f));
  EXPECT_TRUE(cache.Draw(p, *picture, 0x336699, picture->Image(), Grid(0, 0, 88, 56, 9, 18, n)));
  EXPECT_EQ(4u, cache.Count());
}

TEST_F(SliceDrawTest, TurnedPaintersAndGridsOutOfOrderOrTooLargeAreLeftToTheScaledDraw) {
  const int n = 40;
  auto picture = Picture(n, 14, 0);
  SliceCache cache;
  QImage target = Backdrop();
  QPainter p(&target);
  SliceGrid mirrored = Grid(0, 0, 88, 56, 18, 18, n);
  // The column edges become 88, 18, 70, 0 and no longer ascend.
  std::swap(mirrored.dx[0], mirrored.dx[3]);
  SliceGrid fractional = Grid(0, 0, 88, 56, 18, 18, n);
  fractional.dx[1] += 0.5;
  SliceGrid huge = Grid(0, 0, 5000, 5000, 2000, 18, n);
  SliceGrid nan = Grid(0, 0, 88, 56, 18, 18, n);
  // Every ordered comparison with NaN is false, so a test for edges in the wrong order does not
  // catch it by itself; it must be turned down as well.
  nan.sx[2] = std::nanf("");
  for (const SliceGrid& g : {mirrored, fractional, huge, nan})
    EXPECT_FALSE(cache.Draw(p, *picture, 0xFFFFFF, picture->Image(), g));
  // The grid itself is one that the other tests draw successfully, so the refusal comes from the
  // painter's rotation alone.
  p.rotate(10);
  EXPECT_FALSE(cache.Draw(p, *picture, 0xFFFFFF, picture->Image(), Grid(0, 0, 88, 56, 18, 18, n)));
  // A refused draw must not leave an entry behind in the cache.
  EXPECT_EQ(0u, cache.Count());
}
