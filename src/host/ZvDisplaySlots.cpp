// Per-widget slots of the newest state and read results, handed out by ticket.
#include "host/ZvDisplaySlots.h"

#include <utility>

// Tickets come from one counter shared by both maps, starting at 1, so 0 is never handed out. Two
// puts for a widget may get 7 and 8: the slot then holds 8, and whoever comes with 7 gets nothing.
template <class T>
uint64_t ZvDisplaySlots::Put(std::unordered_map<std::string, Slot<T>>& slots, const std::string& id, T value) {
  std::lock_guard lock(_mutex);
  Slot<T>& slot = slots[id];
  slot.ticket = _next++;
  slot.value = std::move(value);  // the older pending value (and its text) goes now
  return slot.ticket;
}

template <class T>
std::optional<T> ZvDisplaySlots::Take(std::unordered_map<std::string, Slot<T>>& slots, const std::string& id,
                                      uint64_t ticket) {
  std::lock_guard lock(_mutex);
  auto it = slots.find(id);
  // A missing slot means the result was already taken; another ticket means a newer result
  // replaced it. That newer one stays for its own queued item.
  if (it == slots.end() || it->second.ticket != ticket) return std::nullopt;
  std::optional<T> value(std::move(it->second.value));
  slots.erase(it);
  return value;
}

uint64_t ZvDisplaySlots::PutState(const std::string& widgetId, State state) {
  return Put(_states, widgetId, std::move(state));
}

uint64_t ZvDisplaySlots::PutRead(const std::string& widgetId, Read read) {
  return Put(_reads, widgetId, std::move(read));
}

std::optional<ZvDisplaySlots::State> ZvDisplaySlots::TakeState(const std::string& widgetId, uint64_t ticket) {
  return Take(_states, widgetId, ticket);
}

std::optional<ZvDisplaySlots::Read> ZvDisplaySlots::TakeRead(const std::string& widgetId, uint64_t ticket) {
  return Take(_reads, widgetId, ticket);
}

// Holds at most one state and one read per widget, however many results arrived.
size_t ZvDisplaySlots::Pending() const {
  std::lock_guard lock(_mutex);
  return _states.size() + _reads.size();
}
