// The page reader: header, background, widgets, tabs, entry actions and the page migrations.
#include "model/ZvPage.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "model/ZvLog.h"
#include "model/ZvMembers.h"
#include "model/ZvProject.h"
#include "model/ZvReadFault.h"

namespace {

using P = ZvProject;

// "wg_" + 8 upper-case hex digits of a fresh random identifier.
std::string NewLabelId() {
  // Each thread seeds its own generator on first use, so no lock is needed; two draws fill the
  // 64-bit seed.
  thread_local std::mt19937_64 rng{std::random_device{}() ^ (static_cast<uint64_t>(std::random_device{}()) << 32)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "wg_%08X", static_cast<unsigned>(rng() >> 32));
  return buf;
}

// Older editors left value labels on sliders that no longer want them, lacked labels on sliders
// that do, gave labels an opaque fill and kept the read key under "readRegex".
void Migrate(std::vector<ZvWidget>& widgets) {
  // Holds copies of the ids, not pointers, because the erase below moves widgets.
  std::unordered_set<std::string> noLabel;
  for (const ZvWidget& w : widgets)
    if (w.type == ZvWidgetType::Slider && !w.valueLabel) noLabel.insert(w.id);
  if (!noLabel.empty()) {
    const size_t before = widgets.size();
    widgets.erase(std::remove_if(widgets.begin(), widgets.end(),
                                 [&](const ZvWidget& w) {
                                   // Parent and variable must both name the slider: a label under
                                   // it that shows another variable stays.
                                   return w.type == ZvWidgetType::Label && !w.varName.empty() &&
                                          w.parentId == w.varName && noLabel.count(w.varName) > 0;
                                 }),
                  widgets.end());
    const size_t removed = before - widgets.size();
    if (removed > 0) ZvLog::I("迁移：删掉 {0} 个滑块残留的「数值」子控件（滑块已声明不要）", removed);
  }

  // Parents of the labels in the list, the labels added below included.
  std::unordered_set<std::string> labelled;
  for (const ZvWidget& w : widgets)
    if (w.type == ZvWidgetType::Label) labelled.insert(w.parentId);
  // Fixed before the loop so that appended labels are not visited. Widgets are reached by index
  // because push_back may move them all.
  const size_t count = widgets.size();
  for (size_t i = 0; i < count; ++i) {
    if (widgets[i].type != ZvWidgetType::Slider || !widgets[i].valueLabel) continue;
    // The insert fails when the slider already has a label, and also for a second slider with the
    // same id, so at most one label is added per id.
    if (!labelled.insert(widgets[i].id).second) continue;
    ZvWidget label;
    label.id = NewLabelId();
    label.SetType("label");
    label.name = "数值";
    label.x = widgets[i].x;
    // With a height of 26 this leaves a gap of 6: a slider at y 100 gets a label from 68 to 94.
    label.y = widgets[i].y - 32;
    label.w = widgets[i].w;
    label.h = 26;
    label.z = widgets[i].z + 1;
    label.parentId = widgets[i].id;
    label.varName = widgets[i].id;
    label.fontSize = 17;
    label.align = 1;
    label.fill = "#00000000";
    widgets.push_back(std::move(label));  // may move the slider; nothing below uses the reference
  }

  for (ZvWidget& w : widgets)
    if (w.type == ZvWidgetType::Label && (w.fill.empty() || w.fill == "#232C38")) w.fill = "#00000000";

  for (ZvWidget& w : widgets) {
    // The old key moves only into an empty readKey; when both are set, both stay. The clear is
    // needed because a moved-from string has no specified content.
    if (w.bind.readKey.empty() && !w.bind.readRegex.empty()) {
      w.bind.readKey = std::move(w.bind.readRegex);
      w.bind.readRegex.clear();
    }
  }
}

std::vector<ZvAction> ReadActionList(const Json& list) {
  std::vector<ZvAction> out;
  out.reserve(list.size());
  for (const Json& e : list) out.push_back(ZvAction::FromJObject(e));
  return out;
}

}  // namespace

// Starts from the defaults of ZvPage and overwrites a field only when its member holds a usable
// value, so missing members need no handling here. A fault in the page or a tab throws, and no
// partly read page is returned.
ZvPage ZvPage::FromJObject(const Json& o) {
  if (!o.is_object()) throw ZvReadFault("a pages element is not an object");
  const ZvMembers j(&o);
  ZvPage p;
  P::ReadS(j, "id", p.id);
  P::ReadS(j, "name", p.name);
  P::ReadB(j, "isHome", p.isHome);
  // A boolean "overlay" decides even when false: with "overlay" false and "isOverlay" true the
  // page is no overlay.
  const Json* overlay = j.Find("overlay");
  const Json* isOverlay = j.Find("isOverlay");
  if (overlay && overlay->is_boolean())
    p.isOverlay = overlay->get<bool>();
  else if (isOverlay && isOverlay->is_boolean())
    p.isOverlay = isOverlay->get<bool>();
  P::ReadI(j, "overlayW", p.overlayW);
  P::ReadI(j, "overlayH", p.overlayH);
  P::ReadI(j, "overlayX", p.overlayX);
  P::ReadI(j, "overlayY", p.overlayY);
  P::ReadI(j, "overlayDim", p.overlayDim);
  P::ReadB(j, "closeOnDim", p.closeOnDim);
  P::ReadB(j, "passThrough", p.passThrough);
  P::ReadS(j, "parentPageId", p.parentPageId);
  P::ReadF(j, "borderWidth", p.borderWidth);
  P::ReadS(j, "borderColor", p.borderColor);
  P::ReadF(j, "radius", p.radius);
  if (const Json* bgObj = j.Find("bg"); bgObj && bgObj->is_object()) {
    const ZvMembers bg(bgObj);
    P::ReadS(bg, "type", p.bgType);
    P::ReadS(bg, "color", p.bgColor);
    P::ReadS(bg, "image", p.bgImage);
    P::ReadS(bg, "fit", p.bgFit);
    p.bgOpacity = std::clamp(P::I(bg, "opacity", p.bgOpacity), 0, 100);
  }
  if (const Json* widgets = j.Find("widgets"); widgets && widgets->is_array()) {
    // The spare room lets Migrate add up to four labels without a reallocation.
    p.widgets.reserve(widgets->size() + 4);
    for (const Json& e : *widgets) ZvWidget::ReadInto(e, p.widgets.emplace_back());
  }
  if (const Json* tabs = j.Find("tabs"); tabs && tabs->is_array()) {
    for (const Json& e : *tabs) {
      // Null elements are skipped, while any other non-object fails the whole page.
      if (e.is_null()) continue;
      if (!e.is_object()) throw ZvReadFault("a tabs element is not an object");
      const ZvMembers m(&e);
      ZvPageTab t;
      P::ReadS(m, "id", t.id);
      // A tab without an id could not be looked up, since TabIndexOf refuses an empty id.
      if (t.id.empty()) continue;
      P::ReadS(m, "title", t.title);
      P::ReadS(m, "own", t.owner);
      P::ReadS(m, "contentDir", t.contentDir);
      P::ReadF(m, "ch", t.contentH);
      P::ReadF(m, "padT", t.padT);
      P::ReadF(m, "padR", t.padR);
      P::ReadF(m, "padB", t.padB);
      P::ReadF(m, "padL", t.padL);
      if (const Json* acts = m.Find("acts"); acts && acts->is_array()) t.acts = ReadActionList(*acts);
      p.tabs.push_back(std::move(t));
    }
  }
  if (const Json* enter = j.Find("onEnter"); enter && enter->is_array()) p.onEnter = ReadActionList(*enter);
  // Must run before Reindex: it erases and appends widgets, and the index stores positions.
  Migrate(p.widgets);
  p.Reindex();
  return p;
}

void ZvPage::Reindex() {
  // Needed again after widgets are added, removed, reordered or given another id. The lambda is
  // used only during the build, so the page may be moved afterwards.
  _widgetIndex.Build(widgets.size(), [&](uint32_t i) { return i < widgets.size() ? &widgets[i].id : nullptr; });
}

// Both paths give the first match in list order. The pointer leads into widgets, so it must not be
// kept across a change of that list.
const ZvWidget* ZvPage::WidgetOnPage(std::string_view widgetId) const {
  if (_widgetIndex.Built()) {
    const uint32_t e =
        _widgetIndex.First(widgetId, [&](uint32_t i) { return i < widgets.size() ? &widgets[i].id : nullptr; });
    return e == ZvKeyIndex::kNone ? nullptr : &widgets[e];
  }
  for (const ZvWidget& w : widgets)
    if (w.id == widgetId) return &w;
  return nullptr;
}
