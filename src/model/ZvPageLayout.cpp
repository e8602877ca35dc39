// Page layout queries: tab ownership, active tabs, ancestry, tab visibility, tab-bar segments
// and scroll-box content windows.
#include <algorithm>
#include <cmath>

#include "model/ZvPage.h"

namespace {

// Parent ids can form a loop, such as A under B under A; this limit and the next two end each walk
// without a record of visited widgets. Past the limit, TabIdOfWidget gives an empty id, IsUnder
// false and WidgetInTab true.
constexpr int kTabAncestors = 8;       // TabIdOfWidget looks at most this many ancestors up
constexpr int kUnderLinks = 32;        // IsUnder follows at most this many parent links
constexpr int kVisibleAncestors = 16;  // WidgetInTab tests the widget and at most this many ancestors

bool IsTabBox(const ZvWidget& w) { return w.tabBox && w.type == ZvWidgetType::Group; }

// NaN needs its own test: every comparison with it is false, so it would otherwise be returned as
// the offset.
float ClampOff(float off, float maxOff) {
  if (std::isnan(off) || off < 0) return 0;
  return off > maxOff ? maxOff : off;
}

}  // namespace

int ZvPage::TabIndexOf(const std::string& tabId) const {
  if (tabId.empty()) return -1;
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].id == tabId) return static_cast<int>(i);
  return -1;
}

// The widget's own tab id wins, then that of the nearest ancestor having one. The id may name no
// tab of the page, so callers check it with TabIndexOf.
std::string ZvPage::TabIdOfWidget(const ZvWidget* w) const {
  if (!w) return {};
  if (!w->tabId.empty()) return w->tabId;
  const ZvWidget* cur = w;
  for (int k = 0; k < kTabAncestors; ++k) {
    if (cur->parentId.empty()) return {};
    cur = WidgetOnPage(cur->parentId);
    if (!cur) return {};
    if (!cur->tabId.empty()) return cur->tabId;
  }
  return {};
}

std::string ZvPage::FirstTabsBarId() const {
  for (const ZvWidget& w : widgets)
    if (w.type == ZvWidgetType::Tabs) return w.id;
  return {};
}

// Empty for an unknown tab, and also for a tab without an owner on a page that has no tab bar.
std::string ZvPage::TabOwnerOf(const std::string& tabId) const {
  const int i = TabIndexOf(tabId);
  if (i < 0) return {};
  const std::string& owner = tabs[static_cast<size_t>(i)].owner;
  return owner.empty() ? FirstTabsBarId() : owner;
}

std::string ZvPage::TabBoxOwnerOf(const ZvWidget* w) const {
  if (!w) return {};
  return w->tabFor.empty() ? FirstTabsBarId() : w->tabFor;
}

// Gives positions in tabs, ascending. With bars "a" and "b" in that order and tab owners "", "b",
// "a", the list of "a" is 0, 2.
std::vector<int> ZvPage::TabListOf(const std::string& barId) const {
  std::vector<int> out;
  if (barId.empty()) return out;
  const std::string first = FirstTabsBarId();
  for (size_t i = 0; i < tabs.size(); ++i) {
    const std::string& owner = tabs[i].owner.empty() ? first : tabs[i].owner;
    if (owner == barId) out.push_back(static_cast<int>(i));
  }
  return out;
}

std::string ZvPage::ActiveTabId(const ZvTabChoice* act, const std::string& barId) const {
  if (barId.empty()) return {};
  if (act) {
    const auto it = act->find(barId);
    // A stored choice counts only while its tab exists and belongs to this bar; otherwise the
    // bar's first tab is active.
    if (it != act->end() && !it->second.empty() && TabOwnerOf(it->second) == barId) return it->second;
  }
  const std::vector<int> list = TabListOf(barId);
  return list.empty() ? std::string() : tabs[static_cast<size_t>(list.front())].id;
}

std::string ZvPage::TabBoxActiveTab(const ZvWidget* w, const ZvTabChoice* act) const {
  if (!w || !IsTabBox(*w) || tabs.empty()) return {};
  const std::string owner = TabBoxOwnerOf(w);
  if (owner.empty()) return {};
  return ActiveTabId(act, owner);
}

bool ZvPage::IsUnder(const ZvWidget* w, const std::string& ancestorId) const {
  if (!w || ancestorId.empty()) return false;
  const ZvWidget* cur = w;
  for (int k = 0; k < kUnderLinks; ++k) {
    if (cur->parentId.empty()) return false;
    // Compared before the lookup, so the ancestor itself need not be a widget of the page.
    if (cur->parentId == ancestorId) return true;
    cur = WidgetOnPage(cur->parentId);
    if (!cur) return false;
  }
  return false;
}

ZvPage::BoxCfg ZvPage::BoxCfgOf(const ZvWidget* w, const std::string& activeTabId) const {
  BoxCfg c;
  if (!w) return c;
  // A known tab supplies all six settings, zeros included; they are not merged one by one with the
  // widget's own.
  const int i = TabIndexOf(activeTabId);
  if (i >= 0) {
    const ZvPageTab& t = tabs[static_cast<size_t>(i)];
    c.dir = t.contentDir;
    c.contentH = t.contentH;
    c.padT = t.padT;
    c.padR = t.padR;
    c.padB = t.padB;
    c.padL = t.padL;
  } else {
    c.dir = w->contentDir;
    c.contentH = w->contentH;
    c.padT = w->padT;
    c.padR = w->padR;
    c.padB = w->padB;
    c.padL = w->padL;
  }
  return c;
}

// Collects the bounds of the widgets below the box in page coordinates, then derives the range of
// scroll offsets along one axis; the other axis stays fixed at 0.
ZvPage::ContentWin ZvPage::ContentWindowOf(const ZvWidget* box, const std::string& activeTabId) const {
  ContentWin win;
  if (!IsScrollViewport(box)) return win;
  // A scroll list has no tabs, so the active tab is ignored for it.
  const std::string tab = IsTabBox(*box) ? activeTabId : std::string();
  win.valid = true;
  const BoxCfg cfg = BoxCfgOf(box, tab);
  const bool horizontal = cfg.dir == "h";
  win.padT = std::max(cfg.padT, 0.0f);
  win.padR = std::max(cfg.padR, 0.0f);
  win.padB = std::max(cfg.padB, 0.0f);
  win.padL = std::max(cfg.padL, 0.0f);
  win.spaceW = std::max(box->w, 0.0f);
  win.spaceH = std::max(box->h, horizontal ? 0.0f : std::max(cfg.contentH, 0.0f) + win.padT + win.padB);

  // Inverted extremes let the first widget set all four bounds; they are used only when any is
  // true.
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  bool any = false;
  for (const ZvWidget& w : widgets) {
    if (&w == box || !IsUnder(&w, box->id)) continue;
    if (!tab.empty()) {
      const std::string wt = TabIdOfWidget(&w);
      // Only widgets of another existing tab are left out; those with no tab or an unknown one
      // count for every tab.
      if (!wt.empty() && wt != tab && TabIndexOf(wt) >= 0) continue;
    }
    any = true;
    left = std::min(left, w.x);
    top = std::min(top, w.y);
    right = std::max(right, w.x + w.w);
    bottom = std::max(bottom, w.y + w.h);
  }
  if (any) {
    win.hasCont = true;
    win.x0 = left;
    win.y0 = top;
    win.x1 = right;
    win.y1 = bottom;
  }
  if (!horizontal) {
    const float start = any ? win.y0 - box->y : 0.0f;
    // Box at y 100 with height 200, content from 120 to 420, both pads 10, contentH 0: spaceH
    // becomes 340, minY -140 and maxY 0.
    if (any) win.spaceH = std::max(win.spaceH, win.y1 - box->y + win.padT + win.padB);
    win.minX = win.maxX = 0;
    win.minY = std::min(0.0f, box->h - win.spaceH);
    // Positive only when content begins above the box by more than padT: 50 above with padT 10
    // gives 40.
    win.maxY = std::max(0.0f, -(start + win.padT));
  } else {
    const float start = any ? win.x0 - box->x : 0.0f;
    if (any) win.spaceW = std::max(win.spaceW, win.x1 - box->x + win.padL + win.padR);
    win.minY = win.maxY = 0;
    win.minX = std::min(0.0f, box->w - win.spaceW);
    win.maxX = std::max(0.0f, -(start + win.padL));
  }
  win.scrollableX = win.maxX - win.minX > 0.5f;
  win.scrollableY = win.maxY - win.minY > 0.5f;
  return win;
}

// The tab bars that tab boxes followed during one visibility evaluation, with their answers.
// A bar met again while its own answer is still being worked out (a tab bar inside a box that
// follows it, two boxes following each other) counts as shown, so every cycle ends, and each
// bar is walked once, so the cost stays linear in the number of boxes. The same evaluation gives
// the same answer every time.
struct ZvPage::FollowMemo {
  enum class State { Pending, Shown, Hidden };
  // The pointers lead into the page's widgets and last only for one query, during which the page
  // is not changed.
  std::vector<std::pair<const ZvWidget*, State>> bars;
};

bool ZvPage::WidgetInTab(const ZvWidget* w, const ZvTabChoice* act) const {
  FollowMemo memo;
  return WidgetInTabWalk(w, act, memo);
}

bool ZvPage::WidgetInTabSelf(const ZvWidget* w, const ZvTabChoice* act) const {
  FollowMemo memo;
  return WidgetInTabSelfWalk(w, act, memo);
}

bool ZvPage::WidgetInTabWalk(const ZvWidget* w, const ZvTabChoice* act, FollowMemo& memo) const {
  if (!w || tabs.empty()) return true;
  const ZvWidget* cur = w;
  for (int k = 0; k <= kVisibleAncestors; ++k) {
    if (!WidgetInTabSelfWalk(cur, act, memo)) return false;
    // Ends before another lookup once the last allowed ancestor has passed; a parent that is not
    // on the page also ends the walk as shown.
    if (k == kVisibleAncestors || cur->parentId.empty()) return true;
    cur = WidgetOnPage(cur->parentId);
    if (!cur) return true;
  }
  return true;
}

bool ZvPage::WidgetInTabSelfWalk(const ZvWidget* w, const ZvTabChoice* act, FollowMemo& memo) const {
  if (!w || tabs.empty()) return true;
  // A box that names itself, or a bar not on the page, falls through to the ordinary tab rule
  // below.
  if (w->tabBox && !w->tabFor.empty() && w->tabFor != w->id) {
    if (const ZvWidget* bar = WidgetOnPage(w->tabFor)) {
      // A tab box is shown exactly when the tab bar it follows is shown.
      for (const auto& [seen, state] : memo.bars)
        if (seen == bar) return state != FollowMemo::State::Hidden;
      // A position, not a reference, because the recursive walk may append bars and move the
      // vector. The pending entry must be stored before that walk, or a cycle would not end.
      const size_t slot = memo.bars.size();
      memo.bars.emplace_back(bar, FollowMemo::State::Pending);
      const bool shown = WidgetInTabWalk(bar, act, memo);
      memo.bars[slot].second = shown ? FollowMemo::State::Shown : FollowMemo::State::Hidden;
      return shown;
    }
  }
  // Without a tab id of its own a tab bar does not inherit one here; WidgetInTabWalk still tests
  // its ancestors.
  if (w->type == ZvWidgetType::Tabs && w->tabId.empty()) return true;
  const std::string t = TabIdOfWidget(w);
  // Widgets of an unknown tab are shown, but those of a known tab without any owning bar are
  // hidden, since the active id is then empty.
  if (!t.empty() && TabIndexOf(t) >= 0) return t == ActiveTabId(act, TabOwnerOf(t));
  return true;
}

ZvPage::TabLayout ZvPage::TabLayoutOf(const ZvWidget* bar, int n, float axis) {
  TabLayout l;
  l.axis = axis;
  // Written as a negated comparison so that a NaN length is caught as well.
  if (n < 1 || !(axis > 0)) return l;
  l.item = (bar && bar->tabItemW > 0) ? bar->tabItemW : axis / static_cast<float>(n);
  l.total = l.item * static_cast<float>(n);
  const float overflow = l.total - axis;
  l.fits = overflow <= 0.5f;
  // Five segments of 100 on a bar of 320 overflow by 180, the largest offset if the bar may
  // scroll. A null bar counts as scrollable.
  l.maxOff = (l.fits || (bar && !bar->tabScroll)) ? 0.0f : overflow;
  return l;
}

float ZvPage::TabOffClamp(const TabLayout& l, float offset) { return ClampOff(offset, l.maxOff); }

// Moves the offset only as far as needed to show the segment plus pad. With segments of 100, axis
// 320, pad 10 and offset 0, index 3 ends at 400 and gives 90; index 4 gives 190, which the final
// clamp cuts to a maxOff of 180.
float ZvPage::TabOffEnsureVisible(const TabLayout& l, int n, float offset, int index, float pad) {
  if (n <= 0) return 0;
  const float off = ClampOff(offset, l.maxOff);
  if (l.maxOff <= 0) return off;
  const int i = std::clamp(index, 0, n - 1);
  const float start = l.item * static_cast<float>(i);
  const float end = start + l.item;
  float next = off;
  if (start - pad < off)
    next = start - pad;
  else if (end + pad > off + l.axis)
    next = end + pad - l.axis;
  return ClampOff(next, l.maxOff);
}
