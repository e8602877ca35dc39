// A pressable control: click when pressed and released over it while interactable.
#pragma once

#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSignal.h"

namespace platform {

class UiButton : public UiSelectable {
 public:
  const char* KindName() const override { return "Button"; }
  UiSignal<> onClick;

  void OnPointerClick(UiPointerEvent&) override;

 protected:
  uint32_t ControlEvents() const override { return kPointerClick; }
};

}  // namespace platform
