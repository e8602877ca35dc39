// The newest pending state and read result of each widget on their way to the UI thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "devices/ZvLooks.h"

// A result waiting for the UI thread is replaced by a newer one of the same widget and kind, so
// a fast or large source never piles up results (or copies of a large reply text) behind each
// other. Each Put returns a ticket; the queued item of that ticket takes the result only while
// it is the newest, so the result is shown at the place in the queue of its latest arrival.
// Any thread.
class ZvDisplaySlots {
 public:
  using State = ZvStateLook;
  using Read = ZvReadLook;

  uint64_t PutState(const std::string& widgetId, State state);
  uint64_t PutRead(const std::string& widgetId, Read read);
  // The pending result when `ticket` is still the newest for the widget (it leaves the slot).
  std::optional<State> TakeState(const std::string& widgetId, uint64_t ticket);
  std::optional<Read> TakeRead(const std::string& widgetId, uint64_t ticket);
  // Results waiting.
  size_t Pending() const;

 private:
  template <class T>
  struct Slot {
    uint64_t ticket = 0;
    T value;
  };
  template <class T>
  uint64_t Put(std::unordered_map<std::string, Slot<T>>& slots, const std::string& id, T value);
  template <class T>
  std::optional<T> Take(std::unordered_map<std::string, Slot<T>>& slots, const std::string& id, uint64_t ticket);

  mutable std::mutex _mutex;
  uint64_t _next = 1;
  std::unordered_map<std::string, Slot<State>> _states;
  std::unordered_map<std::string, Slot<Read>> _reads;
};
