// The page reader: header, background, widgets, tabs, entry actions and the page migrations.
#include "model/ZvPage.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_set>

#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "model/ZvReadFault.h"

namespace {

using P = ZvProject;

const Json* Member(const Json& o, const char* key) {
  const auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// "wg_" + 8 upper-case hex digits of a fresh random identifier.
std::string NewLabelId() {
  thread_local std::mt19937_64 rng{std::random_device{}() ^ (static_cast<uint64_t>(std::random_device{}()) << 32)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "wg_%08X", static_cast<unsigned>(rng() >> 32));
  return buf;
}

// Older editors left value labels on sliders that no longer want them, lacked labels on sliders
// that do, gave labels an opaque fill and kept the read key under "readRegex".
void Migrate(std::vector<ZvWidget>& widgets) {
  std::unordered_set<std::string> noLabel;
  for (const ZvWidget& w : widgets)
    if (w.type == ZvWidgetType::Slider && !w.valueLabel) noLabel.insert(w.id);
  if (!noLabel.empty()) {
    const size_t before = widgets.size();
    widgets.erase(std::remove_if(widgets.begin(), widgets.end(),
                                 [&](const ZvWidget& w) {
                                   return w.type == ZvWidgetType::Label && !w.varName.empty() &&
                                          w.parentId == w.varName && noLabel.count(w.varName) > 0;
                                 }),
                  widgets.end());
    const size_t removed = before - widgets.size();
    if (removed > 0) ZvLog::I("迁移：删掉 {0} 个滑块残留的「数值」子控件（滑块已声明不要）", removed);
  }

  const size_t count = widgets.size();
  for (size_t i = 0; i < count; ++i) {
    if (widgets[i].type != ZvWidgetType::Slider || !widgets[i].valueLabel) continue;
    const std::string& sliderId = widgets[i].id;
    const bool hasLabel = std::any_of(widgets.begin(), widgets.end(), [&](const ZvWidget& w) {
      return w.type == ZvWidgetType::Label && w.parentId == sliderId;
    });
    if (hasLabel) continue;
    ZvWidget label;
    label.id = NewLabelId();
    label.SetType("label");
    label.name = "数值";
    label.x = widgets[i].x;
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

ZvPage ZvPage::FromJObject(const Json& o) {
  if (!o.is_object()) throw ZvReadFault("a pages element is not an object");
  const Json* j = &o;
  ZvPage p;
  p.id = P::S(j, "id", p.id);
  p.name = P::S(j, "name", p.name);
  p.isHome = P::B(j, "isHome", p.isHome);
  const Json* overlay = Member(o, "overlay");
  const Json* isOverlay = Member(o, "isOverlay");
  if (overlay && overlay->is_boolean())
    p.isOverlay = overlay->get<bool>();
  else if (isOverlay && isOverlay->is_boolean())
    p.isOverlay = isOverlay->get<bool>();
  p.overlayW = P::I(j, "overlayW", p.overlayW);
  p.overlayH = P::I(j, "overlayH", p.overlayH);
  p.overlayX = P::I(j, "overlayX", p.overlayX);
  p.overlayY = P::I(j, "overlayY", p.overlayY);
  p.overlayDim = P::I(j, "overlayDim", p.overlayDim);
  p.closeOnDim = P::B(j, "closeOnDim", p.closeOnDim);
  p.passThrough = P::B(j, "passThrough", p.passThrough);
  p.parentPageId = P::S(j, "parentPageId", p.parentPageId);
  p.borderWidth = P::F(j, "borderWidth", p.borderWidth);
  p.borderColor = P::S(j, "borderColor", p.borderColor);
  p.radius = P::F(j, "radius", p.radius);
  if (const Json* bg = Member(o, "bg"); bg && bg->is_object()) {
    p.bgType = P::S(bg, "type", p.bgType);
    p.bgColor = P::S(bg, "color", p.bgColor);
    p.bgImage = P::S(bg, "image", p.bgImage);
    p.bgFit = P::S(bg, "fit", p.bgFit);
    p.bgOpacity = std::clamp(P::I(bg, "opacity", p.bgOpacity), 0, 100);
  }
  if (const Json* widgets = Member(o, "widgets"); widgets && widgets->is_array()) {
    p.widgets.reserve(widgets->size() + 4);
    for (const Json& e : *widgets) p.widgets.push_back(ZvWidget::FromJObject(e));
  }
  if (const Json* tabs = Member(o, "tabs"); tabs && tabs->is_array()) {
    for (const Json& e : *tabs) {
      if (e.is_null()) continue;
      if (!e.is_object()) throw ZvReadFault("a tabs element is not an object");
      ZvPageTab t;
      t.id = P::S(&e, "id", t.id);
      if (t.id.empty()) continue;
      t.title = P::S(&e, "title", t.title);
      t.owner = P::S(&e, "own", t.owner);
      t.contentDir = P::S(&e, "contentDir", t.contentDir);
      t.contentH = P::F(&e, "ch", t.contentH);
      t.padT = P::F(&e, "padT", t.padT);
      t.padR = P::F(&e, "padR", t.padR);
      t.padB = P::F(&e, "padB", t.padB);
      t.padL = P::F(&e, "padL", t.padL);
      if (const Json* acts = Member(e, "acts"); acts && acts->is_array()) t.acts = ReadActionList(*acts);
      p.tabs.push_back(std::move(t));
    }
  }
  if (const Json* enter = Member(o, "onEnter"); enter && enter->is_array()) p.onEnter = ReadActionList(*enter);
  Migrate(p.widgets);
  return p;
}

const ZvWidget* ZvPage::WidgetOnPage(const std::string& widgetId) const {
  for (const ZvWidget& w : widgets)
    if (w.id == widgetId) return &w;
  return nullptr;
}
