// The built-widget table: widget id -> record, mirrored into the thread-safe slider maxima.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "panel/kit/ZvSliderMaxima.h"

class WidgetUI;

class ZvWidgetTable {
 public:
  // A second record with the same id replaces the first (the last build wins).
  void Put(const std::shared_ptr<WidgetUI>& rec);
  WidgetUI* Find(std::string_view id) const;
  std::shared_ptr<WidgetUI> FindShared(std::string_view id) const;
  void Erase(std::string_view id);
  void Clear();
  bool Empty() const { return _ui.empty(); }
  size_t Size() const { return _ui.size(); }
  // A snapshot of the records, so callers may change the table while they go through it.
  std::vector<std::shared_ptr<WidgetUI>> Records() const;

  // UI thread: the record's slider control has this maximum now.
  void SetSliderMax(const std::string& id, float maxValue) { _maxima.Set(id, maxValue); }
  // Any thread.
  float MaxValueOf(std::string_view id, float designMax) const { return _maxima.MaxValueOf(id, designMax); }

 private:
  std::map<std::string, std::shared_ptr<WidgetUI>, std::less<>> _ui;
  ZvSliderMaxima _maxima;
};
