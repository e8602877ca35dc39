// The relay on an echo view's object: its pointer down, up and drag go to the view's echo, which
// lives apart from the page and may be gone.
#pragma once

#include "echo/view/ZvEcho.h"
#include "platform/ui/UiPointer.h"

class ZvEchoTouch : public platform::UiPointerTarget {
 public:
  const char* KindName() const override { return "EchoTouch"; }
  uint32_t HandledEvents() const override { return platform::kPointerDown | platform::kPointerUp | platform::kDrag; }
  void OnPointerDown(platform::UiPointerEvent& e) override {
    if (ZvEcho* echo_ = echo.Get()) echo_->OnPointerDown(e);
  }
  void OnPointerUp(platform::UiPointerEvent& e) override {
    if (ZvEcho* echo_ = echo.Get()) echo_->OnPointerUp(e);
  }
  void OnDrag(platform::UiPointerEvent& e) override {
    if (ZvEcho* echo_ = echo.Get()) echo_->OnDrag(e);
  }

  ZvEcho::Handle echo;
};
