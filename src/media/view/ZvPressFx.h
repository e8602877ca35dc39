// The press look of a file card: pointer down runs onDown, pointer up and pointer exit run onUp.
#pragma once

#include <functional>

#include "platform/ui/UiPointer.h"

class ZvPressFx : public platform::UiPointerTarget {
 public:
  const char* KindName() const override { return "PressFx"; }
  std::function<void()> onDown, onUp;

  uint32_t HandledEvents() const override {
    return platform::kPointerDown | platform::kPointerUp | platform::kPointerExit;
  }
  void OnPointerDown(platform::UiPointerEvent&) override { Run(onDown); }
  void OnPointerUp(platform::UiPointerEvent&) override { Run(onUp); }
  void OnPointerExit(platform::UiPointerEvent&) override { Run(onUp); }

 private:
  static void Run(const std::function<void()>& fn) {
    if (fn) {
      auto copy = fn;  // the action may rebuild the card
      copy();
    }
  }
};
