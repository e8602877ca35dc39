// A list of callbacks invoked together; a callback may add or remove others while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... A>
class UiSignal {
 public:
  uint64_t Add(std::function<void(A...)> fn) {
    _slots.emplace_back(++_nextId, std::move(fn));
    return _nextId;
  }
  void Remove(uint64_t id) {
    std::erase_if(_slots, [id](const auto& s) { return s.first == id; });
  }
  void Clear() { _slots.clear(); }
  bool Empty() const { return _slots.empty(); }
  void Invoke(A... args) const {
    auto copy = _slots;  // safe against changes made by the callbacks
    for (auto& [id, fn] : copy)
      if (fn) fn(args...);
  }

 private:
  std::vector<std::pair<uint64_t, std::function<void(A...)>>> _slots;
  uint64_t _nextId = 0;
};

}  // namespace platform
