// The UI tree node: ownership moves, rect transform arithmetic, components and routines.
#include "platform/ui/UiObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/GfxLog.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiContentLayout.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiThread.h"

namespace platform {

// Leaves the object unlinked: AddChild sets _parent and hands ownership to the parent's list. A
// new object starts with kNeedPlace set, so its placement counts as not yet computed.
UiObject::UiObject(UiCanvas* canvas, std::string name) : _canvas(canvas), _name(std::move(name)) {}

UiObject::~UiObject() {
  // Mark the whole subtree dead first, so destructors that reach for handles (a dropdown closing
  // its list) find them empty instead of touching a half-destroyed tree.
  if (Alive()) EndLifeTree();
  // Children first, so no child outlives the parent pointer it holds.
  _children.clear();
  // Cleared by hand because members are destroyed in reverse order of declaration, which would
  // free the components before the children.
  _components.clear();
}

// Stops at the first ancestor already flagged, counting on everything above it being flagged too.
// Clearing the bit on an upper node while a lower one keeps it would cut off later marks.
void UiObject::MarkAncestors() {
  for (UiObject* p = _parent; p && !(p->_dirty & kDescDirty); p = p->_parent) p->_dirty |= kDescDirty;
}

void UiObject::MarkDirty(UiDamage kind) {
  ZV_ASSERT_UI_THREAD();
  // Objects that are not drawn cover nothing; showing them again recomputes their subtree.
  if (!_canvas || !ActiveInHierarchy()) return;
  _canvas->NoteChange();
  switch (kind) {
    case UiDamage::Paint:
      _canvas->AddDamage(_paint.self);
      return;
    case UiDamage::Subtree:
      _canvas->AddDamage(_paint.tree);
      return;
    case UiDamage::Layout:
      _canvas->AddDamage(_paint.tree);
      // Only this object needs placing again. Its ancestors get kDescDirty instead, which leaves a
      // trail from the top down to it.
      _dirty |= kNeedPlace;
      MarkAncestors();
      return;
  }
}

// Must run while the object is alive and still linked: a dead object fails the activity test, and
// a detached one has no ancestors to flag.
void UiObject::MarkRemoved() {
  if (!_canvas || !ActiveInHierarchy()) return;
  _canvas->NoteChange();
  _canvas->AddDamage(_paint.tree);
  // The parent gathers its subtree's bounds again without this object.
  MarkAncestors();
}

void UiObject::SetName(std::string name) {
  ZV_ASSERT_UI_THREAD();
  _name = std::move(name);
}

bool UiObject::ActiveInHierarchy() const {
  for (const UiObject* o = this; o; o = o->_parent)
    if (!o->_active) return false;
  return Alive();
}

void UiObject::SetActive(bool active) {
  ZV_ASSERT_UI_THREAD();
  if (_active == active) return;
  // Hiding records what was drawn while still drawn; showing records what will be.
  if (!active) MarkDirty(UiDamage::Layout);
  // MarkDirty ignores inactive objects, so the flag changes after the mark when hiding and before
  // it when showing. Under an inactive ancestor neither mark records anything.
  _active = active;
  if (active) MarkDirty(UiDamage::Layout);
}

UiObject* UiObject::Child(int index) const {
  return index >= 0 && index < int(_children.size()) ? _children[size_t(index)].get() : nullptr;
}

UiObject* UiObject::AddChild(std::string name) {
  ZV_ASSERT_UI_THREAD();
  // The constructor is private, so std::make_unique cannot call it.
  auto child = std::unique_ptr<UiObject>(new UiObject(_canvas, std::move(name)));
  child->_parent = this;
  UiObject* raw = child.get();
  _children.push_back(std::move(child));
  raw->MarkDirty(UiDamage::Layout);
  return raw;
}

// Each part picks the first child of that name and never backtracks: with two children "a" of
// which only the second holds "b", "a/b" gives nullptr. A trailing slash is harmless, so "a/"
// finds "a".
UiObject* UiObject::Find(std::string_view path) const {
  const UiObject* at = this;
  while (at && !path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const UiObject* next = nullptr;
    for (const auto& c : at->_children)
      if (c->_name == part) {
        next = c.get();
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // An empty path never leaves this object and gives nullptr, not the object itself.
  return const_cast<UiObject*>(at == this ? nullptr : at);
}

// A child's whole subtree is searched before its next sibling, so a deep match in an early branch
// wins over a direct child further on.
UiObject* UiObject::FindDeep(std::string_view name) const {
  for (const auto& c : _children) {
    if (c->_name == name) return c.get();
    if (UiObject* d = c->FindDeep(name)) return d;
  }
  return nullptr;
}

// Gives 0 both for a first child and for an object without a parent.
int UiObject::SiblingIndex() const {
  if (!_parent) return 0;
  for (size_t i = 0; i < _parent->_children.size(); ++i)
    if (_parent->_children[i].get() == this) return int(i);
  return 0;
}

void UiObject::SetSiblingIndex(int index) {
  ZV_ASSERT_UI_THREAD();
  if (!_parent) return;
  auto& list = _parent->_children;
  int from = SiblingIndex();
  int to = std::clamp(index, 0, int(list.size()) - 1);
  if (from == to) return;
  auto moving = std::move(list[size_t(from)]);
  list.erase(list.begin() + from);
  // The index is the final position, counted after the removal: moving A to 2 in A B C D first
  // leaves B C D, then gives B C A D.
  list.insert(list.begin() + to, std::move(moving));
  // Reordering changes what is drawn on top but not where anything lies, so no placement is
  // recomputed.
  MarkDirty(UiDamage::Subtree);
}

void UiObject::SetAsLastSibling() { SetSiblingIndex(_parent ? int(_parent->_children.size()) - 1 : 0); }
void UiObject::SetAsFirstSibling() { SetSiblingIndex(0); }

bool UiObject::IsChildOf(const UiObject* ancestor) const {
  for (const UiObject* o = _parent; o; o = o->_parent)
    if (o == ancestor) return true;
  return false;
}

// Only unlinks and passes on ownership; nullptr when child is not a direct child. Damage has to be
// recorded beforehand, while the parent link still exists.
std::unique_ptr<UiObject> UiObject::TakeChild(UiObject* child) {
  for (size_t i = 0; i < _children.size(); ++i) {
    if (_children[i].get() != child) continue;
    auto owned = std::move(_children[i]);
    _children.erase(_children.begin() + long(i));
    owned->_parent = nullptr;
    return owned;
  }
  return nullptr;
}

void UiObject::SetCanvasTree(UiCanvas* canvas) {
  // Compares with the old canvas, so it has to come before _canvas is overwritten. Layouts are
  // registered only when the tree really moves to another canvas.
  if (canvas != _canvas && canvas)
    for (auto& c : _components)
      if (auto* l = dynamic_cast<UiContentLayout*>(c.get())) canvas->RegisterLayout(l);
  _canvas = canvas;
  for (auto& c : _children) c->SetCanvasTree(canvas);
}

bool UiObject::SetParent(UiObject* newParent, KeepWorld keep) {
  ZV_ASSERT_UI_THREAD();
  if (!newParent || _isRoot || !Alive() || !newParent->Alive() || !_parent) return false;
  // IsChildOf does not count the object itself, hence the separate test. Without both, the object
  // could end up owning itself through a cycle.
  if (newParent == this || newParent->IsChildOf(this)) return false;
  if (newParent == _parent) {
    SetAsLastSibling();
    return true;
  }
  // Read before detaching, because the world transform is worked out through the old parent chain.
  UiXform oldWorld = WorldXform();
  MarkRemoved();
  auto owned = _parent->TakeChild(this);
  owned->_parent = newParent;
  owned->SetCanvasTree(newParent->_canvas);
  newParent->_children.push_back(std::move(owned));
  if (keep == KeepWorld::Yes) {
    // Keep the pivot's place and the scale on screen.
    UiXform parentWorld = newParent->WorldXform();
    Rect parentRect = newParent->LocalRect();
    Rect local;
    UiXform toParent;
    PlaceIn(parentRect, &local, &toParent);
    // PlaceIn tells where the pivot lands under the new parent with the present values, and the
    // difference goes into the anchored position. If it lands at (50, 50) but belongs at (30, 10),
    // the position shifts by (-20, -40). The size delta stays, so with anchors apart the size
    // follows the new parent.
    Vec2 wantPivot = parentWorld.Inverse({oldWorld.tx, oldWorld.ty});
    _anchoredPosition += wantPivot - Vec2(toParent.tx, toParent.ty);
    if (oldWorld.AxisAligned() && parentWorld.AxisAligned()) {
      // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. If the parent is
      // scaled to zero on either axis, the local scale is left as it was.
      if (parentWorld.a != 0 && parentWorld.d != 0)
        _localScale = {oldWorld.a / parentWorld.a, oldWorld.d / parentWorld.d};
    } else {
      // The turn and the lengths of the axes on screen; a skew from turned parents is not kept.
      auto angle = [](const UiXform& x) {
        return std::atan2(double(x.b), double(x.a)) * 180.0 / 3.14159265358979323846;
      };
      auto lengths = [](const UiXform& x) { return Vec2(std::hypot(x.a, x.b), std::hypot(x.c, x.d)); };
      Vec2 was = lengths(oldWorld), under = lengths(parentWorld);
      if (under.x != 0 && under.y != 0) _localScale = {was.x / under.x, was.y / under.y};
      _rotation = float(angle(oldWorld) - angle(parentWorld));
    }
  }
  MarkDirty(UiDamage::Layout);
  return true;
}

// Routines stop first, then components and children end, and the object itself ends last.
void UiObject::EndLifeTree() {
  if (_canvas) _canvas->Routines().CancelAll(this);
  for (auto& c : _components) c->EndLife();
  for (auto& c : _children) c->EndLifeTree();
  EndLife();
}

void UiObject::Destroy() {
  ZV_ASSERT_UI_THREAD();
  if (!Alive()) return;
  if (_isRoot) {
    GfxLog("ui: the canvas root cannot be destroyed");
    return;
  }
  // Has to precede EndLifeTree: once the object is dead, MarkRemoved returns without recording its
  // pixels.
  MarkRemoved();
  EndLifeTree();
  if (_parent) {
    auto owned = _parent->TakeChild(this);
    // Without a canvas, owned deletes this object at the closing brace, so no member may be used
    // after that.
    if (_canvas) _canvas->Bury(std::move(owned));
    // Without a canvas nobody ticks, so the object goes now.
  }
}

void UiObject::SetAnchorMin(Vec2 v) { SetIfChanged(_anchorMin, v); }
void UiObject::SetAnchorMax(Vec2 v) { SetIfChanged(_anchorMax, v); }
void UiObject::SetAnchors(Vec2 min, Vec2 max) {
  SetIfChanged(_anchorMin, min);
  SetIfChanged(_anchorMax, max);
}
void UiObject::SetPivot(Vec2 v) { SetIfChanged(_pivot, v); }
void UiObject::SetAnchoredPosition(Vec2 v) { SetIfChanged(_anchoredPosition, v); }
void UiObject::SetSizeDelta(Vec2 v) { SetIfChanged(_sizeDelta, v); }
void UiObject::SetLocalScale(Vec2 v) { SetIfChanged(_localScale, v); }
void UiObject::SetLocalRotation(float degrees) {
  ZV_ASSERT_UI_THREAD();
  if (std::memcmp(&_rotation, &degrees, sizeof degrees) == 0) return;
  _rotation = degrees;
  MarkDirty(UiDamage::Layout);
}

void UiObject::SetIfChanged(Vec2& field, Vec2 value) {
  ZV_ASSERT_UI_THREAD();
  // Bitwise, so that a NaN written twice counts as unchanged and a NaN replaced as a change.
  if (std::memcmp(&field, &value, sizeof value) == 0) return;
  field = value;
  MarkDirty(UiDamage::Layout);
}

// Moves the lower-left corner and keeps the upper-right one. With pivot 0.5, size 100 and position
// 0, going from -50 to -70 gives size 120 and position -10, and OffsetMax stays 50.
void UiObject::SetOffsetMin(Vec2 v) {
  Vec2 offset = v - OffsetMin();
  if (offset == Vec2()) return;
  _sizeDelta -= offset;
  _anchoredPosition += Vec2::Scale(offset, Vec2(1, 1) - _pivot);
  MarkDirty(UiDamage::Layout);
}

void UiObject::SetOffsetMax(Vec2 v) {
  Vec2 offset = v - OffsetMax();
  if (offset == Vec2()) return;
  _sizeDelta += offset;
  _anchoredPosition += Vec2::Scale(offset, _pivot);
  MarkDirty(UiDamage::Layout);
}

void UiObject::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = int(axis);
  Rect parentRect = _parent ? _parent->LocalRect() : Rect();
  float parentSize = parentRect.Size()[i];
  Vec2 sd = _sizeDelta;
  // With a parent 400 wide and anchors at 0.25 and 0.75, the anchors span 200, so a size of 300
  // needs a delta of 100. With anchors apart, a later resize of the parent changes the size again.
  sd[i] = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
  SetIfChanged(_sizeDelta, sd);
}

void UiObject::Stretch() {
  SetIfChanged(_anchorMin, {0, 0});
  SetIfChanged(_anchorMax, {1, 1});
  SetIfChanged(_anchoredPosition, {0, 0});
  SetIfChanged(_sizeDelta, {0, 0});
}

// Uses only the given rectangle, not _parent. In a 400x200 parent at the origin, a new child has
// its pivot at (200, 100) and the local rectangle (-50, -50, 100, 100). The root ignores its own
// anchors, scale and rotation and fills the canvas.
void UiObject::PlaceIn(const Rect& parentRect, Rect* localRect, UiXform* toParent) const {
  if (_isRoot) {
    Vec2 size = _canvas ? _canvas->CanvasSize() : Vec2();
    *localRect = Rect(0, 0, size.x, size.y);
    *toParent = UiXform{};
    return;
  }
  Vec2 aMin = parentRect.Min() + Vec2::Scale(parentRect.Size(), _anchorMin);
  Vec2 aMax = parentRect.Min() + Vec2::Scale(parentRect.Size(), _anchorMax);
  Vec2 size = (aMax - aMin) + _sizeDelta;
  Vec2 pivotPos = aMin + Vec2::Scale(aMax - aMin, _pivot) + _anchoredPosition;
  *localRect = Rect(-size.x * _pivot.x, -size.y * _pivot.y, size.x, size.y);
  if (_rotation == 0) {
    *toParent = UiXform::Scaled(_localScale.x, _localScale.y, pivotPos.x, pivotPos.y);
    return;
  }
  // Counter-clockwise degrees about the pivot (y up), after the scale.
  const double rad = double(_rotation) * 3.14159265358979323846 / 180.0;
  // At 90 degrees cs is about 0 and sn is 1, so local x points up and local y points left.
  const float cs = float(std::cos(rad)), sn = float(std::sin(rad));
  *toParent = {cs * _localScale.x, sn * _localScale.x, -sn * _localScale.y, cs * _localScale.y, pivotPos.x, pivotPos.y};
}

namespace {
// Walks from the top of the object's chain down to it.
template <class F>
void WalkDown(const UiObject* o, F&& f) {
  // Chains of up to 32 objects need no heap allocation. At the 33rd, the first 32 are copied to
  // the vector, which then holds the whole chain.
  const UiObject* small[32];
  std::vector<const UiObject*> deep;
  int n = 0;
  for (const UiObject* at = o; at; at = at->Parent()) {
    if (n < 32) {
      small[n++] = at;
      continue;
    }
    if (deep.empty()) deep.assign(small, small + 32);
    deep.push_back(at);
    ++n;
  }
  const UiObject* const* chain = deep.empty() ? small : deep.data();
  Rect rect;
  UiXform world;
  // The chain was gathered from the object upwards, so it is read backwards: each step needs its
  // parent's rectangle. The callback runs at every level, and callers keep the last result.
  for (int i = n - 1; i >= 0; --i) {
    Rect local;
    UiXform toParent;
    chain[i]->PlaceIn(rect, &local, &toParent);
    world = world.After(toParent);
    rect = local;
    f(rect, world);
  }
}
}  // namespace

// Worked out afresh through all ancestors on each call, so it is right immediately after a setter,
// at a cost that grows with depth.
Rect UiObject::LocalRect() const {
  Rect out;
  WalkDown(this, [&](const Rect& r, const UiXform&) { out = r; });
  return out;
}

UiXform UiObject::WorldXform() const {
  UiXform out;
  WalkDown(this, [&](const Rect&, const UiXform& x) { out = x; });
  return out;
}

void UiObject::Attach(std::unique_ptr<UiComponent> component) {
  ZV_ASSERT_UI_THREAD();
  component->_object = this;
  UiComponent* raw = component.get();
  _components.push_back(std::move(component));
  // Called once the component knows its object and is in the list, so the hook can use both.
  raw->OnAttached();
  raw->MarkComponentChange();
}

void UiObject::RemoveComponent(UiComponent* component) {
  ZV_ASSERT_UI_THREAD();
  for (size_t i = 0; i < _components.size(); ++i) {
    if (_components[i].get() != component) continue;
    auto owned = std::move(_components[i]);
    // Recorded while still attached, so a graphic's pixels count as its object's.
    owned->MarkComponentChange();
    _components.erase(_components.begin() + long(i));
    owned->EndLife();
    if (_canvas) _canvas->Bury(std::move(owned));
    return;
  }
}

uint64_t UiObject::StartRoutine(std::string key, UiWait first, UiRoutineStep step) {
  // 0 stands for "not started"; StartRepeating and After pass it on.
  if (!_canvas) return 0;
  return _canvas->Routines().Start(this, std::move(key), first, std::move(step));
}

uint64_t UiObject::StartRepeating(std::string key, UiWait every, std::function<void()> fn) {
  // A step returns its next wait, so returning the same one keeps the routine going; After returns
  // Done to end it.
  return StartRoutine(std::move(key), every, [every, fn = std::move(fn)]() {
    fn();
    return every;
  });
}

uint64_t UiObject::After(std::string key, UiWait wait, std::function<void()> fn) {
  return StartRoutine(std::move(key), wait, [fn = std::move(fn)]() {
    fn();
    return UiWait::Done();
  });
}

void UiObject::StopRoutine(std::string_view key) {
  if (_canvas) _canvas->Routines().Cancel(this, key);
}
void UiObject::StopRoutine(uint64_t id) {
  if (_canvas) _canvas->Routines().Cancel(id);
}
void UiObject::StopAllRoutines() {
  if (_canvas) _canvas->Routines().CancelAll(this);
}
bool UiObject::HasRoutine(std::string_view key) const { return _canvas && _canvas->Routines().IsRunning(this, key); }

void UiComponent::SetEnabled(bool enabled) {
  ZV_ASSERT_UI_THREAD();
  if (_enabled == enabled) return;
  _enabled = enabled;
  OnEnabledChanged();
  // MarkDirty would ignore a component just switched off and leave its old pixels on screen, so
  // the change goes through MarkComponentChange, which does not look at _enabled.
  MarkComponentChange();
}

bool UiComponent::IsActiveAndEnabled() const { return _enabled && Alive() && _object && _object->ActiveInHierarchy(); }

void UiComponent::MarkDirty(UiDamage kind) const {
  ZV_ASSERT_UI_THREAD();
  // A switched-off part draws nothing, so changing it changes no pixel.
  if (_object && _enabled) _object->MarkDirty(kind);
}

void UiComponent::MarkComponentChange() const {
  ZV_ASSERT_UI_THREAD();
  if (!_object) return;
  // Adding, removing or switching a part: graphics and masks change what is covered, alpha
  // groups only how it looks, other parts (controls, handlers, layouts) no pixel by themselves.
  if (dynamic_cast<const UiGraphic*>(this) || dynamic_cast<const UiMask*>(this) ||
      dynamic_cast<const UiRectMask*>(this))
    _object->MarkDirty(UiDamage::Layout);
  else if (dynamic_cast<const UiAlphaGroup*>(this))
    _object->MarkDirty(UiDamage::Subtree);
  else if (_object->Canvas())
    _object->Canvas()->NoteChange();
}

}  // namespace platform
