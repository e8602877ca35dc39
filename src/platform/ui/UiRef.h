// Weak handles to UI objects and components that go empty once the target is destroyed.
#pragma once

#include <memory>

namespace platform {

namespace detail {
struct UiLife {
  bool alive = true;
};
}  // namespace detail

// Base of everything a UiRef can point at: carries the shared life flag.
class UiTracked {
 public:
  UiTracked() : _life(std::make_shared<detail::UiLife>()) {}
  UiTracked(const UiTracked&) = delete;
  UiTracked& operator=(const UiTracked&) = delete;
  virtual ~UiTracked() { _life->alive = false; }
  // False from the moment of destruction (also while a destroyed object waits to be freed).
  bool Alive() const { return _life->alive; }

 protected:
  void EndLife() { _life->alive = false; }

 private:
  template <class T>
  friend class UiRef;
  std::shared_ptr<detail::UiLife> _life;
};

template <class T>
class UiRef {
 public:
  UiRef() = default;
  UiRef(T* target) : _ptr(target) {  // NOLINT: implicit on purpose, like a pointer
    if (target) _life = static_cast<const UiTracked*>(target)->_life;
  }
  template <class U>
  UiRef(const UiRef<U>& other) : UiRef(static_cast<T*>(other.Get())) {}

  // nullptr once the target is destroyed.
  T* Get() const {
    auto life = _life.lock();
    return life && life->alive ? _ptr : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    _ptr = nullptr;
    _life.reset();
  }
  bool operator==(const UiRef& o) const { return Get() == o.Get(); }

 private:
  T* _ptr = nullptr;
  std::weak_ptr<detail::UiLife> _life;
};

}  // namespace platform
