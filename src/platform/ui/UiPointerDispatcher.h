// Routes pointer presses, moves, releases and wheel steps to the objects under the pointers.
#pragma once

#include <list>
#include <vector>

#include "platform/ui/UiPointer.h"
#include "platform/ui/UiRef.h"

namespace platform {

class UiCanvas;

class UiPointerDispatcher {
 public:
  explicit UiPointerDispatcher(UiCanvas& canvas) : _canvas(canvas) {}

  // Positions in screen pixels, y up.
  void Down(int id, Vec2 pos);
  void Move(int id, Vec2 pos);
  void Up(int id, Vec2 pos);
  void Cancel(int id);
  void Scroll(Vec2 pos, Vec2 delta);

  void SetDragThreshold(float pixels) { _dragThreshold = pixels < 0 ? 0 : pixels; }
  float DragThreshold() const { return _dragThreshold; }
  std::vector<std::pair<int, Vec2>> ActivePointers() const;
  // The object that took the press of a pointer that is down (nullptr otherwise).
  UiObject* PressedBy(int id) const;

 private:
  struct Pointer {
    int id = -1;
    bool down = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Vec2 position, pressPosition;
    UiRef<UiObject> pressed, drag;
    std::vector<UiRef<UiObject>> hovered;  // the hit and its ancestors, deepest first
  };
  Pointer* Find(int id);
  Pointer& Get(int id);
  void Remove(int id);
  UiPointerEvent MakeEvent(const Pointer& p, Vec2 delta, UiObject* hovered) const;
  void UpdateHover(Pointer& p, UiObject* hit, Vec2 delta);
  void Send(const UiRef<UiObject>& target, uint32_t kind, UiPointerEvent& e);

  UiCanvas& _canvas;
  float _dragThreshold = 10;
  std::list<Pointer> _pointers;  // press order; stable addresses
};

}  // namespace platform
