// Slider value arithmetic, visuals and pointer mapping.
#include "platform/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"

namespace platform {

void UiSlider::SetFillRect(UiObject* fill) {
  _fill = fill;
  UpdateVisuals();
}

void UiSlider::SetHandleRect(UiObject* handle) {
  _handle = handle;
  UpdateVisuals();
}

void UiSlider::SetDirection(Direction d) {
  _direction = d;
  UpdateVisuals();
}

// A new range can move the normalized value while the value itself stays: 0.5 is halfway through 0
// to 1 but a quarter through 0 to 2. SetValue returns early on an unchanged value, so the visuals
// are updated here as well.
void UiSlider::SetRange(float min, float max) {
  _min = min;
  _max = max;
  SetValue(_value, Notify::No);
  UpdateVisuals();
}

void UiSlider::SetWholeNumbers(bool on) {
  _whole = on;
  SetValue(_value, Notify::No);
}

float UiSlider::Clamp(float v) const {
  // The range may run downwards, but std::clamp requires its lower bound first.
  float lo = std::min(_min, _max), hi = std::max(_min, _max);
  v = std::clamp(v, lo, hi);
  return _whole ? std::round(v) : v;
}

void UiSlider::SetValue(float v, Notify notify) {
  float next = Clamp(v);
  // Compared after clamping, so dragging on past an end, or within one whole-number step, calls no
  // listener. It also ends the recursion when a listener sets the same value again.
  if (next == _value) return;
  _value = next;
  UpdateVisuals();
  if (notify == Notify::Yes) onValueChanged.Invoke(_value);
}

float UiSlider::NormalizedValue() const {
  if (_max == _min) return 0;
  // Both differences change sign in a descending range: 7.5 in 10 to 0 gives -2.5 / -10 = 0.25.
  return std::clamp((_value - _min) / (_max - _min), 0.0f, 1.0f);
}

void UiSlider::SetNormalizedValue(float n, Notify notify) { SetValue(_min + (_max - _min) * n, notify); }

void UiSlider::UpdateVisuals() {
  const int axis = AxisIndex();
  const float n = NormalizedValue();
  if (UiObject* fill = _fill.Get()) {
    Vec2 amin(0, 0), amax(1, 1);
    if (Reverse())
      amin[axis] = 1 - n;
    else
      amax[axis] = n;
    fill->SetAnchors(amin, amax);
  }
  if (UiObject* handle = _handle.Get()) {
    Vec2 amin(0, 0), amax(1, 1);
    amin[axis] = amax[axis] = Reverse() ? 1 - n : n;
    handle->SetAnchors(amin, amax);
  }
}

void UiSlider::UpdateDrag(const UiPointerEvent& e) {
  UiObject* area = _handle ? _handle->Parent() : _fill ? _fill->Parent() : nullptr;
  if (!area || !Object() || !Object()->Canvas()) return;
  const int axis = AxisIndex();
  Rect r = area->LocalRect();
  if (r.Size()[axis] <= 0) return;
  Vec2 local;
  if (!Object()->Canvas()->ScreenToLocal(area, e.position, &local)) return;
  local -= r.Position();
  // In an area 200 wide, a pointer 100 from its start with a grip offset of 10 gives 0.45, or 0.55
  // when reversed.
  float t = std::clamp((local - _offset)[axis] / r.Size()[axis], 0.0f, 1.0f);
  SetNormalizedValue(Reverse() ? 1 - t : t, Notify::Yes);
}

void UiSlider::OnPress(UiPointerEvent& e) {
  if (!IsInteractable()) return;
  // Clears the grip of an earlier press, which would otherwise shift this jump.
  _offset = {};
  UiObject* handle = _handle.Get();
  Vec2 local;
  if (handle && Object()->Canvas()->ScreenToLocal(handle, e.position, &local) && handle->LocalRect().Contains(local)) {
    // Pressing the handle keeps the grip point instead of jumping.
    _offset = local;
    return;
  }
  UpdateDrag(e);
}

void UiSlider::OnInitDrag(UiPointerEvent&) {}

void UiSlider::OnDrag(UiPointerEvent& e) {
  if (IsInteractable()) UpdateDrag(e);
}

}  // namespace platform
