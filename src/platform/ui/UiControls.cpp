// Button and toggle behaviour.
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiToggle.h"

namespace platform {

// Turns pointer clicks into a button's signal or a toggle's flip, provided the control is
// interactable when the click arrives.
void UiButton::OnPointerClick(UiPointerEvent&) {
  if (IsInteractable()) onClick.Invoke();
}

void UiToggle::SetIsOn(bool on, Notify notify) {
  if (on == _isOn) return;
  _isOn = on;
  // Shown before the signal, so listeners find the state and graphic already updated.
  ShowState();
  if (notify == Notify::Yes) onValueChanged.Invoke(on);
}

void UiToggle::SetGraphic(UiGraphic* graphic) {
  _graphic = graphic;
  ShowState();
}

void UiToggle::ShowState() {
  if (UiGraphic* g = _graphic.Get()) g->SetEnabled(_isOn);
}

void UiToggle::OnPointerClick(UiPointerEvent&) {
  if (IsInteractable()) SetIsOn(!_isOn, Notify::Yes);
}

}  // namespace platform
