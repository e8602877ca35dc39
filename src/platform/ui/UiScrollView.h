// A scroll view: content moved by drags and the wheel inside a viewport, clamped, with inertia.
#pragma once

#include "platform/ui/UiPointer.h"
#include "platform/ui/UiSignal.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class UiScrollView : public UiPointerTarget {
 public:
  enum class Movement { Clamped, Unrestricted };
  const char* KindName() const override { return "ScrollView"; }
  // Normalized position: x 0 left .. 1 right, y 0 bottom .. 1 top.
  UiSignal<Vec2> onValueChanged;

  void SetContent(UiObject* content) { _content = content; }
  UiObject* Content() const { return _content.Get(); }
  // The visible area; the view's own object when unset.
  void SetViewport(UiObject* viewport) { _viewport = viewport; }
  UiObject* Viewport() const;
  void SetHorizontal(bool on) { _horizontal = on; }
  void SetVertical(bool on) { _vertical = on; }
  void SetMovement(Movement m) { _movement = m; }
  void SetInertia(bool on) { _inertia = on; }
  // Fraction of velocity left after one second.
  void SetDecelerationRate(float r) { _deceleration = r; }
  // Canvas units per wheel step.
  void SetScrollSensitivity(float s) { _sensitivity = s; }
  Vec2 Velocity() const { return _velocity; }
  void StopMovement() { _velocity = {}; }

  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 pos, Notify notify = Notify::Yes);

  uint32_t HandledEvents() const override { return kInitDrag | kBeginDrag | kDrag | kEndDrag | kScroll; }
  void OnInitDrag(UiPointerEvent& e) override;
  void OnBeginDrag(UiPointerEvent& e) override;
  void OnDrag(UiPointerEvent& e) override;
  void OnEndDrag(UiPointerEvent& e) override;
  void OnScroll(UiPointerEvent& e) override;

 private:
  // Content and view bounds in the viewport's local space.
  bool Bounds(Rect* view, Rect* content) const;
  Vec2 OffsetFor(Vec2 delta) const;
  void MoveContentTo(Vec2 anchoredPosition, Notify notify);
  void StartInertia();

  UiRef<UiObject> _content, _viewport;
  bool _horizontal = true, _vertical = true;
  Movement _movement = Movement::Clamped;
  bool _inertia = true;
  float _deceleration = 0.135f;
  float _sensitivity = 20;
  bool _dragging = false;
  Vec2 _pointerStart, _contentStart, _velocity, _lastPos;
  double _lastTime = 0;
};

}  // namespace platform
