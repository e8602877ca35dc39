// The members of one JSON object by key, through a hash table built once for a reader that looks
// up many keys of the same object (the document type keeps members in order and finds a key by
// walking them).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/ZvJson.h"
#include "model/ZvProject.h"

// A member key with its hash; a key written as a literal is hashed by the compiler.
struct ZvKey {
  static constexpr uint32_t HashOf(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
  }
  template <size_t N>
  consteval ZvKey(const char (&literal)[N]) : name(literal, N - 1), hash(HashOf(name)) {}
  explicit constexpr ZvKey(std::string_view key) : name(key), hash(HashOf(key)) {}

  std::string_view name;
  uint32_t hash;
};

class ZvMembers {
 public:
  // obj may be nullptr or not an object: then no key is found.
  explicit ZvMembers(const Json* obj);
  ZvMembers(const ZvMembers&) = delete;
  ZvMembers& operator=(const ZvMembers&) = delete;

  // The value under the key (JSON null included), or nullptr when the key is missing. Of two
  // members with the same key the first counts, as with Json::find.
  const Json* Find(ZvKey key) const {
    if (!_members) return nullptr;
    for (uint32_t s = key.hash & _mask;; s = (s + 1) & _mask) {
      const uint32_t at = _slots[s];
      if (at == 0) return nullptr;
      const auto& member = *(_members->begin() + (at - 1));
      if (member.first == key.name) return &member.second;
    }
  }

 private:
  static constexpr size_t kInlineSlots = 256;

  const Json::object_t* _members = nullptr;
  uint32_t* _slots = nullptr;  // member position + 1; 0 when free
  uint32_t _mask = 0;
  std::vector<uint32_t> _heapSlots;
  std::array<uint32_t, kInlineSlots> _inlineSlots;  // most objects fit; left uninitialised past _mask
};

// The in-place getters are inline so that a missing key, the common case, costs one probe.
inline void ZvProject::ReadS(const ZvMembers& obj, ZvKey key, std::string& field) {
  const Json* v = obj.Find(key);
  if (!v || v->is_null()) return;
  if (v->is_string())
    field = v->get_ref<const std::string&>();
  else
    field = S(obj, key, field);
}

inline void ZvProject::ReadI(const ZvMembers& obj, ZvKey key, int& field) {
  const Json* v = obj.Find(key);
  if (v && !v->is_null()) field = I(obj, key, field);
}

inline void ZvProject::ReadF(const ZvMembers& obj, ZvKey key, float& field) {
  const Json* v = obj.Find(key);
  if (v && !v->is_null()) field = F(obj, key, field);
}

inline void ZvProject::ReadB(const ZvMembers& obj, ZvKey key, bool& field) {
  const Json* v = obj.Find(key);
  if (v && v->is_boolean()) field = v->get<bool>();
}
