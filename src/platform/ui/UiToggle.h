// An on/off control: a click flips it; its check graphic shows the state.
#pragma once

#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSignal.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class UiToggle : public UiSelectable {
 public:
  const char* KindName() const override { return "Toggle"; }
  UiSignal<bool> onValueChanged;

  bool IsOn() const { return _isOn; }
  void SetIsOn(bool on, Notify notify = Notify::Yes);
  // The graphic enabled while on (a check mark).
  void SetGraphic(UiGraphic* graphic);

  void OnPointerClick(UiPointerEvent&) override;

 protected:
  uint32_t ControlEvents() const override { return kPointerClick; }

 private:
  void ShowState();
  bool _isOn = false;
  UiRef<UiGraphic> _graphic;
};

}  // namespace platform
