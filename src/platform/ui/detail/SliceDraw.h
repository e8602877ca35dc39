// Nine-slice pictures drawn from pieces made at device size, so that a frame copies pixels where a
// slice drawn scaled would resample the same texels over and over.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

class QPainter;

namespace platform {
class Texture;
}

namespace platform::detail {

// Where the slices of one draw go: device edges (whole pixels, left to right; bottom to top as
// the slices are cut, so dy falls) and texel edges of the sprite (y up).
struct SliceGrid {
  double dx[4], dy[4];
  float sx[4], sy[4];
  bool fillCenter = true;
};

// The device-size pieces of nine-sliced pictures, made once per picture, tint and corner size
// and kept under entry and byte caps (least recently used first out).
//
// A piece is the picture drawn scaled into a small image in which the stretched bands are one
// pixel thick: the corners are drawn at their device size, each band is one row (or column) of
// device pixels. A draw copies the corners and repeats the bands along their length. That gives
// the pixels of the slices drawn scaled wherever the texels a band samples do not change along
// the band (a rounded fill or ring: its straight sides); a band whose texels do change is drawn
// scaled as before.
class SliceCache {
 public:
  explicit SliceCache(size_t maxEntries = 256, size_t maxBytes = 8u << 20);
  ~SliceCache();
  SliceCache(const SliceCache&) = delete;
  SliceCache& operator=(const SliceCache&) = delete;

  // Draws the slices of `tinted` (texture's picture multiplied by the tint rgb) with the
  // painter's opacity and composition. False, having drawn nothing, when the painter is turned or
  // scaled, the grid is not in order or its corners are too large: the caller draws the slices
  // scaled.
  bool Draw(QPainter& p, const Texture& texture, uint32_t tintRgb, const QImage& tinted, const SliceGrid& grid);

  size_t Count() const { return _entries.size(); }
  size_t Bytes() const { return _bytes; }

 private:
  struct Key {
    uint64_t texture, version;
    uint32_t rgb;
    int w0, w2, h0, h2;  // device sizes of the left and right columns, the top and bottom rows
    float sx[4], sy[4];
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  // Pieces of one picture: the corners in `pieces`; per band (3 x 3, row-major from the top-left
  // in device order) a tile of it to copy along its length, or none when the band is drawn scaled.
  struct Entry {
    Key key;
    QImage pieces;
    QImage band[9];
    bool repeat[9] = {};
    size_t bytes = 0;
  };
  Entry& Find(const Key& key, const QImage& tinted, const SliceGrid& grid);
  void EvictOverflow();

  size_t _maxEntries, _maxBytes, _bytes = 0;
  std::list<Entry> _entries;  // most recent first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> _index;
};

}  // namespace platform::detail
