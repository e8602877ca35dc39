// A small locked map from text keys, for the device maps read and written from any thread.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace zv_devices_detail {

template <class V>
class ConcurrentMap {
 public:
  V Get(const std::string& key, V missing = V{}) const {
    std::lock_guard lock(_mu);
    auto it = _map.find(key);
    return it == _map.end() ? missing : it->second;
  }
  bool TryGet(const std::string& key, V* out) const {
    std::lock_guard lock(_mu);
    auto it = _map.find(key);
    if (it == _map.end()) return false;
    *out = it->second;
    return true;
  }
  bool Has(const std::string& key) const {
    std::lock_guard lock(_mu);
    return _map.count(key) != 0;
  }
  void Set(const std::string& key, V value) {
    std::lock_guard lock(_mu);
    _map[key] = std::move(value);
  }
  // False when the key was already there (nothing changes then).
  bool InsertIfAbsent(const std::string& key, V value) {
    std::lock_guard lock(_mu);
    return _map.emplace(key, std::move(value)).second;
  }
  void Erase(const std::string& key) {
    std::lock_guard lock(_mu);
    _map.erase(key);
  }
  size_t Size() const {
    std::lock_guard lock(_mu);
    return _map.size();
  }

 private:
  mutable std::mutex _mu;
  std::unordered_map<std::string, V> _map;
};

}  // namespace zv_devices_detail
