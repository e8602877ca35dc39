// Scroll view dragging, clamping, wheel steps and inertia (a per-frame routine on the view).
#include "platform/ui/UiScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"

namespace platform {

namespace {
// Moves a content object inside a viewport in response to drags, the wheel and
// SetNormalizedPosition. Bounds measures both in viewport space, OffsetFor computes the correction
// that keeps the content covering the view, and MoveContentTo applies the result and notifies
// listeners. OnDrag also tracks a velocity, which the inertia routine uses up after OnEndDrag.
constexpr const char* kInertiaRoutine = "scroll-inertia";
}

UiObject* UiScrollView::Viewport() const {
  UiObject* v = _viewport.Get();
  return v ? v : Object();
}

bool UiScrollView::Bounds(Rect* view, Rect* content) const {
  UiObject* vp = Viewport();
  UiObject* c = _content.Get();
  if (!vp || !c) return false;
  *view = vp->LocalRect();
  UiXform vw = vp->WorldXform();
  Rect cw = c->WorldRect();
  Vec2 a = vw.Inverse(cw.Min()), b = vw.Inverse(cw.Max());
  // Taking the minimum and maximum again keeps the rectangle ordered when a negative scale swaps
  // the corners.
  Rect cr = Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  // Content smaller than the view behaves as if as large, placed by its pivot.
  Vec2 pivot = c->Pivot();
  // With a view of 0..100 and content of 0..60 with pivot 0.5, the excess of 40 moves the left
  // edge to -20 and widens it to 100. OffsetFor then asks for +20, which centres the content at
  // 20..80.
  for (int i = 0; i < 2; ++i) {
    float excess = view->Size()[i] - cr.Size()[i];
    if (excess <= 0) continue;
    if (i == 0) {
      cr.x -= excess * pivot.x;
      cr.width = view->width;
    } else {
      cr.y -= excess * pivot.y;
      cr.height = view->height;
    }
  }
  *content = cr;
  return true;
}

// Returns what must be added to delta to leave no gap. For a view of 0..100 and content of 0..300,
// a delta of 20 gives -20. Bounds makes the content at least as large as the view, so a gap can
// open at one end only.
Vec2 UiScrollView::OffsetFor(Vec2 delta) const {
  Vec2 off;
  Rect v, c;
  if (_movement == Movement::Unrestricted || !Bounds(&v, &c)) return off;
  c.x += delta.x;
  c.y += delta.y;
  if (_horizontal) {
    if (c.x > v.x)
      off.x = v.x - c.x;
    else if (c.XMax() < v.XMax())
      off.x = v.XMax() - c.XMax();
  }
  if (_vertical) {
    if (c.YMax() < v.YMax())
      off.y = v.YMax() - c.YMax();
    else if (c.y > v.y)
      off.y = v.y - c.y;
  }
  return off;
}

void UiScrollView::MoveContentTo(Vec2 pos, Notify notify) {
  UiObject* c = _content.Get();
  if (!c) return;
  Vec2 cur = c->AnchoredPosition();
  if (!_horizontal) pos.x = cur.x;
  if (!_vertical) pos.y = cur.y;
  // An unchanged position sends no notification.
  if (pos == cur) return;
  c->SetAnchoredPosition(pos);
  if (notify == Notify::Yes) onValueChanged.Invoke(NormalizedPosition());
}

Vec2 UiScrollView::NormalizedPosition() const {
  Rect v, c;
  Vec2 n;
  if (!Bounds(&v, &c)) return n;
  for (int i = 0; i < 2; ++i) {
    float hidden = c.Size()[i] - v.Size()[i];
    // A view at 0..100 over content at -50..250 hides 200 units, giving 50 / 200 = 0.25. Content
    // that fits has nothing to divide by and reports 0 or 1.
    n[i] = hidden <= 0.001f ? (v.Min()[i] > c.Min()[i] ? 1.0f : 0.0f) : (v.Min()[i] - c.Min()[i]) / hidden;
  }
  return n;
}

void UiScrollView::SetNormalizedPosition(Vec2 pos, Notify notify) {
  Rect v, c;
  UiObject* content = _content.Get();
  if (!content || !Bounds(&v, &c)) return;
  Vec2 target = content->AnchoredPosition();
  for (int i = 0; i < 2; ++i) {
    float hidden = c.Size()[i] - v.Size()[i];
    float wantMin = v.Min()[i] - std::clamp(pos[i], 0.0f, 1.0f) * std::max(0.0f, hidden);
    target[i] += wantMin - c.Min()[i];
  }
  // Zero velocity also makes a running inertia routine finish at its next step.
  _velocity = {};
  MoveContentTo(target, notify);
}

void UiScrollView::OnInitDrag(UiPointerEvent&) {
  _velocity = {};
  if (Object()) Object()->StopRoutine(kInertiaRoutine);
}

void UiScrollView::OnBeginDrag(UiPointerEvent& e) {
  UiObject* c = _content.Get();
  UiObject* vp = Viewport();
  if (!c || !vp || !vp->Canvas()) return;
  // If the position cannot be converted, the drag is not started and OnDrag ignores the moves that
  // follow.
  if (!vp->Canvas()->ScreenToLocal(vp, e.position, &_pointerStart)) return;
  _contentStart = c->AnchoredPosition();
  _lastPos = _contentStart;
  _lastTime = vp->Canvas()->FrameTime();
  _velocity = {};
  _dragging = true;
}

void UiScrollView::OnDrag(UiPointerEvent& e) {
  UiObject* c = _content.Get();
  UiObject* vp = Viewport();
  if (!_dragging || !c || !vp || !vp->Canvas()) return;
  Vec2 local;
  if (!vp->Canvas()->ScreenToLocal(vp, e.position, &local)) return;
  // Measured from the start of the drag rather than summed from deltas, so the content stays under
  // the pointer after being held at an edge.
  Vec2 pos = _contentStart + (local - _pointerStart);
  Vec2 cur = c->AnchoredPosition();
  if (!_horizontal) pos.x = cur.x;
  if (!_vertical) pos.y = cur.y;
  pos += OffsetFor(pos - cur);
  MoveContentTo(pos, Notify::Yes);
  double now = vp->Canvas()->FrameTime();
  double dt = now - _lastTime;
  // Several moves can arrive within one frame; their distance is kept until the frame time
  // advances.
  if (dt > 1e-6) {
    Vec2 inst = (c->AnchoredPosition() - _lastPos) / float(dt);
    // Blends in the newest speed by elapsed time: 0.02 s takes over a fifth of the difference, 0.1
    // s or more all of it.
    float k = float(std::min(1.0, dt * 10));
    _velocity = _velocity + (inst - _velocity) * k;
    _lastPos = c->AnchoredPosition();
    _lastTime = now;
  }
}

void UiScrollView::OnEndDrag(UiPointerEvent&) {
  _dragging = false;
  if (_inertia && _velocity.SqrMagnitude() > 1) StartInertia();
}

void UiScrollView::StartInertia() {
  UiObject* o = Object();
  if (!o) return;
  UiRef<UiScrollView> self(this);
  o->StartRoutine(kInertiaRoutine, UiWait::NextFrame(), [self]() {
    UiScrollView* s = self.Get();
    if (!s || !s->_content || !s->Object()->Canvas()) return UiWait::Done();
    float dt = float(s->Object()->Canvas()->DeltaTime());
    // The power makes the slowdown independent of frame rate. At the default 0.135, 1000 falls to
    // about 367 after half a second and 135 after a whole one.
    s->_velocity = s->_velocity * std::pow(s->_deceleration, dt);
    if (s->_velocity.SqrMagnitude() < 1) {
      s->_velocity = {};
      return UiWait::Done();
    }
    Vec2 delta = s->_velocity * dt;
    Vec2 off = s->OffsetFor(delta);
    // Reaching an edge stops that axis alone; the other keeps gliding.
    if (off.x != 0) s->_velocity.x = 0;
    if (off.y != 0) s->_velocity.y = 0;
    s->MoveContentTo(s->_content->AnchoredPosition() + delta + off, Notify::Yes);
    return UiWait::NextFrame();
  });
}

void UiScrollView::OnScroll(UiPointerEvent& e) {
  UiObject* c = _content.Get();
  if (!c) return;
  Vec2 delta = e.scrollDelta;
  delta.y = -delta.y;
  // A view that scrolls one way uses the stronger wheel axis, so a sideways step of (3, 1) still
  // moves a vertical view by 3.
  if (_vertical && !_horizontal) {
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (_horizontal && !_vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vec2 pos = c->AnchoredPosition() + delta * _sensitivity;
  pos += OffsetFor(pos - c->AnchoredPosition());
  MoveContentTo(pos, Notify::Yes);
}

}  // namespace platform
