// A bounded least-recently-used cache of textures multiplied by a colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/gfx/Color.h"

class QImage;

namespace platform {

class Texture;

class TintCache {
 public:
  explicit TintCache(size_t maxEntries = 256, size_t maxBytes = 64u << 20);
  ~TintCache();
  TintCache(const TintCache&) = delete;
  TintCache& operator=(const TintCache&) = delete;

  // The texture with its colour channels multiplied by tint's r, g, b (alpha is left to the
  // painter's opacity, so fades do not fill the cache). The reference stays valid until the next call.
  const QImage& Get(const Texture& texture, Color tint);
  size_t Count() const { return _entries.size(); }
  size_t Bytes() const { return _bytes; }
  void Clear();

 private:
  struct Key {
    uint64_t texture, version;
    uint32_t rgb;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()(k.texture * 1000003u ^ k.version * 7919u ^ k.rgb);
    }
  };
  struct Entry {
    Key key;
    std::unique_ptr<QImage> image;
  };
  void EvictOverflow();
  size_t _maxEntries, _maxBytes, _bytes = 0;
  std::list<Entry> _entries;  // most recent first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> _index;
};

}  // namespace platform
