// Widget lookups over a project: by id, the ancestor visibility walks and the build-order keys.
#include "panel/kit/ZvWidgetLookup.h"

#include <algorithm>
#include <tuple>

#include "model/ZvProject.h"

// Answers questions about the widget tree by following parentId strings, since widgets hold no
// parent pointers. The visibility walk searches the whole project, while the z walk behind
// BuildOrder stays on one page. Both have a step limit, so a parentId loop still ends.
const ZvWidget* ZvWidgetLookup::FindWidgetById(const ZvProject* proj, std::string_view id) {
  if (!proj || id.empty()) return nullptr;
  return proj->FindWidgetById(id);
}

bool ZvWidgetLookup::ParentVisible(const ZvProject* proj, const ZvWidget* w) {
  if (!w || !proj) return true;
  const ZvWidget* cur = w;
  for (int i = 0; i < kMaxVisibleSteps; ++i) {
    if (cur->parentId.empty()) return true;
    const ZvWidget* parent = FindWidgetById(proj, cur->parentId);
    // An unknown parent id counts as visible, so a dangling reference does not hide the widget.
    if (!parent) return true;
    if (!parent->visible) return false;
    cur = parent;
  }
  return true;
}

bool ZvWidgetLookup::EffVisible(const ZvProject* proj, const ZvWidget* w) {
  if (!w || !w->visible) return false;
  return ParentVisible(proj, w);
}

const ZvWidget* ZvWidgetLookup::FindWidgetZ(const ZvPage& page, std::string_view id) {
  if (id.empty()) return nullptr;
  return page.WidgetOnPage(id);
}

namespace {

// Follows parentId on the page; returns the last widget reached and the number of steps.
std::pair<const ZvWidget*, int> WalkToRoot(const ZvPage& page, const ZvWidget& w) {
  const ZvWidget* cur = &w;
  int steps = 0;
  // If A and B name each other as parent, the walk stops after 32 steps, back on the widget it
  // began with. A widget naming itself is its own root at depth 0.
  while (steps < ZvWidgetLookup::kMaxZSteps) {
    if (cur->parentId.empty() || cur->parentId == cur->id) break;
    const ZvWidget* parent = ZvWidgetLookup::FindWidgetZ(page, cur->parentId);
    if (!parent) break;
    cur = parent;
    ++steps;
  }
  return {cur, steps};
}

}  // namespace

int ZvWidgetLookup::ZRootZ(const ZvPage& page, const ZvWidget& w) { return WalkToRoot(page, w).first->z; }

int ZvWidgetLookup::ZDepth(const ZvPage& page, const ZvWidget* w) { return w ? WalkToRoot(page, *w).second : 0; }

std::vector<const ZvWidget*> ZvWidgetLookup::BuildOrder(const ZvPage& page) {
  struct Keyed {
    std::tuple<int, int, int> key;
    const ZvWidget* w;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(page.widgets.size());
  for (const auto& w : page.widgets) {
    const auto [root, depth] = WalkToRoot(page, w);
    // Depth ranks before the widget's own z, so a parent precedes its child: a root with z 5 has
    // key (5, 0, 5) and its child with z -1 has (5, 1, -1). BuildWidget relies on this to find a
    // built viewport.
    keyed.push_back({{root->z, depth, w.z}, &w});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<const ZvWidget*> out;
  out.reserve(keyed.size());
  // The pointers refer into page.widgets and go stale if that vector changes.
  for (const auto& k : keyed) out.push_back(k.w);
  return out;
}
