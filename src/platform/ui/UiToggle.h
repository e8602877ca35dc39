// An on/off control: a click flips it; its check graphic shows the state.
#pragma once

#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiSignal.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class UiToggle : public UiPointerTarget {
 public:
  const char* KindName() const override { return "Toggle"; }
  UiSignal<bool> onValueChanged;

  bool IsOn() const { return _isOn; }
  void SetIsOn(bool on, Notify notify = Notify::Yes);
  // The graphic enabled while on (a check mark).
  void SetGraphic(UiGraphic* graphic);
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool on) { _interactable = on; }
  bool IsInteractable() const;

  uint32_t HandledEvents() const override { return kPointerClick; }
  void OnPointerClick(UiPointerEvent&) override;

 private:
  void ShowState();
  bool _isOn = false;
  bool _interactable = true;
  UiRef<UiGraphic> _graphic;
};

}  // namespace platform
