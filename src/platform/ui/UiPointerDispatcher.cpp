// Pointer rules: press to the first handler upwards, release to the pressed object, click only
// when released over it, drags after a threshold to the first drag handler, enter/exit on hover.
#include "platform/ui/UiPointerDispatcher.h"

#include <algorithm>

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiThread.h"

namespace platform {

// Turns raw pointer positions into events on UI objects. Down, Move, Up and Scroll hit-test the
// canvas, climb from the hit to the nearest object that handles the event kind, and deliver to
// that object's active targets. The records in _pointers carry the press, drag and hover state
// from one call to the next. Handlers run in the middle of these methods and may destroy objects
// or drop the pointer, so objects are held through UiRef and records are looked up again after
// events have gone out.
uint32_t UiPointerHandler::HandledEvents() const {
  uint32_t bits = 0;
  if (onDown) bits |= kPointerDown;
  if (onUp) bits |= kPointerUp;
  if (onClick) bits |= kPointerClick;
  if (onEnter) bits |= kPointerEnter;
  if (onExit) bits |= kPointerExit;
  if (onInitDrag) bits |= kInitDrag;
  if (onBeginDrag) bits |= kBeginDrag;
  if (onDrag) bits |= kDrag;
  if (onEndDrag) bits |= kEndDrag;
  if (onScroll) bits |= kScroll;
  return bits;
}

namespace {
bool Handles(const UiObject* o, uint32_t kind) {
  for (const auto& c : o->Components()) {
    auto* t = dynamic_cast<UiPointerTarget*>(c.get());
    if (t && t->IsActiveAndEnabled() && (t->HandledEvents() & kind)) return true;
  }
  return false;
}

// Expects exactly one event bit. A combined mask, or a kind without a case such as kSelect,
// delivers nothing.
void Deliver(UiPointerTarget* t, uint32_t kind, UiPointerEvent& e) {
  switch (kind) {
    case kPointerDown:
      t->OnPointerDown(e);
      break;
    case kPointerUp:
      t->OnPointerUp(e);
      break;
    case kPointerClick:
      t->OnPointerClick(e);
      break;
    case kPointerEnter:
      t->OnPointerEnter(e);
      break;
    case kPointerExit:
      t->OnPointerExit(e);
      break;
    case kInitDrag:
      t->OnInitDrag(e);
      break;
    case kBeginDrag:
      t->OnBeginDrag(e);
      break;
    case kDrag:
      t->OnDrag(e);
      break;
    case kEndDrag:
      t->OnEndDrag(e);
      break;
    case kScroll:
      t->OnScroll(e);
      break;
    default:
      break;
  }
}
}  // namespace

// The search includes from itself and yields nullptr for a null start. A disabled target does not
// count, so the event passes on to an ancestor.
UiObject* FindPointerHandler(UiObject* from, uint32_t kind) {
  for (UiObject* o = from; o; o = o->Parent())
    if (Handles(o, kind)) return o;
  return nullptr;
}

// Every matching target on the object receives the event, not just the first one.
void SendPointerEvent(UiObject* object, uint32_t kind, UiPointerEvent& event) {
  if (!object) return;
  UiRef<UiObject> guard(object);
  // Handlers may add or remove components, so targets are collected first and rechecked.
  std::vector<UiRef<UiPointerTarget>> targets;
  for (const auto& c : object->Components())
    if (auto* t = dynamic_cast<UiPointerTarget*>(c.get())) targets.emplace_back(t);
  for (auto& ref : targets) {
    UiPointerTarget* t = ref.Get();
    // An earlier target may have destroyed the object, disabled this target or changed what it
    // handles; such a target is skipped and the rest still get their turn.
    if (!guard || !t || !t->IsActiveAndEnabled() || !(t->HandledEvents() & kind)) continue;
    Deliver(t, kind, event);
  }
}

// The result is valid until this pointer is removed, which a handler can cause through Cancel, so
// callers search again after sending.
UiPointerDispatcher::Pointer* UiPointerDispatcher::Find(int id) {
  for (auto& p : _pointers)
    if (p.id == id) return &p;
  return nullptr;
}

UiPointerDispatcher::Pointer& UiPointerDispatcher::Get(int id) {
  if (Pointer* p = Find(id)) return *p;
  _pointers.push_back(Pointer{});
  _pointers.back().id = id;
  return _pointers.back();
}

void UiPointerDispatcher::Remove(int id) {
  std::erase_if(_pointers, [id](const Pointer& p) { return p.id == id; });
}

// The pressed object is read from the record, so callers that have already reset it must fill in
// e.pressed themselves.
UiPointerEvent UiPointerDispatcher::MakeEvent(const Pointer& p, Vec2 delta, UiObject* hovered) const {
  UiPointerEvent e;
  e.pointerId = p.id;
  e.position = p.position;
  e.pressPosition = p.pressPosition;
  e.delta = delta;
  e.dragging = p.dragging;
  e.pressed = p.pressed.Get();
  e.hovered = hovered;
  return e;
}

void UiPointerDispatcher::Send(const UiRef<UiObject>& target, uint32_t kind, UiPointerEvent& e) {
  if (UiObject* o = target.Get()) SendPointerEvent(o, kind, e);
}

// Compares the old and new ancestor chains and notifies only the difference. Going from a label to
// an icon inside the same button exits the label and enters the icon, while the button hears
// nothing. A null hit exits the whole old chain.
void UiPointerDispatcher::UpdateHover(Pointer& p, UiObject* hit, Vec2 delta) {
  std::vector<UiRef<UiObject>> chain;
  for (UiObject* o = hit; o; o = o->Parent()) chain.emplace_back(o);
  auto contains = [](const std::vector<UiRef<UiObject>>& list, UiObject* o) {
    return std::any_of(list.begin(), list.end(), [o](const UiRef<UiObject>& r) { return r.Get() == o; });
  };
  std::vector<UiRef<UiObject>> old = std::move(p.hovered);
  // The record is updated before any event goes out, and the loops use local lists, so a handler
  // may remove the pointer without breaking them.
  p.hovered = chain;
  UiPointerEvent e = MakeEvent(p, delta, hit);
  for (auto& r : old)
    if (UiObject* o = r.Get(); o && !contains(chain, o)) SendPointerEvent(o, kPointerExit, e);
  for (auto& r : chain)
    if (UiObject* o = r.Get(); o && !contains(old, o)) SendPointerEvent(o, kPointerEnter, e);
}

void UiPointerDispatcher::Down(int id, Vec2 pos) {
  ZV_ASSERT_UI_THREAD();
  // A second press without a release first ends the old one, so its object still gets its release
  // and drag end.
  if (Pointer* existing = Find(id); existing && existing->down) Cancel(id);
  UiObject* hit = _canvas.HitTest(pos);
  UiRef<UiObject> hitRef(hit);
  {
    Pointer& p = Get(id);
    p.position = p.pressPosition = pos;
    p.down = true;
    p.dragging = false;
    p.eligibleForClick = true;
    UpdateHover(p, hit, {});
  }
  // Enter and exit handlers may have destroyed the hit object; the weak reference then gives
  // nullptr.
  hit = hitRef.Get();
  // Pressing anything but the selected control clears the selection.
  if (FindPointerHandler(hit, kSelect) != _canvas.SelectedObject()) _canvas.SetSelectedObject(nullptr);
  hit = hitRef.Get();
  UiObject* press = FindPointerHandler(hit, kPointerDown);
  {
    Pointer* p = Find(id);
    if (!p) return;
    // An object that handles only clicks still becomes the pressed one, since Up clicks nothing
    // but the pressed object.
    p->pressed = press ? press : FindPointerHandler(hit, kPointerClick);
    p->drag = FindPointerHandler(hit, kDrag);
  }
  if (press) {
    Pointer* p = Find(id);
    UiPointerEvent e = MakeEvent(*p, {}, hit);
    SendPointerEvent(press, kPointerDown, e);
  }
  // The drag target hears of the press before any threshold is crossed, which lets a scroll view
  // stop gliding as soon as it is touched.
  if (Pointer* p = Find(id); p && p->drag) {
    UiRef<UiObject> drag = p->drag;
    UiPointerEvent e = MakeEvent(*p, {}, hitRef.Get());
    Send(drag, kInitDrag, e);
  }
}

void UiPointerDispatcher::Move(int id, Vec2 pos) {
  ZV_ASSERT_UI_THREAD();
  Pointer* p = Find(id);
  if (!p) {
    if (id >= 0) return;  // a touch that is not down has no hover
    p = &Get(id);
    // Starting at the current position makes the first delta zero.
    p->position = pos;
  }
  Vec2 delta = pos - p->position;
  p->position = pos;
  UiObject* hit = _canvas.HitTest(pos);
  UiRef<UiObject> hitRef(hit);
  UpdateHover(*p, hit, delta);
  p = Find(id);
  if (!p || !p->down || !p->drag) return;
  // Squared lengths avoid a square root. With the threshold of 10, a move of (6, 8) gives 36 + 64
  // = 100 and starts the drag.
  if (!p->dragging && (pos - p->pressPosition).SqrMagnitude() >= _dragThreshold * _dragThreshold) {
    p->dragging = true;
    UiRef<UiObject> drag = p->drag;
    UiPointerEvent e = MakeEvent(*p, delta, hitRef.Get());
    Send(drag, kBeginDrag, e);
    p = Find(id);
    if (!p) return;
    // An object that is both pressed and dragged keeps its press, so it can still be clicked on
    // release.
    if (p->pressed && p->pressed.Get() != p->drag.Get()) {
      // The press turned into someone else's drag: the pressed object is released, no click.
      UiRef<UiObject> pressed = p->pressed;
      p->pressed.Reset();
      p->eligibleForClick = false;
      UiPointerEvent up = MakeEvent(*p, delta, hitRef.Get());
      // MakeEvent found the record already reset, so the released object is put in by hand.
      up.pressed = pressed.Get();
      Send(pressed, kPointerUp, up);
      p = Find(id);
      if (!p) return;
    }
  }
  // The move that starts a drag also delivers its first drag step, unless the pointer stayed in
  // place.
  if (p->dragging && delta != Vec2()) {
    UiRef<UiObject> drag = p->drag;
    UiPointerEvent e = MakeEvent(*p, delta, hitRef.Get());
    Send(drag, kDrag, e);
  }
}

void UiPointerDispatcher::Up(int id, Vec2 pos) {
  ZV_ASSERT_UI_THREAD();
  Pointer* p = Find(id);
  if (!p || !p->down) return;
  Vec2 delta = pos - p->position;
  p->position = pos;
  UiObject* hit = _canvas.HitTest(pos);
  UiRef<UiObject> hitRef(hit);
  // The press is copied and the record cleared before sending, so handlers that query or restart
  // this pointer see it as up.
  UiRef<UiObject> pressed = p->pressed, drag = p->drag;
  bool eligible = p->eligibleForClick, dragging = p->dragging;
  UiPointerEvent e = MakeEvent(*p, delta, hit);
  e.pressed = pressed.Get();
  p->down = false;
  p->dragging = false;
  p->pressed.Reset();
  p->drag.Reset();
  Send(pressed, kPointerUp, e);
  // Searching upwards from the hit lets a release over a button's label count as a click on the
  // button. It happens after the release handlers, which may have changed the objects.
  UiObject* clickTarget = FindPointerHandler(hitRef.Get(), kPointerClick);
  if (eligible && pressed && clickTarget == pressed.Get()) {
    e.hovered = hitRef.Get();
    Send(pressed, kPointerClick, e);
  }
  if (dragging && drag) {
    // Earlier handlers received this same event by reference, so the flag is set again.
    e.dragging = true;
    Send(drag, kEndDrag, e);
  }
  if (id >= 0) {
    // A finger that lifts leaves whatever it was over.
    if (Pointer* q = Find(id)) {
      UpdateHover(*q, nullptr, {});
      Remove(id);
    }
  } else if (Pointer* q = Find(id)) {
    // The release handlers may have removed what was hit, so hover is refreshed without waiting
    // for a move.
    UpdateHover(*q, hitRef.Get(), {});
  }
}

// Ends a press without a click: release, drag end if one was running, then hover exits. The record
// goes even for a negative id; the next Move creates a new one.
void UiPointerDispatcher::Cancel(int id) {
  Pointer* p = Find(id);
  if (!p) return;
  UiRef<UiObject> pressed = p->pressed, drag = p->drag;
  bool dragging = p->dragging;
  UiPointerEvent e = MakeEvent(*p, {}, nullptr);
  e.pressed = pressed.Get();
  p->down = false;
  p->dragging = false;
  p->pressed.Reset();
  p->drag.Reset();
  Send(pressed, kPointerUp, e);
  if (dragging) Send(drag, kEndDrag, e);
  if (Pointer* q = Find(id)) UpdateHover(*q, nullptr, {});
  Remove(id);
}

// Works without a pointer record, so scrolling changes neither hover nor press.
void UiPointerDispatcher::Scroll(Vec2 pos, Vec2 delta) {
  ZV_ASSERT_UI_THREAD();
  UiObject* hit = _canvas.HitTest(pos);
  UiObject* target = FindPointerHandler(hit, kScroll);
  if (!target) return;
  UiPointerEvent e;
  e.position = pos;
  e.scrollDelta = delta;
  e.hovered = hit;
  SendPointerEvent(target, kScroll, e);
}

std::vector<std::pair<int, Vec2>> UiPointerDispatcher::ActivePointers() const {
  std::vector<std::pair<int, Vec2>> out;
  for (const auto& p : _pointers)
    if (p.down) out.emplace_back(p.id, p.position);
  return out;
}

// Also nullptr once another object's drag has taken over the press.
UiObject* UiPointerDispatcher::PressedBy(int id) const {
  for (const auto& p : _pointers)
    if (p.id == id && p.down) return p.pressed.Get();
  return nullptr;
}

}  // namespace platform
