// Stand-in widget builder: placement against the reference size, viewport parents, fill and label.
#include "panel/ZvPageStandIn.h"

#include <algorithm>

#include "model/ZvPage.h"
#include "model/ZvProject.h"
#include "panel/ZvAlign.h"
#include "panel/ZvColor.h"
#include "panel/ZvPanelEnv.h"
#include "panel/ZvRound.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/ZvTabBars.h"
#include "panel/ZvWidgetLookup.h"
#include "panel/detail/ZvPlace.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

// Builds plain widget objects and records them in _ui by widget id; lookup, removal, iteration and
// viewport parenting all work from that table. WireInto exposes the builder through the env's
// callbacks, which capture this, so the builder must outlive their use. A scroll viewport has to
// be built before its children, because a child finds the content layer through the viewport's
// record and otherwise lands directly under the given parent.
void ZvPageStandIn::WireInto(ZvPanelEnv& env) {
  env.buildWidget = [this](platform::UiObject* p, const ZvWidget& w, int rw, int rh) { BuildWidget(p, w, rw, rh); };
  // Forgets the records only; no object is destroyed by this call.
  env.clearBuilt = [this] { _ui.clear(); };
  env.removeBuilt = [this](const std::string& id) { _ui.erase(id); };
  env.forEachBuilt = [this](const std::function<void(const ZvWidget&, platform::UiObject*)>& fn) { ForEachBuilt(fn); };
  env.addLabelText = [this](platform::UiObject* p, const ZvWidget& w, const std::string& t) {
    return AddLabelText(p, w, t);
  };
}

platform::UiText* ZvPageStandIn::AddLabelText(platform::UiObject* parent, const ZvWidget& w, const std::string& text) {
  platform::UiObject* o = parent->AddChild("Text");
  o->SetAnchors({0, 0}, {1, 1});
  o->SetOffsetMin({w.padding, 0});
  o->SetOffsetMax({-w.padding, 0});
  auto* t = o->AddComponent<platform::UiText>();
  t->SetText(text);
  t->SetPixelSize(std::clamp(w.fontSize, 6.0f, 512.0f));
  t->SetStyle(w.bold ? platform::FontStyle::Bold : platform::FontStyle::Normal);
  t->SetColor(ZvColor::Parse(w.textColor, {0.91f, 0.93f, 0.96f, 1}));
  // The cast goes through int, so the numeric values of the two anchor enums must agree.
  t->SetAlignment(platform::TextAnchor(int(ZvAlign::ToTextAnchor(w.align, w.valign))));
  t->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
  t->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  t->SetRaycastTarget(false);
  return t;
}

void ZvPageStandIn::BuildWidget(platform::UiObject* parent, const ZvWidget& w, int refW, int refH) {
  // A timer gets neither an object nor a record, so Built returns null for its id.
  if (!parent || w.type == "timer") return;
  const ZvProject* proj = _env.Project();
  platform::UiObject* under = parent;
  float x = w.x, y = w.y;
  const ZvWidget* pw = ZvWidgetLookup::FindWidgetById(proj, w.parentId);
  if (pw && ZvPage::IsScrollViewport(pw)) {
    auto it = _ui.find(pw->id);
    if (platform::UiObject* pgo = it == _ui.end() ? nullptr : it->second.go.Get())
      if (platform::UiObject* content = _boxes.EnsureBoxContent(*pw, pgo)) {
        under = content;
        // Widget positions are page coordinates, so the viewport's origin is taken off: a child at
        // x 130 in a viewport at x 100 sits at 30 in the content. If the content layer is not
        // available, position and reference size stay those of the page.
        x -= pw->x;
        y -= pw->y;
        // At least 1, so a viewport without a size never yields a zero reference size.
        refW = int(std::max(pw->w, 1.0f));
        refH = int(std::max(pw->h, 1.0f));
      }
  }
  platform::UiObject* o = under->AddChild("W_" + (w.name.empty() ? w.id : w.name));
  zvpage::SetRect(o, x, y, w.w, w.h, refW, refH);
  std::shared_ptr<const ZvWidget> def;
  // This shared pointer points at the widget but shares ownership of the whole project, so the
  // definition stays valid while the record exists. It requires w to belong to the env's current
  // project. Without a project def stays null, and ForEachBuilt passes over the record.
  if (_env.proj && *_env.proj) def = std::shared_ptr<const ZvWidget>(*_env.proj, &w);
  // A second widget with the same id replaces the earlier record.
  _ui[w.id] = Record{def, o};

  if (w.type == "tabs") {
    _tabs.BuildTabs(w, o);
  } else {
    auto* img = o->AddComponent<platform::UiImage>();
    const bool transparent = w.type == "label" || w.type == "image" || w.type == "clock" || w.type == "date";
    img->SetColor(ZvColor::Parse(w.fill, transparent ? ZvColor::Transparent : ZvColor::FallbackFill));
    if (w.radius > 0.01f) {
      // The radius is limited to half the shorter side: 30 on a 100 by 40 widget becomes 20.
      img->SetSprite(ZvRound::Fill(std::min(w.radius, std::min(w.w, w.h) / 2)));
      img->SetType(platform::UiImage::Type::Sliced);
      img->SetPixelsPerUnitMultiplier(1);
    }
    if (!w.text.empty()) AddLabelText(o, w, w.text);
    if (w.type == "scrolllist") _boxes.EnsureBoxContent(w, o);
  }
  o->SetActive(w.visible);
  // The child's drags are bound under the list's id, not its own. This needs the list's record, so
  // nothing is bound if the list was not built.
  if (pw && pw->type == "scrolllist" && _ui.count(pw->id)) _boxes.BindBoxDragTo(o, pw->id);
}

void ZvPageStandIn::ForEachBuilt(const std::function<void(const ZvWidget&, platform::UiObject*)>& fn) const {
  // Records whose object is gone are passed over, so the callback never gets null.
  for (const auto& [id, r] : _ui)
    if (r.def && r.go) fn(*r.def, r.go.Get());
}

platform::UiObject* ZvPageStandIn::Built(const std::string& id) const {
  auto it = _ui.find(id);
  return it == _ui.end() ? nullptr : it->second.go.Get();
}
