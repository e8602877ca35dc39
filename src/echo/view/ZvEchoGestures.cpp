// An echo view's touches: taps, double taps, long presses, drags, swipes and pinches become mouse
// input for the PC; in the local zoom mode they pan and zoom the picture instead.
#include <algorithm>
#include <cmath>
#include <limits>

#include "echo/view/ZvEcho.h"
#include "model/ZvLog.h"
#include "platform/text/Number.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiPointerDispatcher.h"
#include "platform/ui/UiRawImage.h"

using platform::UiObject;
using platform::Vec2;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Dist(Vec2 a, Vec2 b) { return std::sqrt((a - b).SqrMagnitude()); }
}  // namespace

std::string ZvEcho::InputMessage(std::string_view type, float u, float v, int btnOrDelta, bool ctrl) {
  std::string m = "{\"t\":\"input\",\"type\":\"";
  m += type;
  m += "\",\"u\":" + platform::FormatNumber(u, "0.00000", 7) + ",\"v\":" + platform::FormatNumber(v, "0.00000", 7);
  if (type == "down" || type == "up" || type == "click" || type == "dbl") {
    m += ",\"btn\":" + std::to_string(btnOrDelta);
  } else if (type == "wheel") {
    m += ",\"delta\":" + std::to_string(btnOrDelta);
    if (ctrl) m += ",\"ctrl\":true";
  }
  m += "}";
  return m;
}

void ZvEcho::SendInputMsg(std::string_view type, float u, float v, int btnOrDelta, bool ctrl) {
  _stream.EnqueueJson(InputMessage(type, u, v, btnOrDelta, ctrl),
                      type == "move" ? ZvEchoCoalesce::Move : ZvEchoCoalesce::No);
}

std::optional<Vec2> ZvEcho::NormScreen(Vec2 screen) const {
  if (!_view.Get()) return std::nullopt;
  const UiObject* rect = _imgRt.Get();
  if (!rect) rect = _view.Get()->Object();
  if (!rect) return std::nullopt;
  Vec2 local;
  if (!_canvas.ScreenToLocal(rect, screen, &local)) return std::nullopt;
  const platform::Rect r = rect->LocalRect();
  if (r.width <= 0.001f || r.height <= 0.001f) return std::nullopt;
  const float px = Clamp01((local.x - r.x) / r.width);
  const float py = Clamp01((local.y - r.y) / r.height);
  return Vec2(Clamp01(_viewOx + px / _viewZoom), Clamp01(_viewOy + (1 - py) / _viewZoom));
}

Vec2 ZvEcho::NormOrCentre(Vec2 screen) const {
  auto n = NormScreen(screen);
  return n ? *n : Vec2(0.5f, 0.5f);
}

void ZvEcho::ScanTouches() {
  // The fingers that pressed this view; a finger elsewhere on the panel is no part of its gestures.
  UiObject* self = _view.Get() ? _view.Get()->Object() : nullptr;
  int n = 0;
  for (const auto& [id, pos] : _canvas.ActivePointers()) {
    if (!self || _canvas.Pointers().PressedBy(id) != self) continue;
    if (n < 2) _mtPos[n] = pos;
    ++n;
  }
  _liveTouches = n;
  if (n > 1) _multiTouch = true;
}

void ZvEcho::UpdateGestures(double now) {
  ScanTouches();
  if (_zoomMode) {
    ZoomPinchStep();
    return;
  }
  if (_pressed && _mode == Gesture::None && !_pinchActive && now - _pressTime >= kLongPress) _mode = Gesture::LongReady;
  PinchStep();
}

void ZvEcho::PinchStep() {
  if (_liveTouches < 2) {
    if (_pinchActive) {
      _pinchActive = false;
      _pinchAcc = 0;
    }
    return;
  }
  if (_mode == Gesture::Drag) return;
  const float d = Dist(_mtPos[0], _mtPos[1]);
  const Vec2 mid = (_mtPos[0] + _mtPos[1]) * 0.5f;
  if (!_pinchActive) {
    if (d < kPinchStartPx) return;
    _pinchLastDist = d;
    _pinchAcc = 0;
    _pinchActive = _pinchSuppress = true;
    auto anchor = NormScreen(mid);
    _pinchAnchorSet = anchor.has_value();
    if (anchor) _pinchAnchor = *anchor;
    _pressed = false;
    _mode = Gesture::None;
    _activePointerId = -1;
    ZvLog::I("回显手势: 双指缩放（锚点固定，本序列不再滚动）");
    return;
  }
  _pinchAcc += d - _pinchLastDist;
  _pinchLastDist = d;
  while (std::fabs(_pinchAcc) >= kZoomStepPx) {
    const int delta = _pinchAcc > 0 ? 1 : -1;
    _pinchAcc -= kZoomStepPx * float(delta);
    std::optional<Vec2> at = _pinchAnchorSet ? std::optional<Vec2>(_pinchAnchor) : NormScreen(mid);
    if (at) SendInputMsg("wheel", at->x, at->y, delta, true);
  }
}

void ZvEcho::LogWheel(int delta) {
  const double now = Now();
  if (now - _lastWheelLogT < 0.5) return;
  _lastWheelLogT = now;
  ZvLog::I("回显手势: 普通滚轮 delta={0}（单指滚动，非缩放）", delta);
}

void ZvEcho::WheelStep(float dy, Vec2 at) {
  // Screen y grows upwards: a finger moving up scrolls the page down (delta -1).
  const int delta = dy > 0 ? -1 : 1;
  SendInputMsg("wheel", at.x, at.y, delta, false);
  LogWheel(delta);
}

void ZvEcho::OnPointerDown(const platform::UiPointerEvent& e) {
  if (_zoomMode) {
    _zoomPanning = true;
    return;
  }
  if (_pinchActive) return;
  if (_pressed) {
    _multiTouch = true;
    return;
  }
  if (!_pinchSuppress) _multiTouch = false;
  _pinchSuppress = false;
  _mode = Gesture::None;
  _pressed = true;
  _scrollAcc = 0;
  _activePointerId = e.pointerId;
  _pressScreen = e.position;
  _pressNorm = NormOrCentre(e.position);
  _pressTime = Now();
}

void ZvEcho::OnDrag(const platform::UiPointerEvent& e) {
  if (_zoomMode) {
    ScanTouches();
    if (_liveTouches <= 1) ZoomPan(e.delta);
    return;
  }
  if (!_pressed || e.pointerId != _activePointerId || _pinchActive || _pinchSuppress) return;
  auto n = NormScreen(e.position);
  if (!n) return;
  const double now = Now();
  switch (_mode) {
    case Gesture::None:
    case Gesture::LongReady: {
      if (Dist(e.position, _pressScreen) <= kDragSlopPx) return;
      if (_mode == Gesture::LongReady || now - _pressTime >= kLongPress) {
        _mode = Gesture::Drag;
        SendInputMsg("down", _pressNorm.x, _pressNorm.y, 0, false);
        _dragLastNorm = Vec2(-9, -9);
        ZvLog::I("回显手势: 长按拖拽");
      } else {
        ScanTouches();
        if (!_multiTouch && _liveTouches <= 1) {
          _mode = Gesture::Scroll;
          _scrollLastY = _pressScreen.y;
          _scrollAcc = 0;
          _scrollArmUntil = _pressTime + kScrollArmDelay;
          ZvLog::I("回显手势: 单指滑动 → 滚动");
        }
      }
      return;
    }
    case Gesture::Drag:
      if (Dist(*n, _dragLastNorm) > kMoveEpsilon) {
        _dragLastNorm = *n;
        SendInputMsg("move", n->x, n->y, 0, false);
      }
      return;
    case Gesture::Scroll: {
      ScanTouches();
      if (_liveTouches != 1 || _multiTouch || now < _scrollArmUntil) return;
      _scrollAcc += e.position.y - _scrollLastY;
      _scrollLastY = e.position.y;
      while (std::fabs(_scrollAcc) >= kScrollStepPx) {
        const float step = _scrollAcc > 0 ? kScrollStepPx : -kScrollStepPx;
        WheelStep(step, *n);
        _scrollAcc -= step;
      }
      return;
    }
  }
}

void ZvEcho::OnPointerUp(const platform::UiPointerEvent& e) {
  if (_zoomMode) {
    _zoomPanning = false;
    return;
  }
  if (_pinchActive || _pinchSuppress) {
    _pinchActive = _pinchSuppress = false;
    _pinchAcc = 0;
    _pinchAnchorSet = false;
    _pressed = false;
    _activePointerId = -1;
    return;
  }
  if (!_pressed || e.pointerId != _activePointerId) return;
  _pressed = false;
  _activePointerId = -1;
  auto n = NormScreen(e.position);
  const Gesture mode = _mode;
  _mode = Gesture::None;
  if (mode == Gesture::Drag) {
    if (n) SendInputMsg("up", n->x, n->y, 0, false);
    return;
  }
  if (mode == Gesture::Scroll) {
    if (_multiTouch || !n) return;
    const float dy = e.position.y - _scrollLastY;
    const int steps = int(std::floor(std::fabs(dy) / kScrollStepPx));
    for (int i = 0; i < steps; ++i) WheelStep(dy, *n);
    return;
  }
  if (_multiTouch) {
    _lastTapTime = -99;
    return;
  }
  if (mode == Gesture::LongReady) {
    SendInputMsg("click", _pressNorm.x, _pressNorm.y, 1, false);
    ZvLog::I("回显手势: 长按 → 右键");
    return;
  }
  if (!n) return;
  const double now = Now();
  if (now - _lastTapTime <= kDblWindow) {
    SendInputMsg("dbl", n->x, n->y, 0, false);
    _lastTapTime = -99;
    ZvLog::I("回显手势: 双击 → dbl");
  } else {
    _lastTapTime = now;
    SendInputMsg("click", n->x, n->y, 0, false);
  }
}

void ZvEcho::ZoomPinchStep() {
  if (_liveTouches < 2) {
    if (_zoomPinching) {
      _zoomPinching = false;
      _zoomPinchAcc = 0;
    }
    return;
  }
  const float d = Dist(_mtPos[0], _mtPos[1]);
  if (!_zoomPinching) {
    _zoomPinchLastDist = d;
    _zoomPinching = true;
    _zoomPinchAcc = 0;
    return;
  }
  const float f = (d > 1 && _zoomPinchLastDist > 1) ? d / _zoomPinchLastDist : 1;
  _zoomPinchLastDist = d;
  if (std::fabs(f - 1) <= 0.002f) return;
  const float g = std::pow(std::clamp(f, 0.5f, 2.0f), kZoomGain);
  ZoomAt((_mtPos[0] + _mtPos[1]) * 0.5f, g);
  _zoomPinchAcc += g - 1;
}

void ZvEcho::SetZoomMode(bool on) {
  _zoomPanning = _zoomPinching = false;
  _zoomPinchAcc = 0;
  _zoomMode = on;
  ApplyView();
}

void ZvEcho::ResetView() {
  _viewZoom = 1;
  _viewOx = _viewOy = 0;
  _zoomPinchAcc = 0;
  _zoomPanning = _zoomPinching = false;
  ApplyView();
  ZvLog::I("回显复位: 视图已复位 (1× 居中)");
}

void ZvEcho::ApplyView() {
  if (platform::UiRawImage* img = _img.Get()) {
    const float s = 1 / _viewZoom;
    img->SetUvRect({_viewOx, 1 - _viewOy - s, s, s});
  }
}

void ZvEcho::ZoomAt(Vec2 screen, float factor) {
  const float nz = std::clamp(_viewZoom * factor, 1.0f, kMaxZoom);
  const float tol =
      std::max(0.000001f * std::max(std::fabs(nz), std::fabs(_viewZoom)), 8 * std::numeric_limits<float>::denorm_min());
  if (std::fabs(nz - _viewZoom) < tol) return;
  Vec2 q(0.5f, 0.5f);
  if (const UiObject* rect = _imgRt.Get()) {
    const platform::Rect r = rect->LocalRect();
    Vec2 local;
    if (r.width > 1 && r.height > 1 && _canvas.ScreenToLocal(rect, screen, &local)) {
      q = Vec2(Clamp01((local.x - r.x) / r.width), Clamp01(1 - (local.y - r.y) / r.height));
    }
  }
  const float lim = 1 - 1 / nz;
  _viewOx = std::clamp(_viewOx + q.x / _viewZoom - q.x / nz, 0.0f, lim);
  _viewOy = std::clamp(_viewOy + q.y / _viewZoom - q.y / nz, 0.0f, lim);
  _viewZoom = nz;
  ApplyView();
  ZvLog::I("回显缩放: {0:0.00}x 偏移 {1:0.3},{2:0.3}", _viewZoom, _viewOx, _viewOy);
}

void ZvEcho::ZoomPan(Vec2 delta) {
  const UiObject* rect = _imgRt.Get();
  if (!_zoomPanning || !rect) return;
  const platform::Rect local = rect->LocalRect();
  if (local.width <= 1 || local.height <= 1) return;
  // The picture's size on screen: the page root's stretch is part of it, so the picture follows
  // the finger at any page scale.
  const platform::Rect world = rect->WorldRect();
  const float sw = world.width * _canvas.ScaleFactor(), sh = world.height * _canvas.ScaleFactor();
  if (!(sw > 0) || !(sh > 0)) return;
  const float lim = 1 - 1 / _viewZoom;
  _viewOx = std::clamp(_viewOx - delta.x / sw / _viewZoom, 0.0f, lim);
  _viewOy = std::clamp(_viewOy + delta.y / sh / _viewZoom, 0.0f, lim);
  ApplyView();
}
