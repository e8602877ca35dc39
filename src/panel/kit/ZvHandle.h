// Weak handles to a panel part for the closures on UI objects, which may outlive the part: a
// closure holds a handle, never `this`, and does nothing once the part is gone. UI thread only.
#pragma once

#include <memory>

template <class T>
class ZvSelf;

template <class T>
class ZvHandle {
 public:
  ZvHandle() = default;
  // The part, or nullptr once it is destroyed.
  T* Get() const {
    const auto p = _p.lock();
    return p ? *p : nullptr;
  }

 private:
  friend class ZvSelf<T>;
  explicit ZvHandle(std::weak_ptr<T* const> p) : _p(std::move(p)) {}
  std::weak_ptr<T* const> _p;
};

// The part's own end of its handles: a member of the part, so every handle empties when it dies.
template <class T>
class ZvSelf {
 public:
  explicit ZvSelf(T* self) : _p(std::make_shared<T* const>(self)) {}
  ZvSelf(const ZvSelf&) = delete;
  ZvSelf& operator=(const ZvSelf&) = delete;
  ZvHandle<T> Handle() const { return ZvHandle<T>(_p); }

 private:
  std::shared_ptr<T* const> _p;
};
