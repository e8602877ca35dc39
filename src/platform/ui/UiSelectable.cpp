// Selectable state machine and the faded colour tint of the target graphic.
#include "platform/ui/UiSelectable.h"

#include <algorithm>

#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"

namespace platform {

namespace {
// Derives one state from the interactable, pressed, selected and hover flags and shows it as a
// tint on the target graphic. Pointer and selection callbacks update a flag and call RefreshState,
// which picks the colour for CurrentState and passes it to ApplyTint. That sets it at once or
// starts a fade routine on the object.
constexpr const char* kFadeRoutine = "selectable-tint";

// Does not limit t; the fade clamps it to 0..1 beforehand.
Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

uint32_t UiSelectable::HandledEvents() const {
  return kPointerDown | kPointerUp | kPointerEnter | kPointerExit | kSelect | ControlEvents();
}

void UiSelectable::OnAttached() {
  // A graphic chosen before attaching is kept.
  if (!_target && Object()) _target = Object()->GetComponent<UiGraphic>();
}

bool UiSelectable::IsInteractable() const {
  return _interactable && IsActiveAndEnabled() && UiAlphaGroup::InteractableAt(Object());
}

void UiSelectable::SetInteractable(bool on) {
  if (on == _interactable) return;
  // The flag changes before the selection is dropped, so a refresh caused by the deselection
  // already yields Disabled.
  _interactable = on;
  if (!on && _hasSelection && Object() && Object()->Canvas()) Object()->Canvas()->SetSelectedObject(nullptr);
  RefreshState();
}

// The order of the tests is the priority: a selected control that is pressed shows Pressed, and
// hover shows only when nothing else applies.
UiSelectable::State UiSelectable::CurrentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (IsPressed()) return State::Pressed;
  if (_hasSelection) return State::Selected;
  if (_pointerInside) return State::Highlighted;
  return State::Normal;
}

void UiSelectable::SetTransition(Transition t) {
  _transition = t;
  RefreshState(true);
}

void UiSelectable::SetColors(const UiColorTint& colors) {
  _colors = colors;
  RefreshState(true);
}

void UiSelectable::SetTargetGraphic(UiGraphic* graphic) {
  // The old graphic goes back to white, which would otherwise keep the tint of its last state.
  if (UiGraphic* old = _target.Get(); old && old != graphic) old->SetTransitionTint(Color::White());
  _target = graphic;
  RefreshState(true);
}

// The press is recorded and OnPress called even when the control is not interactable; only the
// selection depends on it.
void UiSelectable::OnPointerDown(UiPointerEvent& e) {
  if (IsInteractable() && _selectOnPress && Object() && Object()->Canvas())
    Object()->Canvas()->SetSelectedObject(Object());
  _pointerDown = true;
  RefreshState();
  OnPress(e);
}

void UiSelectable::OnPointerUp(UiPointerEvent& e) {
  _pointerDown = false;
  RefreshState();
  OnRelease(e);
}

void UiSelectable::OnPointerEnter(UiPointerEvent&) {
  _pointerInside = true;
  RefreshState();
}

void UiSelectable::OnPointerExit(UiPointerEvent&) {
  _pointerInside = false;
  RefreshState();
}

void UiSelectable::OnSelect() {
  _hasSelection = true;
  RefreshState();
}

void UiSelectable::OnDeselect() {
  _hasSelection = false;
  RefreshState();
}

void UiSelectable::RefreshState(bool instant) {
  // Other transitions leave the graphic's current tint as it is.
  if (_transition != Transition::ColorTint) return;
  Color tint;
  switch (CurrentState()) {
    case State::Normal:
      tint = _colors.normal;
      break;
    case State::Highlighted:
      tint = _colors.highlighted;
      break;
    case State::Pressed:
      tint = _colors.pressed;
      break;
    case State::Selected:
      tint = _colors.selected;
      break;
    case State::Disabled:
      tint = _colors.disabled;
      break;
  }
  // A multiplier of 2 turns 0.4 into 0.8, while 0.7 stops at 1.
  float m = _colors.colorMultiplier;
  tint = Color(std::min(1.0f, tint.r * m), std::min(1.0f, tint.g * m), std::min(1.0f, tint.b * m),
               std::min(1.0f, tint.a * m));
  ApplyTint(tint, instant);
}

void UiSelectable::ApplyTint(Color tint, bool instant) {
  UiGraphic* g = _target.Get();
  UiObject* o = Object();
  if (!g) return;
  UiCanvas* canvas = o ? o->Canvas() : nullptr;
  if (instant || !canvas || _colors.fadeDuration <= 0) {
    // A fade still running would overwrite the new tint on its next step.
    if (o) o->StopRoutine(kFadeRoutine);
    g->SetTransitionTint(tint);
    return;
  }
  // Starting from the tint now shown lets a fade interrupt another without a jump.
  const Color from = g->TransitionTint();
  const double start = canvas->RealTime(), duration = _colors.fadeDuration;
  UiRef<UiGraphic> target(g);
  o->StartRoutine(kFadeRoutine, UiWait::NextFrame(), [target, from, tint, start, duration, canvas]() {
    UiGraphic* graphic = target.Get();
    if (!graphic) return UiWait::Done();
    // Progress follows the clock, not the number of frames: 0.025 s into a 0.1 s fade gives 0.25,
    // and a late frame lands on 1.
    float t = float(std::clamp((canvas->RealTime() - start) / duration, 0.0, 1.0));
    graphic->SetTransitionTint(Lerp(from, tint, t));
    return t >= 1 ? UiWait::Done() : UiWait::NextFrame();
  });
}

}  // namespace platform
