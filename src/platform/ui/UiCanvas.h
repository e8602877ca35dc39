// The root of a UI tree: screen size and scale, the frame tick, damage and painting, input, routines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UiDesktopKeyboard.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRoutines.h"
#include "platform/ui/UiTypes.h"

class QImage;

namespace platform {

class TintCache;
class UiPointerDispatcher;
class UiComponent;
class UiContentLayout;
namespace detail {
class SliceCache;
class UiDamageRegion;
}  // namespace detail

class UiCanvas {
 public:
  // Screen size in pixels. The canvas is screen pixels divided by the scale factor.
  UiCanvas(int screenWidth, int screenHeight);
  ~UiCanvas();
  UiCanvas(const UiCanvas&) = delete;
  UiCanvas& operator=(const UiCanvas&) = delete;

  // The root object: fills the canvas, pivot bottom-left; not destroyable.
  UiObject* Root() { return _root.get(); }

  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return _screenW; }
  int ScreenHeight() const { return _screenH; }
  void SetScaleFactor(float scale);  // values <= 0.0001 count as 1
  float ScaleFactor() const { return _scale; }
  Vec2 CanvasSize() const { return {_screenW / _scale, _screenH / _scale}; }
  // Texels of a sprite with 100 pixels per unit map to one canvas unit each.
  float ReferencePixelsPerUnit() const { return 100.0f; }
  void SetClearColor(Color color);
  Color ClearColor() const { return _clear; }

  // One frame: records the times, runs due routines, applies content layouts, then frees the
  // objects destroyed since the last tick. frameTime is unscaled frame time in seconds.
  void Tick(double frameTime, double realTime);
  double FrameTime() const { return _frameTime; }
  double RealTime() const { return _realTime; }
  double DeltaTime() const { return _deltaTime; }
  uint64_t FrameCount() const { return _frame; }
  // Sets the current times without running a frame (before the first tick).
  void SetTimes(double frameTime, double realTime);

  // Paints what changed since the last paint: each damaged rectangle, widened where a picture
  // crosses its sides, is cleared and the tree painted clipped to it, skipping subtrees whose
  // bounds miss it and what opaque pictures hide; the result equals a full repaint. The first
  // paint and a change of screen size or scale repaint everything. True when any pixel was painted.
  bool Render();
  // The last painted frame, screen-sized.
  const QImage& Frame() const;
  // Something changed since the last paint (Render may still find nothing visible to paint).
  bool IsDirty() const;
  // Asks for a full repaint at the next Render.
  void MarkDirty();
  // Adds device pixels (origin top-left, y down) to the damage of the next Render.
  void AddDamage(const UiPixelRect& rect);
  uint64_t PaintCount() const { return _paintCount; }
  // What the last painting Render changed (its damage, the region the window is updated with),
  // device pixels; the whole screen after a full repaint.
  const std::vector<UiPixelRect>& LastPaintedRegion() const { return _lastRegion; }
  bool LastPaintWasFull() const { return _lastFull; }
  // Runs the content layouts now (also done by Tick, Render and hit tests).
  void UpdateLayout();

  // Pointer input in screen pixels, y up, origin at the bottom-left. Pointer id -1 is the mouse,
  // 0.. are touch points.
  void PointerDown(int pointerId, Vec2 screenPos);
  void PointerMove(int pointerId, Vec2 screenPos);
  void PointerUp(int pointerId, Vec2 screenPos);
  void PointerCancel(int pointerId);
  void Scroll(Vec2 screenPos, Vec2 delta);
  // Screen pixels a press must travel before it becomes a drag (default 10).
  void SetDragThreshold(float pixels);
  float DragThreshold() const;
  // Pointers currently down: id and screen position, in press order.
  std::vector<std::pair<int, Vec2>> ActivePointers() const;
  UiPointerDispatcher& Pointers() { return *_pointers; }

  // The topmost object whose graphic takes hits at a screen point, honouring masks, alpha
  // groups and inactive objects; nullptr when none.
  UiObject* HitTest(Vec2 screenPos);
  // Screen point to the local point of an object's rectangle (pivot-relative). False when the
  // object's transform cannot be inverted.
  bool ScreenToLocal(const UiObject* object, Vec2 screenPos, Vec2* local) const;
  Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * _scale; }
  Vec2 ScreenToCanvas(Vec2 screenPoint) const { return screenPoint / _scale; }

  // The selected control's object (the last interactable control pressed), nullptr when none.
  UiObject* SelectedObject() const { return _selected.Get(); }
  // Tells the old and new object's controls; nullptr clears the selection.
  void SetSelectedObject(UiObject* object);

  // Keys, presses and releases: pressing Back also calls onBack. While the soft keyboard is
  // open every key goes to it instead (Back closes it).
  void Key(const UiKeyEvent& event);
  std::function<void()> onBack;
  std::function<void(const UiKeyEvent&)> onKey;
  // Input-method text: the soft keyboard's while it is open, else onInputMethod's.
  void InputMethod(const UiImeEvent& event);
  std::function<void(const UiImeEvent&)> onInputMethod;
  // The soft keyboard of this canvas; it outlives every object of the tree. Its frame edges
  // end with each Tick.
  UiDesktopKeyboard& SoftKeyboard() { return _keyboard; }

  UiRoutines& Routines() { return _routines; }
  TintCache& Tints() { return *_tints; }
  detail::SliceCache& Slices() { return *_slices; }

  // Internal: a change happened (layouts run and IsDirty holds until the next Render).
  void NoteChange() { _changed = true; }
  // Internal: content layouts run children first before painting and hit tests.
  void RegisterLayout(UiContentLayout* layout);
  // Internal: called by UiObject::Destroy and RemoveComponent.
  void Bury(std::unique_ptr<UiObject> object);
  void Bury(std::unique_ptr<UiComponent> component);
  size_t BuriedCount() const { return _buriedObjects.size() + _buriedComponents.size(); }
  // Frees what was destroyed; Tick does this at its end.
  void FreeDestroyed();

 private:
  UiDesktopKeyboard _keyboard;
  std::unique_ptr<UiObject> _root;
  UiRef<UiObject> _selected;
  int _screenW, _screenH;
  float _scale = 1;
  Color _clear = Color::Black();
  bool _changed = true, _fullRepaint = true, _lastFull = false;
  uint64_t _paintCount = 0;
  std::unique_ptr<detail::UiDamageRegion> _damage;
  std::vector<UiPixelRect> _lastRegion;
  std::vector<UiRef<UiContentLayout>> _layouts;
  uint64_t _frame = 0;
  double _frameTime = 0, _realTime = 0, _deltaTime = 0;
  double _lastTickTime = 0;
  bool _hadTick = false;
  UiRoutines _routines;
  std::unique_ptr<TintCache> _tints;
  std::unique_ptr<detail::SliceCache> _slices;
  std::unique_ptr<QImage> _image;
  std::unique_ptr<UiPointerDispatcher> _pointers;
  std::vector<std::unique_ptr<UiObject>> _buriedObjects;
  std::vector<std::unique_ptr<UiComponent>> _buriedComponents;
};

}  // namespace platform
