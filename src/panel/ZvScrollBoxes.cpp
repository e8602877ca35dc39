// Scroll viewports: content placement from the offsets, axis-locked drags, the line and box flings.
#include "panel/ZvScrollBoxes.h"

#include <algorithm>
#include <cmath>

#include "model/ZvProject.h"
#include "panel/ZvFling.h"
#include "panel/ZvTabBars.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvPanelState.h"
#include "platform/sys/Clock.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiPointer.h"

using platform::UiObject;
using platform::Vec2;

namespace {
const platform::Color kLineFallback{0.24f, 0.74f, 0.96f, 0.5f};
// Lower bound for the divisor in OnBoxDrag, so a scale of zero cannot blow up a drag step.
constexpr float kScaleEps = 1e-4f;

double Now() { return platform::GetClock().FrameTime(); }

// Gate shared by the position line and by drags: a window that is invalid, has no content or fits
// on both axes neither shows a line nor moves.
bool CanScroll(const ZvPage::ContentWin& w) { return w.valid && w.hasCont && (w.scrollableX || w.scrollableY); }
}  // namespace

double ZvScrollBoxes::DraggedAt() const { return _fling.boxes.draggedAt; }

// The record keeps the line that AdoptBoxContent made, or null when the viewport has none.
void ZvScrollBoxes::AdoptContent(WidgetUI& viewport) {
  viewport.boxLine = AdoptBoxContent(viewport.def, viewport.go.Get(), viewport.content.Get());
}

void ZvScrollBoxes::BindDragTo(UiObject& obj, WidgetUI& viewport) {
  if (viewport.def) BindBoxDragTo(&obj, viewport.Id());
}

// A viewport that was never scrolled reads as (0, 0), and the lookup adds no entry.
Vec2 ZvScrollBoxes::BoxOff(const std::string& viewportId) const {
  auto it = _boxOff.find(viewportId);
  return it == _boxOff.end() ? Vec2{} : it->second;
}

UiObject* ZvScrollBoxes::ContentOf(const std::string& viewportId) const {
  auto it = _boxes.find(viewportId);
  return it == _boxes.end() ? nullptr : it->second.content.Get();
}

UiObject* ZvScrollBoxes::EnsureBoxContent(const ZvWidget& viewport, UiObject* go) {
  if (!go) return nullptr;
  auto it = _boxes.find(viewport.id);
  // A content layer is reused only for the same object. When the page was rebuilt under the same
  // id, the object differs and a new layer is made.
  if (it != _boxes.end() && it->second.go.Get() == go && it->second.content) return it->second.content.Get();
  go->GetOrAddComponent<platform::UiRectMask>();
  UiObject* content = go->AddChild("Content");
  content->Stretch();
  content->SetLocalScale({1, 1});
  std::shared_ptr<const ZvWidget> def;
  // The pointer shares ownership of the whole project while pointing at the widget inside it, so
  // the definition lives as long as the box record does. The viewport must therefore belong to
  // this project.
  if (_state.project) def = std::shared_ptr<const ZvWidget>(_state.project, &viewport);
  AdoptBoxContent(def, go, content);
  return content;
}

platform::UiImage* ZvScrollBoxes::AdoptBoxContent(std::shared_ptr<const ZvWidget> def, UiObject* go,
                                                  UiObject* content) {
  if (!def || !go || !content) return nullptr;
  // The reference stays valid after def is moved below, because the record then holds the same
  // widget.
  const ZvWidget& viewport = *def;
  Box& box = _boxes[viewport.id];
  // Clears what an earlier object left under this id, so a viewport without a line also returns
  // null here.
  box = Box{};
  box.def = std::move(def);
  box.go = go;
  box.content = content;
  if (ZvPage::IsScrollViewport(&viewport) && viewport.scrollLine) {
    // The line is a child of the viewport and not of the content, so scrolling does not carry it
    // away.
    UiObject* line = go->AddChild("BoxScrollLine");
    line->SetLocalScale({1, 1});
    auto* img = line->AddComponent<platform::UiImage>();
    img->SetRaycastTarget(false);
    img->SetColor(ZvColor::Parse(viewport.boxLineCol, kLineFallback));
    box.line = img;
  }
  BindBoxDragTo(go, viewport.id);
  // Needs the record filled in above. Offsets outlive a rebuild, so this puts new content back
  // where the user had scrolled to.
  ApplyBoxOffset(viewport.id);
  return box.line.Get();
}

void ZvScrollBoxes::BindBoxDragTo(UiObject* o, const std::string& viewportId) {
  if (!o) return;
  auto* t = o->AddComponent<platform::UiPointerHandler>();
  // The handlers hold a handle and their own copy of the id, so an event that arrives after this
  // object is gone does nothing.
  t->onDown = [self = _self.Handle(), viewportId](platform::UiPointerEvent&) {
    if (ZvScrollBoxes* b = self.Get()) {
      // One axis lock serves all boxes. Clearing it on press and on release lets each drag choose
      // its axis afresh.
      b->_boxAxisLock = 0;
      ZvFling::Press(b->_fling.boxes, viewportId, Now());
    }
  };
  t->onUp = [self = _self.Handle(), viewportId](platform::UiPointerEvent&) {
    if (ZvScrollBoxes* b = self.Get()) {
      b->_boxAxisLock = 0;
      ZvFling::Release(b->_fling.boxes, viewportId);
    }
  };
  t->onDrag = [self = _self.Handle(), viewportId](platform::UiPointerEvent& e) {
    if (ZvScrollBoxes* b = self.Get()) b->OnBoxDrag(viewportId, e.delta);
  };
}

// The active tabs are worked out again on each call from the current tab choice, so the answer
// follows a switch that was stored just before.
std::string ZvScrollBoxes::BoxActTab(const ZvPage* page, const ZvWidget* w) {
  if (!page || !w) return {};
  return page->TabBoxActiveTab(w, &_tabs.BuildTabActives(page));
}

ZvPage::ContentWin ZvScrollBoxes::WinOf(const ZvPage* page, const ZvWidget* w) {
  if (!page || !w) return {};
  return page->ContentWindowOf(w, BoxActTab(page, w));
}

Vec2 ZvScrollBoxes::CanvasScale() const {
  const Vec2 size = _canvas.CanvasSize();
  // A canvas size of 1 or less counts as not measured yet and gives scale 1. A canvas 1920 wide
  // over a design width of 960 gives 2, so a drag of 10 canvas pixels moves the content by 5.
  return {size.x <= 1 ? 1.0f : size.x / float(_state.DesignW()), size.y <= 1 ? 1.0f : size.y / float(_state.DesignH())};
}

void ZvScrollBoxes::ApplyBoxOffset(const std::string& viewportId) {
  auto it = _boxes.find(viewportId);
  if (it == _boxes.end() || !it->second.def) return;
  UiObject* content = it->second.content.Get();
  if (!content) return;
  const Vec2 off = BoxOff(viewportId);
  const ZvPage* page = _state.CurrentPage();
  float padL = 0, padT = 0;
  if (page) {
    const ZvWidget* w = it->second.def.get();
    const ZvPage::BoxCfg cfg = page->BoxCfgOf(w, BoxActTab(page, w));
    // Negative padding counts as zero. With padding (8, 10) and offset (-20, -30) the content
    // lands at (-12, 20), which is left and up.
    padL = std::max(cfg.padL, 0.0f);
    padT = std::max(cfg.padT, 0.0f);
  }
  // One local unit under the page root is one design pixel; the toolkit's y points up.
  content->SetAnchoredPosition({padL + off.x, -(padT + off.y)});
  ApplyBoxLine(it->second);
}

void ZvScrollBoxes::ApplyBoxLine(const Box& box) {
  platform::UiImage* img = box.line.Get();
  if (!img || !box.def) return;
  const ZvWidget& def = *box.def;
  const ZvPage::ContentWin win = WinOf(_state.CurrentPage(), &def);
  const bool shown = def.scrollLine && CanScroll(win);
  img->SetEnabled(shown);
  if (!shown) return;
  img->SetColor(ZvColor::Parse(def.boxLineCol, kLineFallback));
  const float thick = def.boxLineW > 0 ? std::max(def.boxLineW, 1.0f) : 2.0f;
  const Vec2 off = BoxOff(def.id);
  // Visible share of the content, at least 24 pixels long and at most the full track. A view of
  // 300 over 1200 gives 0.25; 200 over 4000 would give 0.05 and is raised to 0.12.
  auto fraction = [](float v, float extent) { return std::min(1.0f, std::max(24 / v, v / std::max(extent, 1.0f))); };
  // Progress from 0 at the highest offset to 1 at the lowest, since offsets fall as the content
  // scrolls on. From -900 to 0, an offset of -300 gives 1/3. An empty range gives 0 and avoids the
  // division.
  auto along = [](float lo, float hi, float o) {
    return lo < hi ? std::clamp((hi - o) / (hi - lo), 0.0f, 1.0f) : 0.0f;
  };
  UiObject* o = img->Object();
  // There is one line per box: a box that scrolls both ways shows the vertical one.
  if (!win.scrollableY) {
    const float size = fraction(std::max(def.w, 1.0f), win.x1 - win.x0);
    const float p = (1 - size) * along(win.minX, win.maxX, off.x);
    o->SetAnchors({p, 0}, {p + size, 0});
    o->SetOffsetMin({0, 0});
    o->SetOffsetMax({0, thick});
  } else {
    const float size = fraction(std::max(def.h, 1.0f), win.y1 - win.y0);
    const float p = (1 - size) * along(win.minY, win.maxY, off.y);
    // p counts from the top but anchors count from the bottom, hence the subtraction. With p and
    // size both 0.25 the line spans 0.5 to 0.75.
    o->SetAnchors({1, 1 - (p + size)}, {1, 1 - p});
    o->SetOffsetMin({-thick, 0});
    o->SetOffsetMax({0, 0});
  }
  o->SetLocalScale({1, 1});
}

void ZvScrollBoxes::OnBoxDrag(const std::string& viewportId, Vec2 delta) {
  const ZvPage* page = _state.CurrentPage();
  auto it = _boxes.find(viewportId);
  if (!page || it == _boxes.end() || !it->second.def) return;
  const ZvPage::ContentWin win = WinOf(page, it->second.def.get());
  if (!CanScroll(win)) return;
  const Vec2 off = BoxOff(viewportId);
  const Vec2 s = CanvasScale();
  const float dx = delta.x / std::max(s.x, kScaleEps);
  const float dy = -delta.y / std::max(s.y, kScaleEps);
  if (_boxAxisLock == 0) {
    // Each event is measured alone, not summed, until one is large enough to choose the axis.
    if (std::fabs(dx) < kAxisLockStep && std::fabs(dy) < kAxisLockStep) return;
    _boxAxisLock = std::fabs(dx) >= std::fabs(dy) ? 1 : 2;
    // A choice that cannot scroll falls to the other axis, which must scroll because CanScroll
    // passed.
    if (_boxAxisLock == 1 && !win.scrollableX)
      _boxAxisLock = 2;
    else if (_boxAxisLock == 2 && !win.scrollableY)
      _boxAxisLock = 1;
  }
  Vec2 next = off;
  if (_boxAxisLock == 1) {
    if (!win.scrollableX) return;
    next.x = std::clamp(off.x + dx, win.minX, win.maxX);
  } else {
    if (!win.scrollableY) return;
    next.y = std::clamp(off.y + dy, win.minY, win.maxY);
  }
  _boxOff[viewportId] = next;
  // The fling is told the movement after clamping, so pushing against a limit adds no speed.
  ZvFling::Dragged(_fling.boxes, viewportId, next - off, Now());
  ApplyBoxOffset(viewportId);
}

void ZvScrollBoxes::ResetOffset(const std::string& viewportId) {
  // The zero is stored even when the box is not built, and is used once it is.
  _boxOff[viewportId] = Vec2{};
  ApplyBoxOffset(viewportId);
}

bool ZvScrollBoxes::StepFling(const ZvPage* page, const std::string& viewportId, Vec2& vel, double dt) {
  auto it = _boxes.find(viewportId);
  if (!page || it == _boxes.end() || !it->second.def || !it->second.go) return false;
  const ZvPage::ContentWin win = WinOf(page, it->second.def.get());
  if (!win.valid) return false;
  const Vec2 old = BoxOff(viewportId);
  Vec2 off = old;
  // An axis without range loses its speed here; otherwise the return value would keep the fling
  // running for nothing.
  if (vel.y != 0) {
    if (win.scrollableY)
      ZvFling::FlingAdvance(off.y, vel.y, win.minY, win.maxY, dt);
    else
      vel.y = 0;
  }
  if (vel.x != 0) {
    if (win.scrollableX)
      ZvFling::FlingAdvance(off.x, vel.x, win.minX, win.maxX, dt);
    else
      vel.x = 0;
  }
  _boxOff[viewportId] = off;
  if (!(off == old)) ApplyBoxOffset(viewportId);
  return vel.x != 0 || vel.y != 0;
}

void ZvScrollBoxes::TickScrollFling(double dt) {
  const ZvPage* page = nullptr;
  // Remembers that the page was looked up, even when it was null, so a tick asks at most once and
  // only if a box is moving.
  bool pageLooked = false;
  _fling.Tick(
      dt, Now(), [this](const std::string& id, float& v, double d) { return _tabs.StepFling(id, v, d); },
      [&](const std::string& id, Vec2& v, double d) {
        if (!pageLooked) {
          page = _state.CurrentPage();
          pageLooked = true;
        }
        return StepFling(page, id, v, d);
      });
}
