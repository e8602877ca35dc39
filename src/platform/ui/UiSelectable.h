// Base of the interactable controls: interactable flag, press/hover/selection state, colour tint.
#pragma once

#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiPointer.h"

namespace platform {

// Tints by state; the target graphic's colour is multiplied by the state's tint.
struct UiColorTint {
  Color normal{1, 1, 1, 1};
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.784f, 0.784f, 0.784f, 1};
  Color selected{0.96f, 0.96f, 0.96f, 1};
  Color disabled{0.784f, 0.784f, 0.784f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // seconds of real time
};

class UiSelectable : public UiPointerTarget {
 public:
  enum class Transition { None, ColorTint };
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool on);
  // Own flag, alpha groups above, active and enabled.
  bool IsInteractable() const;
  // Pressed and the pointer still over it.
  bool IsPressed() const { return _pointerDown && _pointerInside; }
  State CurrentState() const;

  // No transition unless set.
  void SetTransition(Transition t);
  Transition GetTransition() const { return _transition; }
  void SetColors(const UiColorTint& colors);
  const UiColorTint& Colors() const { return _colors; }
  void SetTargetGraphic(UiGraphic* graphic);
  UiGraphic* TargetGraphic() const { return _target.Get(); }
  // Whether a press makes this the canvas's selected object (default on).
  void SetSelectOnPress(bool on) { _selectOnPress = on; }

  uint32_t HandledEvents() const final;
  void OnPointerDown(UiPointerEvent& e) final;
  void OnPointerUp(UiPointerEvent& e) final;
  void OnPointerEnter(UiPointerEvent& e) final;
  void OnPointerExit(UiPointerEvent& e) final;
  // Called by the canvas when the selection moves to or away from this object.
  void OnSelect();
  void OnDeselect();
  // Re-applies the state's tint (after interactable changes made elsewhere, e.g. by groups).
  void RefreshState(bool instant = false);

 protected:
  // Pointer kinds the control handles beyond press, release, enter and exit.
  virtual uint32_t ControlEvents() const { return 0; }
  virtual void OnPress(UiPointerEvent&) {}
  virtual void OnRelease(UiPointerEvent&) {}
  void OnAttached() override;

 private:
  void ApplyTint(Color tint, bool instant);
  bool _interactable = true;
  bool _pointerDown = false, _pointerInside = false, _hasSelection = false;
  bool _selectOnPress = true;
  Transition _transition = Transition::None;
  UiColorTint _colors;
  UiRef<UiGraphic> _target;
};

}  // namespace platform
