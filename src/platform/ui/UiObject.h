// A node of the retained UI tree: name, active flag, owned children, rect transform, components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiRef.h"
#include "platform/ui/UiRoutines.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/detail/UiNodeCache.h"

namespace platform {

class UiCanvas;
namespace detail {
struct UiBoundsPass;
}

// Whether SetParent keeps the object's place on screen (adjusting its rectangle) or its values.
enum class KeepWorld { No, Yes };

class UiObject : public UiTracked {
 public:
  ~UiObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name);
  bool ActiveSelf() const { return _active; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  UiCanvas* Canvas() const { return _canvas; }
  UiRef<UiObject> Ref() { return UiRef<UiObject>(this); }

  // Children, in draw order (later children draw on top).
  UiObject* Parent() const { return _parent; }
  int ChildCount() const { return int(_children.size()); }
  UiObject* Child(int index) const;
  // A new last child with a centred 100x100 rectangle.
  UiObject* AddChild(std::string name);
  // A direct child by name, or a path of names separated by '/'.
  UiObject* Find(std::string_view path) const;
  // The first descendant of that name, depth first.
  UiObject* FindDeep(std::string_view name) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const UiObject* ancestor) const;
  // Moves this object (and its ownership) under newParent as its last child. Fails for the root,
  // a destroyed object, or a new parent inside this object's own subtree.
  bool SetParent(UiObject* newParent, KeepWorld keep = KeepWorld::No);
  // Detaches this object at once; its handles go empty, its routines stop, and its memory is
  // freed at the end of the canvas's tick, so callers up the stack stay safe.
  void Destroy();

  // Rect transform; anchors and pivot are fractions of the parent rectangle, y up.
  Vec2 AnchorMin() const { return _anchorMin; }
  Vec2 AnchorMax() const { return _anchorMax; }
  Vec2 Pivot() const { return _pivot; }
  Vec2 AnchoredPosition() const { return _anchoredPosition; }
  Vec2 SizeDelta() const { return _sizeDelta; }
  Vec2 LocalScale() const { return _localScale; }
  // Turn about the pivot in degrees, counter-clockwise on screen, after the scale.
  float LocalRotation() const { return _rotation; }
  Vec2 OffsetMin() const { return _anchoredPosition - Vec2::Scale(_sizeDelta, _pivot); }
  Vec2 OffsetMax() const { return _anchoredPosition + Vec2::Scale(_sizeDelta, Vec2(1, 1) - _pivot); }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  void SetLocalScale(Vec2 v);
  void SetLocalRotation(float degrees);
  // Sets the size along one axis keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors 0..1 and zero offsets: fills the parent.
  void Stretch();

  // The rectangle in local space, relative to the pivot, before local scale and rotation.
  Rect LocalRect() const;
  // Local space to canvas units (y up, origin bottom-left of the canvas).
  UiXform WorldXform() const;
  // The bounding box of the rectangle in canvas units.
  Rect WorldRect() const { return WorldXform().Apply(LocalRect()); }

  // Components.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<UiComponent, T>);
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }
  // The nearest component of that kind on this object or an ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const UiObject* o = this; o; o = o->_parent)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<UiComponent>>& Components() const { return _components; }
  // Removes and later frees a component (deferred like Destroy).
  void RemoveComponent(UiComponent* component);

  // Timed routines owned by this object; see UiRoutines.
  uint64_t StartRoutine(std::string key, UiWait first, UiRoutineStep step);
  // Calls fn after each wait until stopped.
  uint64_t StartRepeating(std::string key, UiWait every, std::function<void()> fn);
  // Calls fn once after wait.
  uint64_t After(std::string key, UiWait wait, std::function<void()> fn);
  void StopRoutine(std::string_view key);
  void StopRoutine(uint64_t id);
  void StopAllRoutines();
  bool HasRoutine(std::string_view key) const;

  // Given the parent's local rectangle: this object's local rectangle and local-to-parent map.
  // Painter and hit testing walk the tree top-down with it.
  void PlaceIn(const Rect& parentRect, Rect* localRect, UiXform* toParent) const;

  // Records on the canvas what a change of this object can alter on screen: what it covered at
  // the last paint (its graphics for Paint, its subtree otherwise) and, for Layout, what it
  // covers at the next one. Cheap: it reads the bounds cached by the last paint. Every setter
  // of the UI layer calls it; call it after changing pixels it cannot see (a texture in place).
  void MarkDirty(UiDamage kind = UiDamage::Layout);
  // Internal: what the last paint knew about this object (valid during a paint).
  const detail::UiNodeCache& PaintCache() const { return _paint; }

 private:
  friend class UiCanvas;
  friend struct detail::UiBoundsPass;
  // Bits of _dirty: the placement and bounds of this subtree must be recomputed; something below
  // changed, so the subtree's bounds must be gathered again.
  static constexpr uint8_t kNeedPlace = 1, kDescDirty = 2;
  // Before the object leaves its parent: its last painted pixels become damage.
  void MarkRemoved();
  void MarkAncestors();
  UiObject(UiCanvas* canvas, std::string name);
  void Attach(std::unique_ptr<UiComponent> component);
  void SetIfChanged(Vec2& field, Vec2 value);
  void EndLifeTree();
  void SetCanvasTree(UiCanvas* canvas);
  std::unique_ptr<UiObject> TakeChild(UiObject* child);

  UiCanvas* _canvas = nullptr;
  UiObject* _parent = nullptr;
  std::string _name;
  bool _active = true;
  bool _isRoot = false;
  std::vector<std::unique_ptr<UiObject>> _children;
  std::vector<std::unique_ptr<UiComponent>> _components;
  Vec2 _anchorMin{0.5f, 0.5f}, _anchorMax{0.5f, 0.5f}, _pivot{0.5f, 0.5f};
  Vec2 _anchoredPosition{0, 0}, _sizeDelta{100, 100}, _localScale{1, 1};
  float _rotation = 0;
  uint8_t _dirty = kNeedPlace;
  detail::UiNodeCache _paint;
};

}  // namespace platform
