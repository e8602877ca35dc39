// Pointer events and the components that receive them.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class UiObject;

// Event kinds, also used as bits of UiPointerTarget::HandledEvents.
enum UiPointerEventBits : uint32_t {
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,
  kPointerClick = 1u << 2,
  kPointerEnter = 1u << 3,
  kPointerExit = 1u << 4,
  kInitDrag = 1u << 5,  // a press that may become a drag (stop inertia here)
  kBeginDrag = 1u << 6,
  kDrag = 1u << 7,
  kEndDrag = 1u << 8,
  kScroll = 1u << 9,
  kSelect = 1u << 10,  // can become the canvas's selected object
};

struct UiPointerEvent {
  int pointerId = -1;  // -1 mouse, 0.. touch points
  Vec2 position;       // screen pixels, y up
  Vec2 delta;          // screen movement since the last event of this pointer
  Vec2 pressPosition;  // where the press began
  Vec2 scrollDelta;    // wheel steps, y positive away from the user
  bool dragging = false;
  UiObject* pressed = nullptr;  // valid during the call only
  UiObject* hovered = nullptr;  // topmost hit at position, valid during the call only
};

// A component that handles some pointer events. Dispatch gives an event to the first object,
// from the hit upwards, that carries an active and enabled target handling that kind.
class UiPointerTarget : public UiComponent {
 public:
  virtual uint32_t HandledEvents() const = 0;
  virtual void OnPointerDown(UiPointerEvent&) {}
  virtual void OnPointerUp(UiPointerEvent&) {}
  virtual void OnPointerClick(UiPointerEvent&) {}
  virtual void OnPointerEnter(UiPointerEvent&) {}
  virtual void OnPointerExit(UiPointerEvent&) {}
  virtual void OnInitDrag(UiPointerEvent&) {}
  virtual void OnBeginDrag(UiPointerEvent&) {}
  virtual void OnDrag(UiPointerEvent&) {}
  virtual void OnEndDrag(UiPointerEvent&) {}
  virtual void OnScroll(UiPointerEvent&) {}
};

// A pointer trigger: handles exactly the kinds whose callback is set.
class UiPointerHandler : public UiPointerTarget {
 public:
  const char* KindName() const override { return "PointerHandler"; }
  using Fn = std::function<void(UiPointerEvent&)>;
  Fn onDown, onUp, onClick, onEnter, onExit, onInitDrag, onBeginDrag, onDrag, onEndDrag, onScroll;

  uint32_t HandledEvents() const override;
  void OnPointerDown(UiPointerEvent& e) override { Call(onDown, e); }
  void OnPointerUp(UiPointerEvent& e) override { Call(onUp, e); }
  void OnPointerClick(UiPointerEvent& e) override { Call(onClick, e); }
  void OnPointerEnter(UiPointerEvent& e) override { Call(onEnter, e); }
  void OnPointerExit(UiPointerEvent& e) override { Call(onExit, e); }
  void OnInitDrag(UiPointerEvent& e) override { Call(onInitDrag, e); }
  void OnBeginDrag(UiPointerEvent& e) override { Call(onBeginDrag, e); }
  void OnDrag(UiPointerEvent& e) override { Call(onDrag, e); }
  void OnEndDrag(UiPointerEvent& e) override { Call(onEndDrag, e); }
  void OnScroll(UiPointerEvent& e) override { Call(onScroll, e); }

 private:
  static void Call(const Fn& fn, UiPointerEvent& e) {
    if (fn) {
      Fn copy = fn;  // the callback may replace itself
      copy(e);
    }
  }
};

// Finds the first object from `from` upwards with a target handling `kind`; nullptr when none.
UiObject* FindPointerHandler(UiObject* from, uint32_t kind);
// Delivers one event kind to every handling target on `object`.
void SendPointerEvent(UiObject* object, uint32_t kind, UiPointerEvent& event);

}  // namespace platform
