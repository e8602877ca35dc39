// Tab bars: building, placing and colouring the segments, drags and flings, taps and set-tab.
#include "panel/ZvTabBars.h"

#include <algorithm>
#include <cmath>

#include "model/ZvProject.h"
#include "panel/ZvFling.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/detail/ZvPlace.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvAlign.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvEchoViews.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/sys/Clock.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiText.h"

using platform::Color;
using platform::UiImage;
using platform::UiObject;
using platform::Vec2;

namespace {
const Color kTextFallback{0.6f, 0.66f, 0.72f, 1};
const Color kOnFallback{0.24f, 0.74f, 0.96f, 1};
const Color kLineFallback{0.24f, 0.74f, 0.96f, 0.55f};
constexpr float kSegRadius = 6;
// Smallest drag step in design pixels; anything below it is dropped.
constexpr float kMinDragStep = 0.01f;

// The drag trigger of a bar or segment; its own kind so that each object is bound once.
class TabDragTrigger : public platform::UiPointerHandler {
 public:
  const char* KindName() const override { return "TabDrag"; }
};

double Now() { return platform::GetClock().FrameTime(); }

platform::TextAnchor SegAnchor(int align) {
  if (align == 0) return platform::TextAnchor::MiddleLeft;
  if (align == 2) return platform::TextAnchor::MiddleRight;
  return platform::TextAnchor::MiddleCenter;
}

Color LineColor(const ZvWidget& bar) { return ZvColor::Parse(bar.tabLineCol, kLineFallback); }
}  // namespace

// Length of the bar in the direction its segments follow each other.
float ZvTabBars::AxisOf(const ZvWidget& bar) { return bar.tabVertical ? bar.h : bar.w; }

// Counts the segments that were built, not the page's tabs, so a bar that is not built is laid out
// with none.
ZvPage::TabLayout ZvTabBars::LayoutOf(const ZvWidget& bar) const {
  auto it = _tabSegsOf.find(bar.id);
  const int n = it == _tabSegsOf.end() ? 0 : int(it->second.size());
  return ZvPage::TabLayoutOf(&bar, n, AxisOf(bar));
}

// The position within the bar's own tab list, not in the page's tabs. It may exceed a list that is
// now shorter, so readers clamp it.
int ZvTabBars::CurTab(const std::string& barId) const {
  auto it = _curTabBar.find(barId);
  return it == _curTabBar.end() ? 0 : it->second;
}

float ZvTabBars::TabOff(const std::string& barId) const {
  auto it = _tabOff.find(barId);
  return it == _tabOff.end() ? 0.f : it->second;
}

// The pointer leads into the table of segments and must not be kept across a rebuild, which clears
// that table.
const std::vector<ZvTabBars::TabSegUI>* ZvTabBars::SegsOf(const std::string& barId) const {
  auto it = _tabSegsOf.find(barId);
  return it == _tabSegsOf.end() ? nullptr : &it->second;
}

void ZvTabBars::BuildTabsWidget(WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!rec.def || !go) return;
  // A bar without tabs shows a plain label in place of segments.
  if (!BuildTabs(*rec.def, go, rec.def)) _widgets.Skin().AddLabelFor(rec, *rec.def);
  rec.img = go->GetComponent<UiImage>();
}

// False means there are no segments. By then a bar with a valid object already has its background
// and its record in _bars, so the caller only adds what is to be shown instead.
bool ZvTabBars::BuildTabs(const ZvWidget& bar, UiObject* go, std::shared_ptr<const ZvWidget> keep) {
  if (!go) return false;
  auto* img = go->GetOrAddComponent<UiImage>();
  img->SetType(UiImage::Type::Sliced);
  img->SetPixelsPerUnitMultiplier(1);
  img->SetColor(ZvColor::Parse(bar.fill, ZvColor::FallbackFill));
  std::shared_ptr<const ZvWidget> def = std::move(keep);
  // Without a record to share, the pointer shares ownership of the project and points at the bar
  // inside it, so the bar must belong to that project.
  if (!def && _state.project) def = std::shared_ptr<const ZvWidget>(_state.project, &bar);
  _bars[bar.id] = Bar{def, go};

  const ZvPage* page = _state.CurrentPage();
  const std::vector<int> tabs = page ? page->TabListOf(bar.id) : std::vector<int>{};
  if (tabs.empty()) return false;
  // Clips the segments that scroll past the ends of the bar.
  go->GetOrAddComponent<platform::UiRectMask>();
  const int n = int(tabs.size());
  const Color textColor = ZvColor::Parse(bar.textColor, kTextFallback);
  std::vector<TabSegUI> segs;
  for (int i = 0; i < n; ++i) {
    UiObject* seg = go->AddChild("TabSeg" + std::to_string(i));
    // With zero offsets the anchors alone set the size of a segment. RelayoutTabSegs sets them
    // once all segments are stored.
    seg->SetOffsetMin({0, 0});
    seg->SetOffsetMax({0, 0});
    seg->SetLocalScale({1, 1});
    auto* bg = seg->AddComponent<UiImage>();
    bg->SetSprite(ZvRound::Fill(kSegRadius));
    bg->SetType(UiImage::Type::Sliced);
    bg->SetPixelsPerUnitMultiplier(1);
    // Background and underline start clear; RefreshOneTabBar colours them once the active tab is
    // known.
    bg->SetColor(Color::Clear());
    auto* button = seg->AddComponent<platform::UiPointerHandler>();
    // The click keeps the bar id and the position by value, so it does not depend on this loop or
    // on the definition staying in place.
    button->onClick = [self = _self.Handle(), id = bar.id, i](platform::UiPointerEvent&) {
      if (ZvTabBars* t = self.Get()) t->OnTabClicked(id, i);
    };
    // The list holds indices into the page's tabs, hence the double lookup.
    platform::UiText* txt = _widgets.AddLabelText(*seg, bar, page->tabs[size_t(tabs[size_t(i)])].title);
    if (txt) {
      txt->SetColor(textColor);
      txt->SetAlignment(SegAnchor(bar.align));
    }
    // The mark of the active tab: a strip 3 pixels wide on the left edge of a vertical bar, or 3
    // pixels high on the bottom edge of a horizontal one, kept 6 pixels away from the ends.
    UiObject* ul = seg->AddChild("UL");
    if (bar.tabVertical) {
      ul->SetAnchors({0, 0}, {0, 1});
      ul->SetOffsetMin({0, 6});
      ul->SetOffsetMax({3, -6});
    } else {
      ul->SetAnchors({0, 0}, {1, 0});
      ul->SetOffsetMin({6, 0});
      ul->SetOffsetMax({-6, 3});
    }
    auto* ulImg = ul->AddComponent<UiImage>();
    ulImg->SetRaycastTarget(false);
    ulImg->SetColor(Color::Clear());
    // The first segment has no neighbour before it and gets no divider. The others get a dark
    // strip and a light one, shifted by one pixel against each other.
    if (i > 0) {
      AddTabDivider(seg, bar, 1, Color::FromRgba8(0, 0, 0, 95));
      AddTabDivider(seg, bar, 0, Color::FromRgba8(255, 255, 255, 118));
    }
    segs.push_back(TabSegUI{bg, txt, ulImg, seg});
  }
  // The segments have to be stored before the next three calls, which find them by the bar's id.
  _tabSegsOf[bar.id] = std::move(segs);
  RelayoutTabSegs(bar);
  BuildTabScrollLine(bar, go);
  EnsureTabScrollDrag(bar, go, n);
  return true;
}

// A strip 2 pixels thick, shift pixels in from the segment's leading edge and 8 pixels short at
// both ends. On a horizontal bar, shift 1 covers x from 1 to 3.
void ZvTabBars::AddTabDivider(UiObject* seg, const ZvWidget& bar, float shift, Color color) {
  UiObject* div = seg->AddChild("Div");
  div->SetLocalScale({1, 1});
  if (bar.tabVertical) {
    div->SetAnchors({0, 1}, {1, 1});
    div->SetOffsetMin({8, -(shift + 2)});
    div->SetOffsetMax({-8, -shift});
  } else {
    div->SetAnchors({0, 0}, {0, 1});
    div->SetOffsetMin({shift, 8});
    div->SetOffsetMax({shift + 2, -8});
  }
  auto* img = div->AddComponent<UiImage>();
  img->SetRaycastTarget(false);
  img->SetColor(color);
}

void ZvTabBars::RelayoutTabSegs(const ZvWidget& bar) {
  auto it = _tabSegsOf.find(bar.id);
  if (it == _tabSegsOf.end() || it->second.empty()) return;
  const int n = int(it->second.size());
  const float axis = AxisOf(bar);
  const ZvPage::TabLayout l = ZvPage::TabLayoutOf(&bar, n, axis);
  // The stored offset is clamped for this placement only and is not written back.
  const float off = ZvPage::TabOffClamp(l, TabOff(bar.id));
  // Anchors are fractions of the bar. With a length of 400, items of 100 and an offset of 50, f is
  // 0.25 and o is 0.125, so segment 2 spans 0.375 to 0.625. A bar without length shares its space
  // equally.
  const float f = axis > 0 ? l.item / axis : 1.0f / float(n);
  const float o = axis > 0 ? off / axis : 0.0f;
  for (int i = 0; i < n; ++i) {
    UiObject* seg = it->second[size_t(i)].rt.Get();
    if (!seg) continue;
    const float m = float(i) * f - o;
    // Segment 0 of a vertical bar is at the top while anchors count from the bottom, so the
    // fractions are turned round.
    if (bar.tabVertical)
      seg->SetAnchors({0, 1 - (m + f)}, {1, 1 - m});
    else
      seg->SetAnchors({m, 0}, {m + f, 1});
    seg->SetOffsetMin({0, 0});
    seg->SetOffsetMax({0, 0});
  }
}

void ZvTabBars::BuildTabScrollLine(const ZvWidget& bar, UiObject* go) {
  if (!bar.scrollLine) return;
  UiObject* line = go->AddChild("TabScrollLine");
  line->SetAnchors({0, 0}, {0, 1});
  line->SetOffsetMin({0, 0});
  line->SetOffsetMax({0, 0});
  line->SetLocalScale({1, 1});
  auto* img = line->AddComponent<UiImage>();
  img->SetRaycastTarget(false);
  img->SetColor(LineColor(bar));
  // Stored first, because the refresh finds the line through this table.
  _tabLineOf[bar.id] = img;
  RefreshTabScrollLine(bar);
}

void ZvTabBars::RefreshTabScrollLine(const ZvWidget& bar) {
  auto lit = _tabLineOf.find(bar.id);
  UiImage* img = lit == _tabLineOf.end() ? nullptr : lit->second.Get();
  if (!img) return;
  const ZvPage::TabLayout l = LayoutOf(bar);
  auto sit = _tabSegsOf.find(bar.id);
  // The line shows only when there is something to scroll. This also keeps maxOff above zero for
  // the division below.
  const bool shown = sit != _tabSegsOf.end() && !sit->second.empty() && l.maxOff > 0;
  img->SetEnabled(shown);
  if (!shown) return;
  img->SetColor(LineColor(bar));
  const float axis = AxisOf(bar);
  const float off = ZvPage::TabOffClamp(l, TabOff(bar.id));
  // The visible share of all segments, at least 24 pixels and at most the whole bar. A length of
  // 300 over a total of 600 gives 0.5; with an offset of 150 out of 300 the line then starts at
  // 0.25.
  const float size = std::min(1.0f, std::max(24 / std::max(axis, 1.0f), axis / std::max(l.total, 1.0f)));
  const float p = (1 - size) * off / l.maxOff;
  // A width of zero or less means 2 pixels, and a positive width below 1 is raised to 1.
  const float thick = bar.tabLineW > 0 ? std::max(bar.tabLineW, 1.0f) : 2.0f;
  UiObject* o = img->Object();
  if (bar.tabVertical) {
    o->SetAnchors({1, 1 - (p + size)}, {1, 1 - p});
    o->SetOffsetMin({-thick, 0});
    o->SetOffsetMax({0, 0});
  } else {
    o->SetAnchors({p, 0}, {p + size, 0});
    o->SetOffsetMin({0, 0});
    o->SetOffsetMax({0, thick});
  }
  o->SetLocalScale({1, 1});
}

void ZvTabBars::EnsureTabScrollDrag(const ZvWidget& bar, UiObject* go, int n) {
  if (n <= 0) return;
  BindTabScroll(go, bar.id);
  // Segments get the trigger as well as the bar, so a drag may start on top of a tab.
  if (auto it = _tabSegsOf.find(bar.id); it != _tabSegsOf.end())
    for (const TabSegUI& s : it->second) BindTabScroll(s.rt.Get(), bar.id);
}

void ZvTabBars::BindTabScroll(UiObject* o, const std::string& barId) {
  // An object that already has the trigger is left alone; a second one would apply each movement
  // twice.
  if (!o || o->GetComponent<TabDragTrigger>()) return;
  auto* t = o->AddComponent<TabDragTrigger>();
  t->onDown = [self = _self.Handle(), barId](platform::UiPointerEvent&) {
    if (ZvTabBars* b = self.Get()) ZvFling::Press(b->_fling.tabs, barId, Now());
  };
  t->onUp = [self = _self.Handle(), barId](platform::UiPointerEvent&) {
    if (ZvTabBars* b = self.Get()) ZvFling::Release(b->_fling.tabs, barId);
  };
  t->onDrag = [self = _self.Handle(), barId](platform::UiPointerEvent& e) {
    if (ZvTabBars* b = self.Get()) b->OnTabDrag(barId, e.delta);
  };
}

void ZvTabBars::OnTabDrag(const std::string& barId, Vec2 delta) {
  auto bit = _bars.find(barId);
  if (bit == _bars.end() || !bit->second.def) return;
  const ZvWidget& bar = *bit->second.def;
  const ZvPage::TabLayout l = LayoutOf(bar);
  // All segments fit, so there is nothing to drag.
  if (l.maxOff <= 0) return;
  const float k = PageScaleK(bar.tabVertical);
  // Screen y points up; along a vertical bar a downward movement counts as positive.
  const float move = bar.tabVertical ? -delta.y * k : delta.x * k;
  // The negated comparison rejects NaN as well as tiny steps.
  if (!(std::fabs(move) >= kMinDragStep)) return;
  const float old = TabOff(barId);
  // The offset runs against the pointer: from 50, a movement of 20 to the right gives 30 and
  // brings earlier tabs into view.
  const float now = ZvPage::TabOffClamp(l, old - move);
  _tabOff[barId] = now;
  // The fling receives the change of the clamped offset, with the offset's sign, which is what
  // StepFling later adds to. At either end the change is zero.
  ZvFling::Dragged(_fling.tabs, barId, now - old, Now());
  RelayoutTabSegs(bar);
  RefreshTabScrollLine(bar);
}

// Design pixels per canvas pixel, the inverse of what ZvScrollBoxes::CanvasScale gives, so callers
// multiply by it. A canvas not measured yet gives 1.
float ZvTabBars::PageScaleK(bool vertical) const {
  const Vec2 size = _canvas.CanvasSize();
  const float c = vertical ? size.y : size.x;
  if (c <= 1) return 1;
  return float(vertical ? _state.DesignH() : _state.DesignW()) / c;
}

// The result is a member that each call empties and fills again. A caller that needs it beyond the
// next call must copy it.
const ZvTabChoice& ZvTabBars::BuildTabActives(const ZvPage* page) {
  _tabAct.clear();
  if (!page || page->tabs.empty()) return _tabAct;
  for (const ZvWidget& w : page->widgets) {
    // When two bars share an id, the first one decides.
    if (w.type != ZvWidgetType::Tabs || _tabAct.count(w.id)) continue;
    const std::vector<int> list = page->TabListOf(w.id);
    if (list.empty()) continue;
    // The stored position may come from a longer list: 4 with three tabs left picks the last one,
    // at 2.
    const int k = std::clamp(CurTab(w.id), 0, int(list.size()) - 1);
    _tabAct[w.id] = page->tabs[size_t(list[size_t(k)])].id;
  }
  return _tabAct;
}

void ZvTabBars::ApplyTabVisibility(const ZvPage* page) {
  if (!page || page->tabs.empty()) return;
  const ZvTabChoice& act = BuildTabActives(page);
  // Page and popup widgets alike: every record whose object still exists.
  for (const auto& rec : _widgets.Table().Records()) {
    UiObject* go = rec && rec->def ? rec->go.Get() : nullptr;
    if (!go) continue;
    const bool in = page->WidgetInTab(rec->def.get(), &act);
    // The active state is written only where it changes.
    if (go->ActiveSelf() != in) go->SetActive(in);
  }
  // Runs after the loop, when every widget has its new active state.
  _echo.SyncEchoViews();
}

void ZvTabBars::RefreshTabBar(const ZvPage* page) {
  if (!page || page->tabs.empty()) return;
  // A copy, so the choice stays as it is even if the shared table is filled again.
  const ZvTabChoice act = BuildTabActives(page);
  for (const ZvWidget& w : page->widgets) {
    if (w.type != ZvWidgetType::Tabs) continue;
    auto it = _tabSegsOf.find(w.id);
    const std::vector<int> list = page->TabListOf(w.id);
    // A bar that is not built, or whose segments no longer match its tab list in number, is
    // skipped, since positions would not correspond.
    if (it == _tabSegsOf.end() || it->second.size() != list.size() || list.empty()) continue;
    const std::string active = page->ActiveTabId(&act, w.id);
    // Stays on the first tab when the active id is not in the list.
    int k = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (page->tabs[size_t(list[i])].id == active) {
        k = int(i);
        break;
      }
    const int n = int(list.size());
    const ZvPage::TabLayout l = ZvPage::TabLayoutOf(&w, n, AxisOf(w));
    const float off = TabOff(w.id);
    // Works out the offset that brings the active tab into view. Differences of up to 0.01 are
    // ignored, which saves a new layout.
    const float want = ZvPage::TabOffEnsureVisible(l, n, off, k, kVisibleMargin);
    if (std::fabs(want - off) > 0.01f) {
      _tabOff[w.id] = want;
      RelayoutTabSegs(w);
    }
    RefreshTabScrollLine(w);
    RefreshOneTabBar(*page, w, it->second, list, active);
  }
}

// Paints by position, so segs and list must be in the same order. An empty tabSelBg leaves the
// active background clear, and references to objects that are gone are passed over.
void ZvTabBars::RefreshOneTabBar(const ZvPage& page, const ZvWidget& bar, const std::vector<TabSegUI>& segs,
                                 const std::vector<int>& list, const std::string& activeTabId) {
  const Color sel = ZvColor::Parse(bar.onColor, kOnFallback);
  const Color normal = ZvColor::Parse(bar.textColor, kTextFallback);
  const Color selBg = bar.tabSelBg.empty() ? Color::Clear() : ZvColor::Parse(bar.tabSelBg, Color::Clear());
  for (size_t i = 0; i < segs.size() && i < list.size(); ++i) {
    const bool on = page.tabs[size_t(list[i])].id == activeTabId;
    if (UiImage* bg = segs[i].bg.Get()) bg->SetColor(on ? selBg : Color::Clear());
    if (platform::UiText* t = segs[i].txt.Get()) t->SetColor(on ? sel : normal);
    if (UiImage* ul = segs[i].ul.Get()) ul->SetColor(on ? sel : Color::Clear());
  }
}

void ZvTabBars::OnTabClicked(const std::string& barId, int index) {
  // The release that ends a drag can also arrive as a click. Clicks this soon after a drag step
  // must not switch the tab.
  if (Now() - _fling.tabs.draggedAt < kTapAfterDrag) return;
  const ZvPage* page = _state.CurrentPage();
  if (!page || page->tabs.empty()) return;
  const std::vector<int> list = page->TabListOf(barId);
  if (list.empty()) return;
  index = std::clamp(index, 0, int(list.size()) - 1);
  // Copied before the calls below, so the actions run for the tab that was tapped.
  const std::string tabId = page->tabs[size_t(list[size_t(index)])].id;
  // The switch comes first, so the event and the tab's actions find the new tab in place. Tapping
  // the tab that is already current switches nothing but still sends both.
  SwitchTabCore(page, barId, index);
  // The event counts tabs from 1, so the first segment sends "1".
  _host.HandleLocalEvent(barId, "click", std::to_string(index + 1));
  _host.RunTabActs(*page, tabId);
}

void ZvTabBars::SwitchTabCore(const ZvPage* page, const std::string& barId, int index) {
  if (!page) return;
  const std::vector<int> list = page->TabListOf(barId);
  if (list.empty()) return;
  index = std::clamp(index, 0, int(list.size()) - 1);
  // Choosing the current tab again leaves the scroll offsets of its boxes as they are.
  if (index == CurTab(barId)) return;
  // Must be stored before the boxes are reset, because their placement looks up the active tab
  // through CurTab.
  _curTabBar[barId] = index;
  // Group boxes that belong to this bar go back to the start, so the new tab does not open at the
  // old one's scroll position.
  for (const ZvWidget& w : page->widgets)
    if (w.tabBox && w.type == ZvWidgetType::Group && page->TabBoxOwnerOf(&w) == barId && _boxes)
      _boxes->ResetOffset(w.id);
  ApplyTabVisibility(page);
  RefreshTabBar(page);
}

// Switches by id instead of by tap. It sends no click event and runs no tab actions, and each
// refusal is reported through DiagRun.
void ZvTabBars::ApplySetWidgetTab(const std::string& barId, const std::string& tabId) {
  auto diag = [this](const std::string& text) { _host.DiagRun(text); };
  if (barId.empty() || tabId.empty()) {
    diag("切标签：参数为空（栏=" + barId + " 标签=" + tabId + "）");
    return;
  }
  const ZvPage* cur = _state.CurrentPage();
  // The current page is preferred; otherwise the first project page that has tabs for this bar is
  // taken.
  const ZvPage* page = cur && !cur->TabListOf(barId).empty() ? cur : nullptr;
  if (!page)
    if (const ZvProject* proj = _state.Project())
      for (const ZvPage& p : proj->pages)
        if (!p.TabListOf(barId).empty()) {
          page = &p;
          break;
        }
  if (!page) {
    diag("切标签：全工程没找到标签栏 " + barId);
    return;
  }
  const std::vector<int> list = page->TabListOf(barId);
  // Stays at -1 when the tab is not in this bar's list, which is refused below.
  int k = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (page->tabs[size_t(list[i])].id == tabId) {
      k = int(i);
      break;
    }
  if (k < 0) {
    diag("切标签：标签 " + tabId + " 不在栏 " + barId + " 里（可能已被删）");
    return;
  }
  diag("切标签：" + barId + " → 第 " + std::to_string(k + 1) + " 页（共 " + std::to_string(list.size()) + "）");
  // On another page only the choice is stored, as there are no segments on screen to update. It
  // counts when that page works out its active tabs.
  if (page == cur)
    SwitchTabCore(page, barId, k);
  else
    _curTabBar[barId] = k;
}

// Drops only what refers to the old objects. The chosen tabs and scroll offsets stay, so rebuilt
// bars come back as they were.
void ZvTabBars::OnRebuild() {
  _tabSegsOf.clear();
  _tabLineOf.clear();
  _bars.clear();
}

bool ZvTabBars::StepFling(const std::string& barId, float& vel, double dt) {
  auto bit = _bars.find(barId);
  // Returning false tells the caller that this bar has nothing left to move, as when its object is
  // gone.
  if (bit == _bars.end() || !bit->second.def || !bit->second.go) return false;
  const ZvWidget& bar = *bit->second.def;
  auto sit = _tabSegsOf.find(barId);
  if (sit == _tabSegsOf.end() || sit->second.empty() || vel == 0) return false;
  const ZvPage::TabLayout l = LayoutOf(bar);
  if (l.maxOff <= 0) return false;
  float off = TabOff(barId);
  const float old = off;
  // Advances the offset within 0 and maxOff and updates the speed in place; the result says
  // whether the fling goes on.
  const bool goesOn = ZvFling::FlingAdvance(off, vel, 0, l.maxOff, dt);
  _tabOff[barId] = off;
  // Segments and line are placed again only if the offset moved.
  if (off != old) {
    RelayoutTabSegs(bar);
    RefreshTabScrollLine(bar);
  }
  return goesOn;
}
