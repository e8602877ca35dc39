// Builds the dropdown's list (blocker, rows, scrolling) on demand and tears it down on choice.
#include "platform/ui/UiDropdown.h"

#include <algorithm>

#include "platform/gfx/Sprite.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"

namespace platform {

// Presents a vector of option strings as a clickable list built from ordinary UI objects under the
// canvas root. Show creates a blocker, a clipped list and one row per option, and stores
// references to the blocker and the list; a set list reference is what counts as expanded. Hide
// destroys both objects and clears the references, so Show can build afresh. Choosing a row runs
// Hide and then SetValue, which updates the caption and tells listeners if the index changed.
UiDropdown::~UiDropdown() {
  // The list lives under the root; it goes with its dropdown.
  if (UiObject* l = _list.Get()) l->Destroy();
  if (UiObject* b = _blocker.Get()) b->Destroy();
}

void UiDropdown::SetOptions(std::vector<std::string> options) {
  _options = std::move(options);
  // Shrinking the options pulls the index back without a signal: value 4 with three options left
  // becomes 2. With no options the upper bound is max(0, -1) = 0, so the bounds never cross and
  // the index is 0.
  _value = std::clamp(_value, 0, std::max(0, int(_options.size()) - 1));
  RefreshShownValue();
}

void UiDropdown::SetCaption(UiText* caption) {
  _caption = caption;
  RefreshShownValue();
}

void UiDropdown::SetValue(int index, Notify notify) {
  int next = std::clamp(index, 0, std::max(0, int(_options.size()) - 1));
  bool changed = next != _value;
  _value = next;
  RefreshShownValue();
  // Sent after the value and caption are stored, so a listener that reads Value() sees the new
  // index.
  if (changed && notify == Notify::Yes) onValueChanged.Invoke(_value);
}

void UiDropdown::RefreshShownValue() {
  if (UiText* t = _caption.Get())
    t->SetText(_value >= 0 && _value < int(_options.size()) ? _options[size_t(_value)] : std::string());
}

void UiDropdown::OnPointerClick(UiPointerEvent&) {
  if (!IsInteractable()) return;
  if (IsExpanded())
    Hide();
  else
    Show();
}

void UiDropdown::Hide() {
  if (UiObject* l = _list.Get()) l->Destroy();
  if (UiObject* b = _blocker.Get()) b->Destroy();
  _list.Reset();
  _blocker.Reset();
}

void UiDropdown::Show() {
  UiObject* self = Object();
  // The expanded check keeps a second list from replacing the stored references, which would leave
  // the first one with nothing to close it.
  if (!self || !self->Canvas() || IsExpanded() || _options.empty()) return;
  UiCanvas* canvas = self->Canvas();
  UiObject* root = canvas->Root();
  const Rect at = self->WorldRect();  // canvas units = the root's local space
  const float rowH = _style.rowHeight > 0 ? _style.rowHeight : std::max(1.0f, at.height);
  // Ten options with a limit of 6 show 6 rows; a limit of 0 or less still shows one.
  const int visible = std::max(1, std::min(_style.maxVisibleRows, int(_options.size())));
  const float listH = rowH * float(visible);
  float pixelSize = _style.pixelSize > 0 ? _style.pixelSize : (_caption ? _caption->PixelSize() : 14.0f);
  std::string family = !_style.family.empty() ? _style.family : (_caption ? _caption->Family() : std::string());

  auto place = [](UiObject* o, Rect r) {
    o->SetAnchors({0, 0}, {0, 0});
    o->SetPivot({0, 0});
    o->SetAnchoredPosition(r.Min());
    o->SetSizeDelta(r.Size());
  };

  // A transparent full-screen blocker closes the list when tapped outside it.
  UiObject* blocker = root->AddChild("Blocker");
  blocker->Stretch();
  blocker->AddComponent<UiImage>()->SetColor(Color::Clear());
  // The handlers hold a reference they can test instead of a bare this, since they belong to
  // objects other than the dropdown.
  UiRef<UiDropdown> selfRef(this);
  auto* closer = blocker->AddComponent<UiButton>();
  closer->onClick.AddForLife([selfRef] {
    if (UiDropdown* d = selfRef.Get()) d->Hide();
  });
  _blocker = blocker;

  UiObject* list = root->AddChild("Dropdown List");
  // y grows upwards, so this puts the list's top at the dropdown's bottom edge. With at.y 100 and
  // listH 180 it gives -80, and the list moves above if it fits there; otherwise it stays below.
  float y = at.y - listH;
  if (y < 0 && at.YMax() + listH <= canvas->CanvasSize().y) y = at.YMax();  // no room below: open upwards
  place(list, Rect(at.x, y, at.width, listH));
  auto* bg = list->AddComponent<UiImage>();
  bg->SetColor(_style.listColor);
  if (_style.listSprite) {
    bg->SetSprite(_style.listSprite);
    if (!_style.listSprite->Border().IsZero()) bg->SetType(UiImage::Type::Sliced);
  }
  list->AddComponent<UiRectMask>();
  _list = list;

  UiObject* content = list->AddChild("Content");
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetAnchoredPosition({0, 0});
  content->SetSizeDelta({0, rowH * float(_options.size())});
  if (int(_options.size()) > visible) {
    auto* scroll = list->AddComponent<UiScrollView>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
  }
  for (size_t i = 0; i < _options.size(); ++i) {
    UiObject* row = content->AddChild("Item " + std::to_string(i) + ": " + _options[i]);
    row->SetAnchors({0, 1}, {1, 1});
    row->SetPivot({0.5f, 1});
    row->SetAnchoredPosition({0, -rowH * float(i)});
    row->SetSizeDelta({0, rowH});
    row->AddComponent<UiImage>()->SetColor(int(i) == _value ? _style.selectedRowColor : _style.rowColor);
    auto* b = row->AddComponent<UiButton>();
    int index = int(i);
    b->onClick.AddForLife([selfRef, index] {
      if (UiDropdown* d = selfRef.Get()) {
        // Closing comes first, so listeners of the value find IsExpanded() false.
        d->Hide();
        d->SetValue(index, Notify::Yes);
      }
    });
    UiObject* label = row->AddChild("Item Label");
    label->Stretch();
    label->SetOffsetMin({10, 0});
    label->SetOffsetMax({-10, 0});
    auto* t = label->AddComponent<UiText>();
    t->SetText(_options[i]);
    t->SetFamily(family);
    t->SetPixelSize(pixelSize);
    t->SetColor(_style.textColor);
    t->SetAlignment(TextAnchor::MiddleLeft);
    // Lets hits pass the text and reach the row, which carries the button.
    t->SetRaycastTarget(false);
    if (onRowBuilt) onRowBuilt(row, index);
  }
  // Scroll so that the chosen row is visible.
  if (auto* scroll = list->GetComponent<UiScrollView>()) {
    // Position 1 is the top. With 10 rows of 30 and 6 visible, hidden is 120: value 2 gives 1 -
    // 60/120 = 0.5, while value 5 is capped and gives 0, the bottom.
    float hidden = rowH * float(_options.size()) - listH;
    float top = rowH * float(_value);
    scroll->SetNormalizedPosition({0, hidden > 0 ? 1.0f - std::min(1.0f, top / hidden) : 1.0f}, Notify::No);
  }
}

}  // namespace platform
