// A pressable control: click when pressed and released over it while interactable.
#pragma once

#include "platform/ui/UiPointer.h"
#include "platform/ui/UiSignal.h"

namespace platform {

class UiButton : public UiPointerTarget {
 public:
  const char* KindName() const override { return "Button"; }
  UiSignal<> onClick;

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool on) { _interactable = on; }
  // Own flag, alpha groups above, active and enabled.
  bool IsInteractable() const;
  bool IsPressed() const { return _pressed; }

  uint32_t HandledEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
  void OnPointerDown(UiPointerEvent&) override;
  void OnPointerUp(UiPointerEvent&) override;
  void OnPointerClick(UiPointerEvent&) override;

 private:
  bool _interactable = true;
  bool _pressed = false;
};

}  // namespace platform
