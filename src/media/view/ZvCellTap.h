// The press look and tap of one media grid cell: pressed colours and scale while held, a short
// flash of border and name after a tap, then the tap's action. A press that became a scroll of
// the grid does nothing.
#pragma once

#include <functional>

#include "platform/gfx/Color.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiImage;
class UiText;
}  // namespace platform

class ZvCellTap : public platform::UiPointerTarget {
 public:
  static constexpr platform::Color kNameIdle{0.776f, 0.831f, 0.894f, 1};
  static constexpr platform::Color kNameOn{0.745f, 0.902f, 1, 1};
  static constexpr platform::Color kBgIdle{1, 1, 1, 0.06f};
  static constexpr platform::Color kBgOn{1, 1, 1, 0.2f};
  static constexpr platform::Color kBdIdle{0.239f, 0.741f, 0.961f, 1};
  static constexpr platform::Color kBdOn{0.624f, 0.878f, 1, 1};
  static constexpr double kFlashSeconds = 0.26;
  static constexpr float kPressedScale = 0.965f;
  // The key of the flash routine on the cell's object.
  static constexpr const char* kFlashKey = "cellFlash";

  const char* KindName() const override { return "CellTap"; }
  // No pointer-exit handling: a press that slides off keeps its look until it is released.
  uint32_t HandledEvents() const override { return platform::kPointerDown | platform::kPointerUp; }
  void OnPointerDown(platform::UiPointerEvent& e) override;
  void OnPointerUp(platform::UiPointerEvent& e) override;

  // The pressed or idle look of whichever parts still exist, and the cell's scale.
  void Press(bool on);
  // While this handler and its object are active: restarts the flash, its first step at once.
  void Flash();

  std::function<void()> onClick;
  platform::UiRef<platform::UiImage> bg;
  platform::UiRef<platform::UiImage> border;
  platform::UiRef<platform::UiText> name;

 private:
  // One step of the flash at t seconds after the tap.
  void FlashAt(double t);
};
