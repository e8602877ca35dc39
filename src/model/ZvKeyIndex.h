// A hash index of list entries by a text key: the first entry with a key, and from it the later
// entries with the same key, in list order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The index stores positions, never pointers, and every hit is checked against the entry it names,
// so it stays safe when the list it was built over is copied or moved. It describes the list as it
// was when built: after an edit of the list, build it again.
class ZvKeyIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // keyAt(i) gives a pointer to the key of entry i, or nullptr when there is no entry i.
  template <class KeyAt>
  void Build(size_t count, const KeyAt& keyAt) {
    const auto n = static_cast<uint32_t>(count);
    uint32_t size = 8;
    while (size < 2 * n) size <<= 1;
    _mask = size - 1;
    _slots.assign(size, kNone);
    _hashes.resize(n);
    _next.assign(n, kNone);
    std::vector<uint32_t> tail(n, kNone);  // last entry of the chain a first entry starts
    for (uint32_t i = 0; i < n; ++i) {
      const std::string* key = keyAt(i);
      const std::string_view k = key ? std::string_view(*key) : std::string_view();
      const uint32_t h = Hash(k);
      _hashes[i] = h;
      for (uint32_t s = h & _mask;; s = (s + 1) & _mask) {
        const uint32_t e = _slots[s];
        if (e == kNone) {
          _slots[s] = i;
          tail[i] = i;
          break;
        }
        if (_hashes[e] == h) {
          const std::string* other = keyAt(e);
          if ((other ? std::string_view(*other) : std::string_view()) == k) {
            _next[tail[e]] = i;
            tail[e] = i;
            break;
          }
        }
      }
    }
    _built = true;
  }

  // The first entry whose key equals `key`, or kNone; keyAt as for Build, over the same list.
  template <class KeyAt>
  uint32_t First(std::string_view key, const KeyAt& keyAt) const {
    if (!_built) return kNone;
    const uint32_t h = Hash(key);
    for (uint32_t s = h & _mask;; s = (s + 1) & _mask) {
      const uint32_t e = _slots[s];
      if (e == kNone) return kNone;
      if (_hashes[e] != h) continue;
      const std::string* k = keyAt(e);
      if (k && *k == key) return e;
    }
  }

  // The next entry after `entry` with the same key, or kNone.
  uint32_t Next(uint32_t entry) const { return entry < _next.size() ? _next[entry] : kNone; }

  // False until Build ran: the list is then searched in order instead.
  bool Built() const { return _built; }

  // An index describes a list; two lists with equal entries are equal whatever their indexes.
  bool operator==(const ZvKeyIndex&) const { return true; }

 private:
  static uint32_t Hash(std::string_view s) {
    const size_t h = std::hash<std::string_view>{}(s);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  std::vector<uint32_t> _slots;   // first entry of each key, by hash; kNone when free
  std::vector<uint32_t> _hashes;  // the key hash of each entry
  std::vector<uint32_t> _next;    // the next entry with the same key
  uint32_t _mask = 0;
  bool _built = false;
};
