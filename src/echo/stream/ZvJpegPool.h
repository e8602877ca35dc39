// Recycled buffers for received JPEG pictures: powers of two from 64 KiB, at most four kept.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

// One buffer; `size` is its capacity, which may exceed the picture it holds.
struct ZvJpegBuffer {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;

  explicit operator bool() const { return data != nullptr; }
  std::span<const uint8_t> Bytes() const { return {data.get(), size}; }
};

// Rent runs on the network thread, Return on the decoding thread; both take the pool's lock.
class ZvJpegPool {
 public:
  static constexpr size_t kFirstSize = 65536;
  // Return keeps a buffer while the pool holds at most this many, so it never holds more than 4.
  static constexpr size_t kKeepBelow = 3;

  // A buffer of at least `need` bytes. Pooling on: the first pooled buffer that is long enough
  // (shorter ones met on the way are dropped), else a new one of 64 KiB doubled until it fits.
  // Pooling off: a new buffer of exactly `need` bytes.
  ZvJpegBuffer Rent(size_t need);
  void Return(ZvJpegBuffer buffer);

  bool Pooling() const { return _pooling.load(); }
  // For good: the decoder takes only exact-length buffers. The pool is emptied.
  void TurnPoolingOff();
  size_t Held() const;

 private:
  mutable std::mutex _lock;
  std::vector<ZvJpegBuffer> _stack;
  std::atomic<bool> _pooling{true};
};
