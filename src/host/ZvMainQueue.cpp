// The main-thread queue: a locked first-in-first-out list of closures.
#include "host/ZvMainQueue.h"

#include <exception>

bool ZvMainQueue::Post(std::function<void()> item) {
  if (!item) return false;
  std::lock_guard lock(_mutex);
  if (_closed) return false;
  _items.push_back(std::move(item));
  return true;
}

void ZvMainQueue::Drain(const std::function<void(const std::string&)>& onError) {
  for (;;) {
    std::function<void()> item;
    {
      std::lock_guard lock(_mutex);
      if (_items.empty()) return;
      item = std::move(_items.front());
      _items.pop_front();
    }
    try {
      item();
    } catch (const std::exception& e) {
      if (onError) onError(e.what());
    } catch (...) {
      if (onError) onError("unknown exception");
    }
  }
}

void ZvMainQueue::Close() {
  std::lock_guard lock(_mutex);
  _closed = true;
}

size_t ZvMainQueue::Size() const {
  std::lock_guard lock(_mutex);
  return _items.size();
}
