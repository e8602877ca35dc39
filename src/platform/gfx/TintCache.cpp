// Multiplies texture pixels by a colour once and keeps the result under entry and byte caps.
#include "platform/gfx/TintCache.h"

#include <QImage>

#include "platform/gfx/Texture.h"

namespace platform {

TintCache::TintCache(size_t maxEntries, size_t maxBytes)
    : _maxEntries(maxEntries ? maxEntries : 1), _maxBytes(maxBytes) {}
TintCache::~TintCache() = default;

const QImage& TintCache::Get(const Texture& texture, Color tint) {
  Key key{texture.Id(), texture.Version(), Color(tint.r, tint.g, tint.b, 1).ToArgb32() & 0xFFFFFFu};
  if (auto it = _index.find(key); it != _index.end()) {
    _entries.splice(_entries.begin(), _entries, it->second);
    return *_entries.front().image;
  }
  auto img = std::make_unique<QImage>(texture.Image().copy());
  const uint32_t mr = Color::ToByte(tint.r), mg = Color::ToByte(tint.g), mb = Color::ToByte(tint.b);
  for (int y = 0; y < img->height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
    for (int x = 0; x < img->width(); ++x) {
      QRgb p = line[x];
      line[x] = qRgba(int(qRed(p) * mr / 255), int(qGreen(p) * mg / 255), int(qBlue(p) * mb / 255), qAlpha(p));
    }
  }
  _bytes += size_t(img->sizeInBytes());
  _entries.push_front(Entry{key, std::move(img)});
  _index[key] = _entries.begin();
  EvictOverflow();
  return *_entries.front().image;
}

void TintCache::EvictOverflow() {
  // The newest entry always stays, even when it alone is over the byte cap.
  while (_entries.size() > 1 && (_entries.size() > _maxEntries || _bytes > _maxBytes)) {
    Entry& last = _entries.back();
    _bytes -= size_t(last.image->sizeInBytes());
    _index.erase(last.key);
    _entries.pop_back();
  }
}

void TintCache::Clear() {
  _entries.clear();
  _index.clear();
  _bytes = 0;
}

}  // namespace platform
