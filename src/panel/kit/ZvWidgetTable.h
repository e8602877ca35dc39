// The built-widget table: widget id -> record, the records in build order with the few lists the
// frame steps walk, mirrored into the thread-safe slider maxima.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "panel/kit/ZvSliderMaxima.h"

class WidgetUI;

class ZvWidgetTable {
 public:
  using RecordList = std::vector<std::shared_ptr<WidgetUI>>;

  // A second record with the same id replaces the first (the last build wins). The record's
  // definition must be set.
  void Put(const std::shared_ptr<WidgetUI>& rec);
  WidgetUI* Find(std::string_view id) const;
  std::shared_ptr<WidgetUI> FindShared(std::string_view id) const;
  void Erase(std::string_view id);
  void Clear();
  bool Empty() const { return _ui.empty(); }
  size_t Size() const { return _ui.size(); }

  // The lists below are the table's own, not copies: the frame steps walk them every frame. None
  // may be walked across a change of the table.
  // Every record, in build order.
  const RecordList& Records() const { return _order; }
  // The records of type "button" and "lockbutton".
  const RecordList& Buttons() const { return _buttons; }
  // The records whose widget has an ambient effect.
  const RecordList& Effects() const { return _effects; }
  // The records of type "slider".
  const RecordList& Sliders() const { return _sliders; }
  // The records whose widget names parentId as its parent (nothing for an empty id).
  const RecordList& ChildrenOf(std::string_view parentId) const;

  // UI thread: the record's slider control has this maximum now.
  void SetSliderMax(const std::string& id, float maxValue) { _maxima.Set(id, maxValue); }
  // Any thread.
  float MaxValueOf(std::string_view id, float designMax) const { return _maxima.MaxValueOf(id, designMax); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using ById = std::unordered_map<std::string, std::shared_ptr<WidgetUI>, Hash, std::equal_to<>>;
  void Unlist(const WidgetUI* rec);

  ById _ui;
  RecordList _order, _buttons, _effects, _sliders;
  std::unordered_map<std::string, RecordList, Hash, std::equal_to<>> _children;
  ZvSliderMaxima _maxima;
};
