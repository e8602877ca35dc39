// Nine-slice pictures drawn from device-size pieces: corners copied, straight bands repeated.
#include "platform/ui/detail/SliceDraw.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/Texture.h"
#include "platform/ui/detail/ImageDraw.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform::detail {

namespace {

// Corners past this many device pixels a side are drawn scaled (nothing on a panel has them).
constexpr int kMaxCorner = 512;
// A band longer than the tile takes several copies, the last one cut: 300 pixels are drawn as 128,
// 128 and 44.
constexpr int kBandTile = 128;

bool Whole(double v) { return std::floor(v) == v; }

// The whole texels a scaled draw of `src` (image coordinates) reads: the rectangle and the one
// texel around it that bilinear samples reach, clipped to the image.
QRect Footprint(const QRectF& src, const QImage& img) {
  // For a source spanning 10 to 11 this gives 9 up to 12, so three texels are compared. A
  // rectangle wholly off the image ends up with zero size, which SameAlong rejects.
  const int x0 = std::max(int(std::floor(src.left())) - 1, 0), y0 = std::max(int(std::floor(src.top())) - 1, 0);
  const int x1 = std::min(int(std::ceil(src.right())) + 1, img.width());
  const int y1 = std::min(int(std::ceil(src.bottom())) + 1, img.height());
  return QRect(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
}

// Reads four bytes per pixel, so the image must have a 32-bit format and x and y must lie inside
// it.
QRgb Px(const QImage& img, int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]; }

// The texels in `area` do not change along x (alongX) or along y.
bool SameAlong(const QImage& img, const QRect& area, bool alongX) {
  // Nothing to compare counts as changing, which sends the band to the scaled draw.
  if (area.isEmpty()) return false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb first = alongX ? Px(img, area.left(), y) : Px(img, x, area.top());
      if (Px(img, x, y) != first) return false;
    }
  }
  return true;
}

}  // namespace

size_t SliceCache::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<uint64_t>()(k.texture * 1000003u ^ k.version * 7919u ^ k.rgb);
  for (int v : {k.w0, k.w2, k.h0, k.h2}) h = h * 31 + size_t(v);
  for (int i = 0; i < 4; ++i) {
    uint32_t a, b;
    std::memcpy(&a, &k.sx[i], sizeof a);
    std::memcpy(&b, &k.sy[i], sizeof b);
    h = h * 131 + a * 17 + b;
  }
  return h;
}

SliceCache::SliceCache(size_t maxEntries, size_t maxBytes)
    : _maxEntries(maxEntries ? maxEntries : 1), _maxBytes(maxBytes) {}
SliceCache::~SliceCache() = default;

// A hit is spliced to the front, which leaves list iterators valid, so _index needs no update. A
// miss draws the pieces, builds the band tiles and may evict older entries.
SliceCache::Entry& SliceCache::Find(const Key& key, const QImage& tinted, const SliceGrid& g) {
  if (auto it = _index.find(key); it != _index.end()) {
    _entries.splice(_entries.begin(), _entries, it->second);
    return _entries.front();
  }
  Entry e;
  e.key = key;
  // Stretched columns and rows shrink to one pixel: with w0 = 12 and w2 = 8 the columns start at
  // 0, 12 and 13 in an image 21 wide.
  const int pw[3] = {key.w0, 1, key.w2}, ph[3] = {key.h0, 1, key.h2};
  const int px[3] = {0, pw[0], pw[0] + 1}, py[3] = {0, ph[0], ph[0] + 1};
  e.pieces = QImage(pw[0] + 1 + pw[2], ph[0] + 1 + ph[2], QImage::Format_ARGB32_Premultiplied);
  e.pieces.fill(Qt::transparent);
  {
    QPainter kp(&e.pieces);
    kp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        // Rows run from the top but sy rises from the bottom, so row 0 takes sy[2] to sy[3].
        const QRectF src = TexelsToImage(Rect::MinMax(g.sx[c], g.sy[2 - r], g.sx[c + 1], g.sy[3 - r]), tinted.height());
        DrawPicture(kp, QRectF(px[c], py[r], pw[c], ph[r]), tinted, src);
        const int k = r * 3 + c;
        if (c != 1 && r != 1) continue;  // a corner is copied as drawn
        const QRect foot = Footprint(src, tinted);
        // Top and bottom bands stretch along x and side bands along y; the middle stretches both
        // ways, so it must be one colour throughout.
        e.repeat[k] = c == 1 && r == 1 ? SameAlong(tinted, foot, true) && SameAlong(tinted, foot, false)
                                       : SameAlong(tinted, foot, c == 1);
      }
    }
  }
  // A band is kept as a tile kBandTile pixels long (both ways for the middle), copied along the
  // band as many times as it needs.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int k = r * 3 + c;
      if (!e.repeat[k]) continue;
      const QImage one = e.pieces.copy(px[c], py[r], pw[c], ph[r]);
      QImage tile(c == 1 ? kBandTile : one.width(), r == 1 ? kBandTile : one.height(),
                  QImage::Format_ARGB32_Premultiplied);
      for (int y = 0; y < tile.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x) line[x] = Px(one, c == 1 ? 0 : x, r == 1 ? 0 : y);
      }
      e.band[k] = std::move(tile);
      e.bytes += size_t(e.band[k].sizeInBytes());
    }
  e.bytes += size_t(e.pieces.sizeInBytes());
  // The total has to include the new entry before EvictOverflow compares it with the cap.
  _bytes += e.bytes;
  _entries.push_front(std::move(e));
  _index[key] = _entries.begin();
  EvictOverflow();
  return _entries.front();
}

void SliceCache::EvictOverflow() {
  // The newest entry always stays.
  while (_entries.size() > 1 && (_entries.size() > _maxEntries || _bytes > _maxBytes)) {
    // The size and key are read from the entry, so both go before pop_back destroys it.
    _bytes -= _entries.back().bytes;
    _index.erase(_entries.back().key);
    _entries.pop_back();
  }
}

// All checks come before the first draw call, so a false return leaves the target untouched for
// the caller's fallback.
bool SliceCache::Draw(QPainter& p, const Texture& texture, uint32_t tintRgb, const QImage& tinted, const SliceGrid& g) {
  const QTransform& t = p.transform();
  if (t.type() > QTransform::TxTranslate || !Whole(t.dx()) || !Whole(t.dy())) return false;
  for (int i = 0; i < 4; ++i)
    if (!Sane(g.dx[i]) || !Sane(g.dy[i]) || !Whole(g.dx[i]) || !Whole(g.dy[i]) || !std::isfinite(g.sx[i]) ||
        !std::isfinite(g.sy[i]))
      return false;
  // Equal edges pass and give slices of zero size.
  for (int i = 0; i < 3; ++i)
    if (g.dx[i] > g.dx[i + 1] || g.dy[i] < g.dy[i + 1]) return false;
  const int w[3] = {int(g.dx[1] - g.dx[0]), int(g.dx[2] - g.dx[1]), int(g.dx[3] - g.dx[2])};
  // dy falls, so the top row lies between dy[3] and dy[2]: edges 100, 90, 20, 10 give heights 10,
  // 70, 10.
  const int h[3] = {int(g.dy[2] - g.dy[3]), int(g.dy[1] - g.dy[2]), int(g.dy[0] - g.dy[1])};
  if (std::max({w[0], w[2], h[0], h[2]}) > kMaxCorner) return false;

  // The middle width and height are left out, so resizing only the stretch reuses the entry. Alpha
  // is masked off because the painter's opacity applies at draw time.
  Key key{texture.Id(), texture.Version(), tintRgb & 0xFFFFFFu, w[0], w[2], h[0], h[2], {}, {}};
  std::copy(g.sx, g.sx + 4, key.sx);
  std::copy(g.sy, g.sy + 4, key.sy);
  const Entry& e = Find(key, tinted, g);

  // Must match the piece offsets laid out in Find.
  const int px[3] = {0, w[0], w[0] + 1}, py[3] = {0, h[0], h[0] + 1};
  const bool over = p.compositionMode() == QPainter::CompositionMode_SourceOver;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (c == 1 && r == 1 && !g.fillCenter) continue;
      const QRect target(int(g.dx[c]), int(g.dy[3 - r]), w[c], h[r]);
      // Also keeps the code below from reading a band tile that has no pixels.
      if (target.isEmpty()) continue;
      const int k = r * 3 + c;
      if (c != 1 && r != 1) {
        p.drawImage(target.topLeft(), e.pieces, QRect(px[c], py[r], w[c], h[r]));
      } else if (e.repeat[k]) {
        const QImage& band = e.band[k];
        const QRgb one = Px(band, 0, 0);
        const bool single = c == 1 && r == 1;
        // Under other composition modes transparent pixels can still change the target, so the
        // skip holds for source-over alone.
        if (single && qAlpha(one) == 0 && over) continue;  // a see-through middle draws nothing
        // At full alpha premultiplied channels equal the plain colour, so they can be passed to
        // QColor as they are.
        if (single && qAlpha(one) == 255) {
          p.fillRect(target, QColor(qRed(one), qGreen(one), qBlue(one)));
        } else {
          for (int y = target.top(); y <= target.bottom(); y += band.height())
            for (int x = target.left(); x <= target.right(); x += band.width())
              p.drawImage(QPoint(x, y), band,
                          QRect(0, 0, std::min(band.width(), target.right() + 1 - x),
                                std::min(band.height(), target.bottom() + 1 - y)));
        }
      } else {
        // Texels change along this band, so it is sampled from the tinted picture over its full
        // length, with the same source slice as in Find.
        const QRectF src = TexelsToImage(Rect::MinMax(g.sx[c], g.sy[2 - r], g.sx[c + 1], g.sy[3 - r]), tinted.height());
        DrawPicture(p, QRectF(target), tinted, src);
      }
    }
  }
  return true;
}

}  // namespace platform::detail
