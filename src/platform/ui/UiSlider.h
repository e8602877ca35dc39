// A value control: fill and handle follow the value; a press jumps to the touch point.
#pragma once

#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSignal.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class UiSlider : public UiSelectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  const char* KindName() const override { return "Slider"; }
  UiSignal<float> onValueChanged;

  // The fill's anchors stretch from the start to the value; the handle's anchors sit at the
  // value. Their parents are the areas a press is measured in.
  void SetFillRect(UiObject* fill);
  void SetHandleRect(UiObject* handle);
  UiObject* FillRect() const { return _fill.Get(); }
  UiObject* HandleRect() const { return _handle.Get(); }
  void SetDirection(Direction d);
  Direction GetDirection() const { return _direction; }
  void SetRange(float min, float max);  // keeps the value inside
  float MinValue() const { return _min; }
  float MaxValue() const { return _max; }
  void SetWholeNumbers(bool on);
  bool WholeNumbers() const { return _whole; }
  float Value() const { return _value; }
  void SetValue(float v, Notify notify = Notify::Yes);
  float NormalizedValue() const;
  void SetNormalizedValue(float n, Notify notify = Notify::Yes);
  void OnInitDrag(UiPointerEvent& e) override;
  void OnDrag(UiPointerEvent& e) override;

 protected:
  uint32_t ControlEvents() const override { return kInitDrag | kDrag; }
  void OnPress(UiPointerEvent& e) override;

 private:
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const UiPointerEvent& e);
  bool Reverse() const { return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom; }
  int AxisIndex() const { return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft ? 0 : 1; }

  UiRef<UiObject> _fill, _handle;
  Direction _direction = Direction::LeftToRight;
  float _min = 0, _max = 1, _value = 0;
  bool _whole = false;
  Vec2 _offset;  // where in the handle the press began
};

}  // namespace platform
