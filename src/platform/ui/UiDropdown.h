// A dropdown: shows the chosen option's text; a click opens a list of rows above everything.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSignal.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class Sprite;
class UiText;

struct UiDropdownStyle {
  float rowHeight = 0;     // canvas units; 0 = the dropdown's own height
  int maxVisibleRows = 6;  // more rows scroll
  Color listColor{0.15f, 0.15f, 0.15f, 1};
  Color rowColor{0.22f, 0.22f, 0.22f, 1};
  Color selectedRowColor{0.3f, 0.45f, 0.75f, 1};
  Color textColor{1, 1, 1, 1};
  std::string family;
  float pixelSize = 0;                 // 0 = the caption's size, else 14
  std::shared_ptr<Sprite> listSprite;  // nine-sliced when it has borders
};

class UiDropdown : public UiSelectable {
 public:
  ~UiDropdown() override;
  const char* KindName() const override { return "Dropdown"; }
  UiSignal<int> onValueChanged;
  // Called for each row built, to restyle it (row object, option index).
  std::function<void(UiObject* row, int index)> onRowBuilt;

  void SetOptions(std::vector<std::string> options);
  const std::vector<std::string>& Options() const { return _options; }
  void SetCaption(UiText* caption);
  void SetStyle(UiDropdownStyle style) { _style = std::move(style); }
  int Value() const { return _value; }
  // Clamped to the options; refreshes the caption.
  void SetValue(int index, Notify notify = Notify::Yes);
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(_list); }
  // The open list's object ("Dropdown List"), nullptr when closed.
  UiObject* List() const { return _list.Get(); }

  void OnPointerClick(UiPointerEvent&) override;

 protected:
  uint32_t ControlEvents() const override { return kPointerClick; }

 private:
  std::vector<std::string> _options;
  int _value = 0;
  UiRef<UiText> _caption;
  UiRef<UiObject> _list, _blocker;
  UiDropdownStyle _style;
};

}  // namespace platform
