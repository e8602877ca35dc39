// The canvas: frame tick, deferred frees, layout pass, damage-driven painting and hit testing.
#include "platform/ui/UiCanvas.h"

#include <QImage>
#include <algorithm>

#include "platform/gfx/TintCache.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiContentLayout.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiPointerDispatcher.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/detail/SliceDraw.h"
#include "platform/ui/detail/UiDamageRegion.h"
#include "platform/ui/detail/UiPainter.h"

namespace platform {

// Holds a tree of UiObjects and turns its changes into pixels in one QImage. Setters only note a
// change or add damage. Tick runs routines, then layouts, then frees buried objects, and Render
// later paints the damaged rectangles. Pointer calls go to the dispatcher, while keys and
// input-method text are offered to the soft keyboard before the callbacks. Layouts and the
// selection are held as UiRefs that are checked before use, so the objects behind them may go away
// between calls.
UiCanvas::UiCanvas(int screenWidth, int screenHeight)
    : _screenW(std::max(1, screenWidth)),
      _screenH(std::max(1, screenHeight)),
      _damage(std::make_unique<detail::UiDamageRegion>()),
      _tints(std::make_unique<TintCache>()),
      _slices(std::make_unique<detail::SliceCache>()),
      _image(std::make_unique<QImage>(_screenW, _screenH, QImage::Format_ARGB32_Premultiplied)),
      _pointers(std::make_unique<UiPointerDispatcher>(*this)) {
  BindUiThread();
  _damage->SetBounds(_screenW, _screenH);
  _root.reset(new UiObject(this, "Canvas"));
  _root->_isRoot = true;
  _root->_pivot = {0, 0};
  _root->_anchorMin = _root->_anchorMax = {0, 0};
  _image->fill(Qt::black);
}

UiCanvas::~UiCanvas() {
  // Reset by hand while the buried lists still exist. Left to member order, those lists would be
  // destroyed before _root, and a Bury from a destructor in the tree would reach a dead vector.
  _pointers.reset();
  _root.reset();
  // Component destructors may bury more; keep freeing until nothing is left.
  FreeDestroyed();
}

void UiCanvas::SetScreenSize(int width, int height) {
  ZV_ASSERT_UI_THREAD();
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == _screenW && height == _screenH) return;
  _screenW = width;
  _screenH = height;
  *_image = QImage(_screenW, _screenH, QImage::Format_ARGB32_Premultiplied);
  _damage->SetBounds(_screenW, _screenH);
  _root->MarkDirty(UiDamage::Layout);
  // The new image starts with undefined pixels, so painting only the damage would leave garbage
  // around it.
  MarkDirty();
}

void UiCanvas::SetScaleFactor(float scale) {
  ZV_ASSERT_UI_THREAD();
  // NaN and infinities count as 1 too.
  float s = scale > 0.0001f && scale < 1e6f ? scale : 1.0f;
  if (s == _scale) return;
  _scale = s;
  // The canvas size depends on the scale: a 1920 pixel wide screen at scale 2 is 960 units wide,
  // so the tree must be placed again.
  _root->MarkDirty(UiDamage::Layout);
  MarkDirty();
}

void UiCanvas::SetClearColor(Color color) {
  ZV_ASSERT_UI_THREAD();
  if (color == _clear) return;
  _clear = color;
  NoteChange();
  _damage->AddAll();
}

void UiCanvas::MarkDirty() {
  ZV_ASSERT_UI_THREAD();
  _fullRepaint = true;
  NoteChange();
}

void UiCanvas::AddDamage(const UiPixelRect& rect) {
  ZV_ASSERT_UI_THREAD();
  // An empty rectangle returns before NoteChange, so it does not make the canvas dirty.
  if (rect.Empty()) return;
  NoteChange();
  _damage->Add(rect);
}

bool UiCanvas::IsDirty() const { return _changed || _fullRepaint || !_damage->Empty() || _root->_dirty != 0; }

void UiCanvas::SetTimes(double frameTime, double realTime) {
  _frameTime = frameTime;
  _realTime = realTime;
  _routines.SetNow(frameTime, realTime);
}

void UiCanvas::Tick(double frameTime, double realTime) {
  ZV_ASSERT_UI_THREAD();
  // Measured from the previous tick, not from SetTimes, which the app loop calls first.
  _deltaTime = _hadTick ? std::max(0.0, frameTime - _lastTickTime) : 0.0;
  _hadTick = true;
  _lastTickTime = frameTime;
  _frameTime = frameTime;
  _realTime = realTime;
  ++_frame;
  // The frame number and times are already advanced here, so routines that ask the canvas see this
  // frame's values.
  _routines.Run(_frame, frameTime, realTime);
  // Runs after the routines to pick up their changes. _changed stays set, because Render is what
  // clears it.
  if (_changed) UpdateLayout();
  FreeDestroyed();
  // Last, so that routines of this tick can still read the keyboard's Backspace, Return and done
  // edges.
  _keyboard.EndFrame();
}

void UiCanvas::RegisterLayout(UiContentLayout* layout) {
  if (layout) _layouts.emplace_back(layout);
}

void UiCanvas::UpdateLayout() {
  std::erase_if(_layouts, [](const UiRef<UiContentLayout>& l) { return !l.Get(); });
  if (_layouts.empty()) return;
  // Deeper layouts first, so a layout sees its children already laid out.
  std::vector<std::pair<int, UiRef<UiContentLayout>>> due;
  for (const auto& ref : _layouts) {
    UiContentLayout* l = ref.Get();
    UiObject* o = l->Object();
    // A layout that is switched off or belongs to another canvas is skipped but stays registered,
    // so it runs again once it qualifies.
    if (!o || o->Canvas() != this || !l->IsActiveAndEnabled()) continue;
    int depth = 0;
    for (const UiObject* p = o->Parent(); p; p = p->Parent()) ++depth;
    due.emplace_back(depth, ref);
  }
  // Depths 1, 3, 2 run as 3, 2, 1. Layouts of equal depth keep their order of registration.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Works on copied references and resolves each one just before use, since an Apply may change
  // the tree or the list of layouts.
  for (auto& [depth, ref] : due)
    if (UiContentLayout* l = ref.Get()) l->Apply();
}

bool UiCanvas::Render() {
  ZV_ASSERT_UI_THREAD();
  if (!IsDirty()) return false;
  if (_changed) UpdateLayout();
  // Cleared after the layouts, whose own setters note changes too. Cleared earlier, those would
  // leave the canvas dirty after every paint.
  _changed = false;
  // Bounds first: what moved adds where it now lies to the damage.
  detail::RefreshBounds(*this, *_damage);
  const bool full = _fullRepaint || _damage->Full();
  _fullRepaint = false;
  std::vector<UiPixelRect> region = full ? std::vector<UiPixelRect>{{0, 0, _screenW, _screenH}} : _damage->Rects();
  // The rectangles were copied out above. Damage added from here on belongs to the next Render.
  _damage->Clear();
  // Dirty but nothing visible to paint: the paint count and the last painted region keep their old
  // values.
  if (region.empty()) return false;
  // The areas repainted may be wider than the damage; outside it their pixels came out as before.
  detail::PaintTree(*this, *_image, region, full);
  _lastRegion = std::move(region);
  _lastFull = full;
  ++_paintCount;
  return true;
}

const QImage& UiCanvas::Frame() const { return *_image; }

void UiCanvas::Bury(std::unique_ptr<UiObject> object) {
  // Takes ownership but delays the delete until FreeDestroyed, so an object destroyed from one of
  // its own callbacks outlives that call.
  if (object) _buriedObjects.push_back(std::move(object));
}

void UiCanvas::Bury(std::unique_ptr<UiComponent> component) {
  if (component) _buriedComponents.push_back(std::move(component));
}

void UiCanvas::FreeDestroyed() {
  while (!_buriedObjects.empty() || !_buriedComponents.empty()) {
    // Moved to locals because a destructor may call Bury, which would otherwise grow the vector
    // being cleared. The loop then takes the new arrivals.
    auto objects = std::move(_buriedObjects);
    auto components = std::move(_buriedComponents);
    _buriedObjects.clear();
    _buriedComponents.clear();
    components.clear();
    objects.clear();
  }
}

void UiCanvas::PointerDown(int id, Vec2 pos) { _pointers->Down(id, pos); }
void UiCanvas::PointerMove(int id, Vec2 pos) { _pointers->Move(id, pos); }
void UiCanvas::PointerUp(int id, Vec2 pos) { _pointers->Up(id, pos); }
void UiCanvas::PointerCancel(int id) { _pointers->Cancel(id); }
void UiCanvas::Scroll(Vec2 pos, Vec2 delta) { _pointers->Scroll(pos, delta); }
void UiCanvas::SetDragThreshold(float pixels) { _pointers->SetDragThreshold(pixels); }
float UiCanvas::DragThreshold() const { return _pointers->DragThreshold(); }
std::vector<std::pair<int, Vec2>> UiCanvas::ActivePointers() const { return _pointers->ActivePointers(); }

namespace {
UiGraphic* FirstEnabledGraphic(const UiObject* o) {
  for (const auto& c : o->Components())
    if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && g->Enabled()) return g;
  return nullptr;
}

UiObject* HitNode(UiObject* o, const Rect& parentRect, const UiXform& parentWorld, Vec2 point, bool blocks) {
  if (!o->ActiveSelf()) return nullptr;
  Rect local;
  UiXform toParent;
  o->PlaceIn(parentRect, &local, &toParent);
  UiXform world = parentWorld.After(toParent);
  // A group that ignores its parents starts afresh: inside a non-blocking group, a blocking one
  // with that flag can still be hit.
  if (auto* g = o->GetComponent<UiAlphaGroup>(); g && g->Enabled())
    blocks = g->IgnoreParentGroups() ? g->BlocksHits() : blocks && g->BlocksHits();
  // A transform flattened to zero, such as a scale of 0, has no inverse, so the whole subtree is
  // passed over.
  if (!(world.Determinant() != 0)) return nullptr;
  Vec2 lp = world.Inverse(point);
  // Cuts off the children as well. Without a mask, a child lying outside its parent's rectangle
  // can still be hit, as the parent's own bounds are tested only after the children.
  if (auto* rm = o->GetComponent<UiRectMask>(); rm && rm->Enabled() && !local.Contains(lp)) return nullptr;
  if (auto* m = o->GetComponent<UiMask>(); m && m->Enabled()) {
    UiGraphic* shape = FirstEnabledGraphic(o);
    // A mask with no enabled graphic has no shape and lets the point through.
    if (shape && !shape->ShapeContains(lp, local)) return nullptr;
  }
  // Last child first, since later siblings count as lying on top.
  for (int i = o->ChildCount() - 1; i >= 0; --i)
    if (UiObject* hit = HitNode(o->Child(i), local, world, point, blocks)) return hit;
  // Tested after the children because blocks may be false here and true again further down.
  if (!blocks || !local.Contains(lp)) return nullptr;
  for (const auto& c : o->Components()) {
    auto* g = dynamic_cast<UiGraphic*>(c.get());
    if (g && g->Enabled() && g->RaycastTarget()) return o;
  }
  return nullptr;
}
}  // namespace

UiObject* UiCanvas::HitTest(Vec2 screenPos) {
  // Pending layouts run first, so the point is tested against current positions.
  if (_changed) UpdateLayout();
  return HitNode(_root.get(), Rect(), UiXform{}, ScreenToCanvas(screenPos), true);
}

bool UiCanvas::ScreenToLocal(const UiObject* object, Vec2 screenPos, Vec2* local) const {
  if (!object) return false;
  UiXform w = object->WorldXform();
  // On failure *local is left untouched.
  if (!(w.Determinant() != 0)) return false;
  *local = w.Inverse(ScreenToCanvas(screenPos));
  return true;
}

void UiCanvas::SetSelectedObject(UiObject* object) {
  UiObject* old = _selected.Get();
  if (old == object) return;
  // Stored before anyone is told, so a handler that asks for the selected object gets the new one.
  _selected = object;
  auto tell = [](UiObject* o, bool selected) {
    if (!o) return;
    // Collected as references first, because a handler may add, remove or destroy components while
    // the controls are being told.
    std::vector<UiRef<UiSelectable>> list;
    for (const auto& c : o->Components())
      if (auto* s = dynamic_cast<UiSelectable*>(c.get())) list.emplace_back(s);
    for (auto& ref : list) {
      if (UiSelectable* s = ref.Get()) selected ? s->OnSelect() : s->OnDeselect();
    }
  };
  tell(old, false);
  // An OnDeselect handler may have selected something else. In that case this object is no longer
  // current and is not told.
  if (_selected.Get() == object) tell(object, true);
}

void UiCanvas::Key(const UiKeyEvent& event) {
  ZV_ASSERT_UI_THREAD();
  if (_keyboard.HandleKey(event)) return;
  if (event.key == UiKey::Back && event.down && onBack) {
    // Called through a copy, so a handler may replace or clear onBack while it runs. Back then
    // goes on to onKey as well.
    auto fn = onBack;
    fn();
  }
  if (onKey) {
    auto fn = onKey;
    fn(event);
  }
}

void UiCanvas::InputMethod(const UiImeEvent& event) {
  ZV_ASSERT_UI_THREAD();
  if (_keyboard.HandleInputMethod(event)) return;
  if (onInputMethod) {
    auto fn = onInputMethod;
    fn(event);
  }
}

}  // namespace platform
