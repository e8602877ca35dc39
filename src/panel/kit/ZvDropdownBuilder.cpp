// Dropdowns: caption, arrow, the option list's look and the choice events.
#include <algorithm>
#include <cmath>

#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBuilders.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDropdown.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

using platform::UiObject;
using platform::Vec2;

namespace {
const ZvRgba kTextFallback(0.91f, 0.93f, 0.96f, 1);
constexpr float kListGap = 2;  // between the widget and its open list

// The row's tint by state over its white image: clear, a light highlight, and the chosen
// option's row shown as selected while the list is open.
platform::UiColorTint DropdownRowTint(bool chosen) {
  platform::UiColorTint tint;
  tint.normal = chosen ? ZvRgba(1, 1, 1, 0.16f) : ZvRgba(1, 1, 1, 0);
  tint.highlighted = ZvRgba(1, 1, 1, 0.1f);
  tint.pressed = ZvRgba(1, 1, 1, 0.16f);
  tint.selected = ZvRgba(1, 1, 1, 0.16f);
  tint.colorMultiplier = 1;
  return tint;
}

}  // namespace

void ZvBuilders::BuildDropdown(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  const ZvWidget& w = *rec.def;
  BaseFill(rec, ZvColor::Parse(w.fill, ZvRgba(0.12f, 0.15f, 0.2f, 1)));
  auto* dd = go->AddComponent<platform::UiDropdown>();
  platform::UiText* caption = f.Skin().AddLabelFor(rec, w);

  const float fontSize = ZvWidgetFactory::DesignFontPx(w.fontSize);
  const float padding = std::clamp(ZvFinite(w.padding), -1e6f, 1e6f);
  UiObject* arrow = go->AddChild("Arrow");
  arrow->SetAnchors(Vec2(1, 0), Vec2(1, 1));
  arrow->SetPivot(Vec2(1, 0.5f));
  arrow->SetAnchoredPosition(Vec2(-padding, 0));
  arrow->SetSizeDelta(Vec2(std::max(fontSize, 12.f), 0));
  auto* at = arrow->AddComponent<platform::UiText>();
  at->SetText("▼");
  const ZvFontRef shared = ZvFont::Shared();
  if (shared) at->SetFamily(shared->Family());
  at->SetPixelSize(float(ZvFont::PadSize(shared.get(), std::max(std::nearbyint(0.7f * fontSize), 10.f))));
  at->SetColor(ZvColor::Parse(w.textColor, kTextFallback));
  at->SetAlignment(platform::TextAnchor::MiddleCenter);
  at->SetRaycastTarget(false);

  std::vector<std::string> keys;
  keys.reserve(w.options.size());
  for (const auto& [key, value] : w.options) keys.push_back(key);
  dd->SetOptions(std::move(keys));
  dd->SetCaption(caption);
  dd->SetValue(0, platform::Notify::No);

  // The open list: rows of the widget's height (48 without one, at least 28), four visible.
  const float R = std::max(ZvFinite(w.h) > 0 ? std::min(ZvFinite(w.h), 1e4f) : 48.f, 28.f);
  platform::UiDropdownStyle style;
  style.rowHeight = R;
  style.maxVisibleRows = 4;
  style.listColor = ZvRgba(0.075f, 0.094f, 0.13f, 0.99f);
  style.listSprite = ZvRound::Fill(ZvLook::ClampRadius(w.radius, w.w, w.h));
  // A row's image is white; its tint by state gives what shows (see RowTint).
  style.rowColor = ZvRgba(1, 1, 1, 1);
  style.selectedRowColor = ZvRgba(1, 1, 1, 1);
  style.textColor = ZvColor::Parse(w.textColor, kTextFallback);
  bool realBold = false;
  const ZvFontRef font = ZvFont::Of(w.font, w.bold, &realBold);
  style.pixelSize = float(ZvFont::PadSize(font.get(), std::max(std::nearbyint(fontSize), 10.f)));
  if (font) style.family = font->Family();
  const float pixelSize = style.pixelSize;
  dd->SetStyle(std::move(style));
  // Each row: its label inset by max(padding, 8) in the widget's font, bold and italic included,
  // and its tint. The list is always four rows high, also with fewer options: once its last row
  // is built it is given that height, 2 px below the widget unless only the space above can hold
  // it.
  const int optionCount = static_cast<int>(w.options.size());
  const float inset = std::max(padding, 8.f);
  platform::UiRef<UiObject> widgetRef = go;
  platform::UiRef<platform::UiDropdown> ddRef = dd;
  std::shared_ptr<const ZvWidget> def = rec.def;
  dd->onRowBuilt = [widgetRef, ddRef, def, R, optionCount, inset, pixelSize](UiObject* row, int index) {
    UiObject* self = widgetRef.Get();
    platform::UiDropdown* control = ddRef.Get();
    if (!row || !self || !control) return;
    if (auto* button = row->GetComponent<platform::UiButton>()) {
      button->SetTargetGraphic(row->GetComponent<platform::UiImage>());
      button->SetTransition(platform::UiSelectable::Transition::ColorTint);
      button->SetColors(DropdownRowTint(index == control->Value()));
    }
    if (UiObject* label = row->Find("Item Label")) {
      label->SetOffsetMin(Vec2(inset, 0));
      label->SetOffsetMax(Vec2(-inset, 0));
      if (auto* t = label->GetComponent<platform::UiText>()) {
        ZvFont::Apply(t, def->font, def->bold, def->italic);
        t->SetPixelSize(pixelSize);
        t->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
      }
    }
    if (index != optionCount - 1 || !row->Parent() || !self->Canvas()) return;
    UiObject* list = row->Parent()->Parent();
    if (!list) return;
    const platform::Rect at = self->WorldRect();
    const float listH = 4 * R;
    float y = at.y - kListGap - listH;
    if (y < 0 && at.YMax() + kListGap + listH <= self->Canvas()->CanvasSize().y) y = at.YMax() + kListGap;
    list->SetAnchoredPosition(Vec2(at.x, y));
    list->SetSizeDelta(Vec2(at.width, listH));
  };

  std::shared_ptr<WidgetUI> self = f.Table().FindShared(rec.Id());
  const ZvWidgetFactory::Handle fh = f.Self();
  if (self.get() == &rec) {
    // The list raises nothing when the option already chosen is chosen again.
    dd->onValueChanged.AddForLife([fh, self](int i) {
      ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
      if (!fp) return;
      const auto& opts = self->def->options;
      std::string t;
      if (i >= 0 && i < static_cast<int>(opts.size()))
        t = opts[size_t(i)].second.empty() ? opts[size_t(i)].first : opts[size_t(i)].second;
      fp->FireEvent(self->Id(), "click", t);
      fp->FireEvent(self->Id(), "change", t);
    });
  }
  if (w.options.empty() && caption) caption->SetText(w.text);
  rec.dropdown = dd;
}
