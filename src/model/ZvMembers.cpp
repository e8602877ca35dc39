// The members of one JSON object by key, through an open-addressing table of member positions.
#include "model/ZvMembers.h"

#include <algorithm>

ZvMembers::ZvMembers(const Json* obj) {
  if (!obj || !obj->is_object()) return;
  _members = &obj->get_ref<const Json::object_t&>();
  const size_t n = _members->size();
  size_t size = 16;
  while (size < 2 * n) size <<= 1;
  if (size <= kInlineSlots) {
    _slots = _inlineSlots.data();
  } else {
    _heapSlots.resize(size);
    _slots = _heapSlots.data();
  }
  std::fill(_slots, _slots + size, 0u);
  _mask = static_cast<uint32_t>(size - 1);
  auto it = _members->begin();
  for (uint32_t i = 0; i < n; ++i, ++it) {
    const std::string& key = it->first;
    for (uint32_t s = ZvKey::HashOf(key) & _mask;; s = (s + 1) & _mask) {
      const uint32_t at = _slots[s];
      if (at == 0) {
        _slots[s] = i + 1;
        break;
      }
      if ((_members->begin() + (at - 1))->first == key) break;  // a later duplicate: the first counts
    }
  }
}
