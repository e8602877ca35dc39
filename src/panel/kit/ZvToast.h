// The panel's one toast: a short message in a rounded bubble at the bottom centre that hides itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
class UiText;
}  // namespace platform

class ZvToast {
 public:
  // canvas: the object the bubble goes under, made on the first toast.
  explicit ZvToast(platform::UiObject* canvas);
  ~ZvToast();
  ZvToast(const ZvToast&) = delete;
  ZvToast& operator=(const ZvToast&) = delete;

  // Shows text for `seconds` of frame time above everything else; a new toast replaces the text
  // of the one on screen and restarts its timer. An empty text changes nothing.
  void Toast(const std::string& text, float seconds);

  platform::UiObject* Bubble() const { return _toastGo.Get(); }
  platform::UiText* Text() const { return _toastTx.Get(); }
  // The running hide routine, 0 while the bubble is hidden.
  uint64_t HideRoutine() const { return *_toastCo; }

 private:
  void MakeBubble();
  uint64_t HideToastAfter(float seconds);

  platform::UiRef<platform::UiObject> _canvas;
  platform::UiRef<platform::UiObject> _toastGo;
  platform::UiRef<platform::UiText> _toastTx;
  // Shared with the hide routine, which clears it; the routine outliving this object is harmless.
  std::shared_ptr<uint64_t> _toastCo = std::make_shared<uint64_t>(0);
};
