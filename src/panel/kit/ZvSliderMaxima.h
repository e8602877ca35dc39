// The current maximum of every built slider and progress bar, readable from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

class ZvSliderMaxima {
 public:
  // UI thread: a slider control was built or its maximum changed.
  void Set(const std::string& id, float maxValue);
  // UI thread: the record left the built-widget table.
  void Erase(const std::string& id);
  void Clear();
  // Any thread: the current maximum, or designMax for an empty id or an id without a slider.
  float MaxValueOf(std::string_view id, float designMax) const;

 private:
  mutable std::mutex _lock;
  std::map<std::string, float, std::less<>> _max;
};
