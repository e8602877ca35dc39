// Renting and returning pooled JPEG buffers.
#include "echo/stream/ZvJpegPool.h"

#include <new>

namespace {
ZvJpegBuffer NewBuffer(size_t size) {
  ZvJpegBuffer b;
  // Uninitialised on purpose: the payload is copied over it at once.
  b.data.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
  b.size = b.data ? size : 0;
  return b;
}
}  // namespace

ZvJpegBuffer ZvJpegPool::Rent(size_t need) {
  if (!_pooling.load()) return NewBuffer(need);
  {
    std::lock_guard<std::mutex> g(_lock);
    while (!_stack.empty()) {
      ZvJpegBuffer b = std::move(_stack.back());
      _stack.pop_back();
      if (b.size >= need) return b;
    }
  }
  size_t size = kFirstSize;
  while (size < need) size *= 2;
  return NewBuffer(size);
}

void ZvJpegPool::Return(ZvJpegBuffer buffer) {
  if (!buffer || !_pooling.load()) return;
  std::lock_guard<std::mutex> g(_lock);
  if (_stack.size() <= kKeepBelow) _stack.push_back(std::move(buffer));
}

void ZvJpegPool::TurnPoolingOff() {
  _pooling.store(false);
  std::lock_guard<std::mutex> g(_lock);
  _stack.clear();
}

size_t ZvJpegPool::Held() const {
  std::lock_guard<std::mutex> g(_lock);
  return _stack.size();
}
