// The current maximum of every built slider and progress bar, readable from any thread.
#include "panel/kit/ZvSliderMaxima.h"

void ZvSliderMaxima::Set(const std::string& id, float maxValue) {
  std::lock_guard<std::mutex> g(_lock);
  _max[id] = maxValue;
}

void ZvSliderMaxima::Erase(const std::string& id) {
  std::lock_guard<std::mutex> g(_lock);
  _max.erase(id);
}

void ZvSliderMaxima::Clear() {
  std::lock_guard<std::mutex> g(_lock);
  _max.clear();
}

float ZvSliderMaxima::MaxValueOf(std::string_view id, float designMax) const {
  if (id.empty()) return designMax;
  std::lock_guard<std::mutex> g(_lock);
  const auto it = _max.find(id);
  return it == _max.end() ? designMax : it->second;
}
