// A list of callbacks invoked together, with scoped connections; a callback may add or remove others
// while it runs.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace detail {

// One connected callback. `live` turns false the moment it is disconnected, so a call in progress
// skips it even though its snapshot still holds it.
struct UiSlotBase {
  bool live = true;
};

// The slots of one signal; shared so that a connection outliving its signal finds it gone.
struct UiSlotList {
  std::vector<std::shared_ptr<UiSlotBase>> entries;

  void Erase(const UiSlotBase* slot) {
    std::erase_if(entries, [slot](const auto& s) { return s.get() == slot; });
  }
};

}  // namespace detail

// The link between a signal and one of its callbacks: disconnects in its destructor. Move-only;
// outliving the signal is harmless. UI thread only, like the signal.
class UiConnection {
 public:
  UiConnection() = default;
  UiConnection(UiConnection&& other) noexcept : _list(std::move(other._list)), _slot(std::exchange(other._slot, {})) {}
  UiConnection& operator=(UiConnection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      _list = std::move(other._list);
      _slot = std::exchange(other._slot, {});
    }
    return *this;
  }
  UiConnection(const UiConnection&) = delete;
  UiConnection& operator=(const UiConnection&) = delete;
  ~UiConnection() { Disconnect(); }

  // The callback is never called again, also not by a call of the signal already in progress.
  void Disconnect() {
    const auto slot = _slot.lock();
    _slot.reset();
    if (!slot) return;
    slot->live = false;
    if (const auto list = _list.lock()) list->Erase(slot.get());
    _list.reset();
  }
  bool Connected() const {
    const auto slot = _slot.lock();
    return slot && slot->live;
  }

 private:
  template <class... A>
  friend class UiSignal;
  UiConnection(std::weak_ptr<detail::UiSlotList> list, std::weak_ptr<detail::UiSlotBase> slot)
      : _list(std::move(list)), _slot(std::move(slot)) {}

  std::weak_ptr<detail::UiSlotList> _list;
  std::weak_ptr<detail::UiSlotBase> _slot;
};

template <class... A>
class UiSignal {
 public:
  UiSignal() = default;
  UiSignal(const UiSignal&) = delete;
  UiSignal& operator=(const UiSignal&) = delete;
  // Outstanding connections stay harmless: their slots are marked dead with the list.
  ~UiSignal() { Clear(); }

  // Connects fn until the returned connection is destroyed or disconnected.
  [[nodiscard]] UiConnection Add(std::function<void(A...)> fn) {
    auto slot = Connect(std::move(fn));
    return UiConnection(_list, slot);
  }
  // Connects fn for the signal's whole life: for a callback that belongs to the signal's own object
  // (a button's click handler set up by whoever built the button).
  void AddForLife(std::function<void(A...)> fn) { Connect(std::move(fn)); }

  void Clear() {
    for (const auto& s : _list->entries) s->live = false;
    _list->entries.clear();
  }
  bool Empty() const { return _list->entries.empty(); }

  // Calls the callbacks connected when the call starts, in connection order; one disconnected
  // meanwhile is skipped, one connected meanwhile waits for the next call.
  void Invoke(A... args) const {
    const auto snapshot = _list->entries;
    for (const auto& s : snapshot) {
      if (!s->live) continue;
      auto& slot = static_cast<Slot&>(*s);
      if (slot.fn) slot.fn(args...);
    }
  }

 private:
  struct Slot : detail::UiSlotBase {
    explicit Slot(std::function<void(A...)> f) : fn(std::move(f)) {}
    std::function<void(A...)> fn;
  };

  std::shared_ptr<detail::UiSlotBase> Connect(std::function<void(A...)> fn) {
    auto slot = std::make_shared<Slot>(std::move(fn));
    _list->entries.push_back(slot);
    return slot;
  }

  std::shared_ptr<detail::UiSlotList> _list = std::make_shared<detail::UiSlotList>();
};

}  // namespace platform
