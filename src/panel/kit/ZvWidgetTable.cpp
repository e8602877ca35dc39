// The built-widget table: widget id -> record, build order and frame lists, slider maxima mirror.
#include "panel/kit/ZvWidgetTable.h"

#include <algorithm>

#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvLook.h"
#include "platform/ui/UiSlider.h"

namespace {

// Records leave mostly in the order they came (a popup's widgets are the last built), so the
// search starts from the back.
void RemoveFrom(ZvWidgetTable::RecordList& list, const WidgetUI* rec) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->get() == rec) {
      list.erase(std::next(it).base());
      return;
    }
  }
}

}  // namespace

void ZvWidgetTable::Put(const std::shared_ptr<WidgetUI>& rec) {
  const std::string& id = rec->Id();
  auto [it, fresh] = _ui.try_emplace(id, rec);
  if (!fresh) {
    Unlist(it->second.get());
    it->second = rec;
  }
  const ZvWidget& w = *rec->def;
  _order.push_back(rec);
  if (ZvLook::IsButtonLike(w.type)) _buttons.push_back(rec);
  if (!w.fx.empty()) _effects.push_back(rec);
  if (w.type == ZvWidgetType::Slider) _sliders.push_back(rec);
  if (!w.parentId.empty()) _children[w.parentId].push_back(rec);
  // The maxima mirror the table: a replacing record without a slider drops the old entry.
  if (auto* s = rec->slider.Get()) {
    _maxima.Set(id, s->MaxValue());
  } else {
    _maxima.Erase(id);
  }
}

void ZvWidgetTable::Unlist(const WidgetUI* rec) {
  RemoveFrom(_order, rec);
  RemoveFrom(_buttons, rec);
  RemoveFrom(_effects, rec);
  RemoveFrom(_sliders, rec);
  if (rec->def && !rec->def->parentId.empty()) {
    auto it = _children.find(rec->def->parentId);
    if (it != _children.end()) {
      RemoveFrom(it->second, rec);
      if (it->second.empty()) _children.erase(it);
    }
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

const ZvWidgetTable::RecordList& ZvWidgetTable::ChildrenOf(std::string_view parentId) const {
  static const RecordList kNone;
  if (parentId.empty()) return kNone;
  const auto it = _children.find(parentId);
  return it == _children.end() ? kNone : it->second;
}

void ZvWidgetTable::Erase(std::string_view id) {
  const auto it = _ui.find(id);
  if (it == _ui.end()) return;
  Unlist(it->second.get());
  _maxima.Erase(it->first);
  _ui.erase(it);
}

void ZvWidgetTable::Clear() {
  _ui.clear();
  _order.clear();
  _buttons.clear();
  _effects.clear();
  _sliders.clear();
  _children.clear();
  _maxima.Clear();
}
