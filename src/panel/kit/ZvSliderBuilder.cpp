// Sliders (with the media seek slider's rule) and progress bars.
#include <algorithm>

#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBuilders.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"

using platform::Notify;
using platform::UiImage;
using platform::UiObject;
using platform::Vec2;

namespace {

// Builds the draggable slider and the read-only progress bar from child images driven by a
// UiSlider control. Both builders set the range and start value through SetRange, keep the control
// in the widget's record and publish its maximum to the table. They subscribe to value changes
// after that, so the start value raises nothing. A slider turns pointer and value callbacks into
// "down", "change", "up" and "click" events; for a seek slider "change" waits for the release.
// Range numbers pass through Clean, which bounds them to 1e6 either way.
float Clean(float v) { return std::clamp(ZvFinite(v), -1e6f, 1e6f); }

bool HasChangeAction(const ZvWidget& w, ZvActionKind kind) {
  for (const auto& a : w.ActionsOf("change")) {
    if (a.kind == kind) return true;
  }
  return false;
}

// True when a "change" action of kind VxSeek names an owner widget that the factory finds and that
// passes IsQz. One match is enough; actions with an empty or unknown owner are skipped.
bool IsSeekSlider(ZvWidgetFactory& f, const ZvWidget& w) {
  for (const auto& a : w.ActionsOf("change")) {
    if (a.kind != ZvActionKind::VxSeek || a.vxOwner.empty()) continue;
    if (const ZvWidget* owner = f.FindWidgetById(a.vxOwner); owner && owner->IsQz()) return true;
  }
  return false;
}

UiImage* RoundedChild(UiObject& parent, const char* name, float radius, const ZvRgba& color) {
  UiObject* o = parent.AddChild(name);
  auto* img = o->AddComponent<UiImage>();
  img->SetSprite(ZvRound::Fill(radius));
  img->SetType(UiImage::Type::Sliced);
  img->SetPixelsPerUnitMultiplier(1);
  img->SetColor(color);
  img->SetRaycastTarget(false);
  return img;
}

// Controls keep min <= max; a design range given the wrong way round is swapped. The fill and
// handle are placed here too: the control moves them only when its value changes.
void SetRange(platform::UiSlider& s, const ZvWidget& w) {
  // A design range of 100 to 0 becomes 0..100. The value is set after the range, so the normalized
  // value is right for the anchors: 25 in 0..100 gives n = 0.25, the fill spans the left quarter
  // and the handle sits at its end.
  const float lo = Clean(w.minValue), hi = Clean(w.maxValue);
  s.SetRange(std::min(lo, hi), std::max(lo, hi));
  s.SetValue(Clean(w.initValue), Notify::No);
  const float n = s.NormalizedValue();
  if (UiObject* fill = s.FillRect()) fill->SetAnchors(Vec2(0, 0), Vec2(n, 1));
  if (UiObject* handle = s.HandleRect()) handle->SetAnchors(Vec2(n, 0), Vec2(n, 1));
}

}  // namespace

void ZvBuilders::BuildSlider(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  const ZvWidget& w = *rec.def;
  const bool seek = IsSeekSlider(f, w);
  // The callbacks below keep the record alive through this shared pointer, so it must be the
  // table's entry for this very record. A record that is not in the table gets none of the
  // slider's parts.
  std::shared_ptr<WidgetUI> self = f.Table().FindShared(rec.Id());
  if (self.get() != &rec) return;
  // Callbacks hold this handle and lock it on each call; once the factory is gone they do nothing.
  const ZvWidgetFactory::Handle fh = f.Self();

  // The invisible image takes the hits for the whole widget. The visible parts have raycasts off,
  // so a press on the bar or handle also lands here.
  auto* hit = go->AddComponent<UiImage>();
  hit->SetColor(ZvColor::Transparent);
  hit->SetRaycastTarget(true);
  auto* hooks = go->AddComponent<platform::UiPointerHandler>();
  hooks->onDown = [fh, self](platform::UiPointerEvent&) {
    ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
    if (!fp) return;
    // While this is set, ApplyRead leaves the value alone, so a device reply cannot pull the
    // handle away during a drag.
    self->dragging = true;
    fp->FireEvent(self->Id(), "down", ZvWidgetFactory::CurrentValue(*self));
  };
  hooks->onUp = [fh, self, seek](platform::UiPointerEvent&) {
    ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
    if (!fp) return;
    WidgetUI& r = *self;
    r.dragging = false;
    // Until this time ApplyRead compares readings with the slider's value and drops those too far
    // from it. The value text below is taken once, so the events of one release agree.
    r.slideFreezeUntil = fp->Now() + ZvStateDisplay::kSlideFreeze;
    const std::string v = ZvWidgetFactory::CurrentValue(r);
    // The value callback holds back "change" for a seek slider, so a drag seeks once, at its end,
    // before "up" and "click".
    if (seek) fp->FireEvent(r.Id(), "change", v);
    fp->FireEvent(r.Id(), "up", v);
    fp->FireEvent(r.Id(), "click", v);
  };

  const float H = std::max(Clean(w.h), 8.f);
  // H = 40 gives a bar 11.2 high; at H = 8 the floor of 6 replaces 2.24.
  const float T = std::max(0.28f * H, 6.f);
  UiImage* bg = RoundedChild(*go, "Bg", T / 2, ZvColor::Parse(w.offColor, ZvRgba(0.22f, 0.27f, 0.35f, 1)));
  UiObject* bgo = bg->Object();
  bgo->SetAnchors(Vec2(0, 0.5f), Vec2(1, 0.5f));
  bgo->SetPivot(Vec2(0.5f, 0.5f));
  bgo->SetAnchoredPosition(Vec2(0, 0));
  bgo->SetSizeDelta(Vec2(0, T));

  UiImage* fill = RoundedChild(*go, "Fill", T / 2, ZvColor::Parse(w.onColor, ZvColor::FallbackOn));
  UiObject* fillo = fill->Object();
  fillo->SetPivot(Vec2(0.5f, 0.5f));
  fillo->SetAnchoredPosition(Vec2(0, 0));
  // SetRange stretches the fill over the full height, so the delta is a difference: 40 + (11.2 -
  // 40) = 11.2, the bar's height.
  fillo->SetSizeDelta(Vec2(0, T - H));

  const float K = std::max(0.3f * H, 6.f);
  UiObject* handle = go->AddChild("Handle");
  auto* himg = handle->AddComponent<UiImage>();
  himg->SetSprite(ZvRound::Circle());
  himg->SetType(UiImage::Type::Simple);
  himg->SetColor(ZvRgba(1, 1, 1, 0.98f));
  himg->SetRaycastTarget(false);
  handle->SetPivot(Vec2(0.5f, 0.5f));
  handle->SetAnchoredPosition(Vec2(0, 0));
  // For H = 40, K is 12. The x anchors meet in one point, so the width is 24; the height is
  // stretched and needs 24 - 40 = -16 to become 24 as well. Otherwise the circle would be an oval.
  handle->SetSizeDelta(Vec2(2 * K, 2 * K - H));

  auto* s = go->AddComponent<platform::UiSlider>();
  s->SetFillRect(fillo);
  s->SetHandleRect(handle);
  SetRange(*s, w);
  rec.slider = s;
  // Taken from the control rather than the design, because SetRange may have swapped or bounded
  // the limits.
  f.Table().SetSliderMax(w.id, s->MaxValue());
  s->onValueChanged.AddForLife([fh, self, seek](float v) {
    ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
    if (!fp) return;
    WidgetUI& r = *self;
    // Labels follow during a drag for a seek slider too; only the event is held back.
    fp->Display().SyncSliderLabel(r.Id(), v);
    if (!seek) fp->FireEvent(r.Id(), "change", ZvWidgetFactory::ValueText(v, r.def.get()));
  });
  if (HasChangeAction(w, ZvActionKind::VxSeek)) f.Media().ProgressFollow(rec);
}

void ZvBuilders::BuildProgress(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  const ZvWidget& w = *rec.def;
  const float r = ZvLook::ClampRadius(w.radius, w.w, w.h);
  UiImage* bg =
      RoundedChild(*go, "Bg", r, ZvColor::Parse(w.offColor, ZvRgba(0.11764706f, 0.14901961f, 0.19607843f, 1)));
  ZvWidgetFactory::Stretch(*bg->Object(), 0);
  rec.img = bg;
  if (HasChangeAction(w, ZvActionKind::VxSeek)) f.Media().ProgressFollow(rec);
  UiImage* fill =
      RoundedChild(*go, "Fill", r, ZvColor::Parse(w.onColor, ZvRgba(0.23921569f, 0.7411765f, 0.9607843f, 1)));
  fill->Object()->SetPivot(Vec2(0.5f, 0.5f));
  fill->Object()->SetSizeDelta(Vec2(0, 0));
  auto* s = go->AddComponent<platform::UiSlider>();
  s->SetFillRect(fill->Object());
  s->SetInteractable(false);
  SetRange(*s, w);
  rec.slider = s;
  f.Table().SetSliderMax(w.id, s->MaxValue());
  platform::UiText* t = f.AddLabel(*go, w);
  ZvWidgetFactory::Stretch(*t->Object(), 0);
  t->SetAlignment(platform::TextAnchor::MiddleCenter);
  // The start value was set without notice and before the callback below exists, so the first text
  // is written here.
  t->SetText(ZvWidgetFactory::ValueText(s->Value(), &w));
  rec.txt = t;
  std::shared_ptr<WidgetUI> self = f.Table().FindShared(rec.Id());
  // A record that is not in the table keeps its finished bar, but its text gets no callback to
  // follow the value.
  if (self.get() != &rec) return;
  s->onValueChanged.AddForLife([self](float v) {
    if (auto* txt = self->txt.Get()) txt->SetText(ZvWidgetFactory::ValueText(v, self->def.get()));
  });
}
