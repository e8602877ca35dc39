// The built-widget table: widget id -> record, mirrored into the thread-safe slider maxima.
#include "panel/kit/ZvWidgetTable.h"

#include "panel/kit/WidgetUI.h"
#include "platform/ui/UiSlider.h"

void ZvWidgetTable::Put(const std::shared_ptr<WidgetUI>& rec) {
  const std::string& id = rec->Id();
  _ui[id] = rec;
  // The maxima mirror the table: a replacing record without a slider drops the old entry.
  if (auto* s = rec->slider.Get()) {
    _maxima.Set(id, s->MaxValue());
  } else {
    _maxima.Erase(id);
  }
}

WidgetUI* ZvWidgetTable::Find(std::string_view id) const {
  const auto it = _ui.find(id);
  return it == _ui.end() ? nullptr : it->second.get();
}

std::shared_ptr<WidgetUI> ZvWidgetTable::FindShared(std::string_view id) const {
  const auto it = _ui.find(id);
  return it == _ui.end() ? nullptr : it->second;
}

void ZvWidgetTable::Erase(std::string_view id) {
  const auto it = _ui.find(id);
  if (it == _ui.end()) return;
  _maxima.Erase(it->first);
  _ui.erase(it);
}

void ZvWidgetTable::Clear() {
  _ui.clear();
  _maxima.Clear();
}

std::vector<std::shared_ptr<WidgetUI>> ZvWidgetTable::Records() const {
  std::vector<std::shared_ptr<WidgetUI>> out;
  out.reserve(_ui.size());
  for (const auto& [id, rec] : _ui) out.push_back(rec);
  return out;
}
