// Shows device states and read values on built widgets; slider value labels; the slider maximum query.
#include "panel/kit/ZvStateDisplay.h"

#include <algorithm>
#include <cmath>

#include "devices/ZvDeviceControl.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/gfx/Sprite.h"
#include "platform/text/Number.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"

using platform::Notify;
using platform::UiObject;
using platform::Vec2;

namespace {

// Puts device states and readings on built widgets, found by id in the factory's table; unknown
// ids are ignored. ApplyState first draws the toggle or indicator look, then lays the binding's
// colours, text and picture over it. ApplyRead updates text, range and value, and passes the value
// on to the labels placed on the slider. Controls are set without notice, so a device reply does
// not come back as a user's change, and the visuals and labels are therefore updated directly. A
// repeating routine refreshes slider labels as well.
platform::UiText* FirstTextIn(UiObject& obj) {
  if (auto* t = obj.GetComponent<platform::UiText>()) return t;
  for (int i = 0; i < obj.ChildCount(); ++i) {
    if (auto* t = FirstTextIn(*obj.Child(i))) return t;
  }
  return nullptr;
}

bool HasPlaceholder(const std::string& s) {
  return s.find("{value}") != std::string::npos || s.find("{v}") != std::string::npos ||
         s.find("{time}") != std::string::npos;
}

}  // namespace

void ZvStateDisplay::ApplyState(const std::string& id, bool on, const std::string& text, const std::string& fill,
                                const std::string& image) {
  WidgetUI* rec = _f.Table().Find(id);
  if (!rec || !rec->def) return;
  const ZvWidget& w = *rec->def;
  const ZvStateBind& b = w.bind;
  // Copies, because a non-empty argument replaces them: with onTrueText "On" and text "Running",
  // the widget shows "Running". The text colour has no such argument and stays a reference.
  std::string F = on ? b.onTrueFill : b.onFalseFill;
  std::string T = on ? b.onTrueText : b.onFalseText;
  std::string I = on ? b.onTrueImage : b.onFalseImage;
  const std::string& C = on ? b.onTrueTextColor : b.onFalseTextColor;
  if (!fill.empty()) F = fill;
  if (!text.empty()) T = text;
  if (!image.empty()) I = image;

  if (auto* tg = rec->toggle.Get()) {
    tg->SetIsOn(on, Notify::No);
    ApplyToggleVisual(*rec, on);
  }
  if (w.type == ZvWidgetType::Indicator) ApplyIndicatorVisual(*rec, on);
  const bool progress = w.type == ZvWidgetType::Progress;
  const bool noPicture = I.empty() || progress;

  if (auto* img = rec->img.Get()) {
    // A fill colour counts only when no picture is named. With neither, a toggle or indicator
    // returns to its design colour, so the fill of an earlier state does not linger. A colour that
    // does not parse leaves the present one.
    if (!F.empty() && !progress && I.empty()) {
      img->SetColor(ZvColor::Parse(F, img->GetColor()));
    } else if (F.empty() && I.empty() && (w.type == ZvWidgetType::Toggle || w.type == ZvWidgetType::Indicator)) {
      img->SetColor(on ? ZvColor::Parse(w.onColor, ZvColor::FallbackOn)
                       : ZvColor::Parse(w.offColor, ZvColor::FallbackFill));
    }
  }
  if (auto* t = rec->txt.Get()) {
    if (!T.empty() && !progress) t->SetText(T);
    if (!C.empty()) t->SetColor(ZvColor::Parse(C, t->GetColor()));
  }
  if (noPicture) return;
  auto pic = _f.SpriteOf(I);
  // The separate picture layer is preferred; without one the picture goes on the main image
  // itself. If it cannot be loaded, the images stay as they are.
  platform::UiImage* target = rec->img2 ? rec->img2.Get() : rec->img.Get();
  if (pic && target) {
    target->SetSprite(pic);
    target->SetType(platform::UiImage::Type::Sliced);
    target->SetEnabled(true);
    // The background would show behind the picture, so its alpha goes to 0. When the main image is
    // the target this must not happen, or the picture itself would vanish.
    if (auto* img = rec->img.Get(); img && img != target) img->SetColor(img->GetColor().WithAlpha(0));
    _f.Skin().ApplyImageMask(*rec, true);
  }
}

void ZvStateDisplay::ApplyRead(const std::string& id, const std::string& text, const std::string& textColor,
                               bool hasValue, double value, bool hasSpan, double span) {
  WidgetUI* rec = _f.Table().Find(id);
  if (!rec || !rec->def) return;
  const ZvWidget& w = *rec->def;
  if (auto* t = rec->txt.Get()) {
    if (!text.empty()) {
      // The template is the design text, not the label's present text, so its placeholders are
      // still there for the next reading.
      t->SetText(!w.text.empty() && HasPlaceholder(w.text) ? ZvDeviceControl::SubstValue(w.text, text) : text);
    }
    // A reading without a colour brings back the design's text colour after one that had its own.
    t->SetColor(ZvColor::Parse(textColor.empty() ? w.textColor : textColor, t->GetColor()));
  }
  auto* s = rec->slider.Get();
  if (!s) return;
  const float before = s->Value();
  // The span is used as the new maximum, with the minimum kept: a minimum of 0 and a span of 240
  // give 0..240. This comes before the value, which may lie above the old maximum, and the
  // published maximum is updated with it.
  if (hasSpan && span > 0 && std::isfinite(span)) {
    s->SetRange(s->MinValue(), static_cast<float>(span));
    _f.Table().SetSliderMax(id, s->MaxValue());
  }
  bool applied = false;
  if (hasValue && !rec->dragging && std::isfinite(value)) {
    applied = true;
    if (_f.Now() < rec->slideFreezeUntil) {
      // After a release at 50 the tolerance is 0.05 * 51 = 2.55: a reading of 48 is taken and ends
      // the freeze, 40 is dropped and the freeze goes on. The + 1 leaves a tolerance of 0.05 at 0.
      const double cur = s->Value();
      // Still travelling from before the move: dropped.
      applied = std::fabs(value - cur) <= 0.05 * (std::fabs(cur) + 1);
      if (applied) rec->slideFreezeUntil = 0;
    }
  }
  if (applied) {
    s->SetValue(static_cast<float>(value), Notify::No);
    SyncSliderLabel(id, value);
  }
  // A progress bar's value text shows the value the bar moved to (no "change" is raised).
  if (w.type == ZvWidgetType::Progress && (applied || s->Value() != before)) {
    if (auto* t = rec->txt.Get()) t->SetText(ZvWidgetFactory::ValueText(s->Value(), &w));
  }
}

float ZvStateDisplay::MaxValueOf(std::string_view id, float designMax) const { return _f.MaxValueOf(id, designMax); }

void ZvStateDisplay::SyncSliderLabel(const std::string& sliderId, double value) {
  for (const auto& rec : _f.Table().ChildrenOf(sliderId)) {
    // A label without a known text is searched once, the object itself first and then its children
    // in depth; the find is kept in the record.
    if (!rec->txt) {
      if (UiObject* go = rec->go.Get()) rec->txt = FirstTextIn(*go);
    }
    if (auto* t = rec->txt.Get()) t->SetText(platform::FormatNumber(value, "0.##", 7) + rec->def->valueSuffix);
  }
}

// Catches up labels of sliders that moved without notice, such as when the builder set the start
// value.
void ZvStateDisplay::RefreshAllSliderLabels() {
  for (const auto& rec : _f.Table().Sliders()) {
    if (auto* s = rec->slider.Get()) SyncSliderLabel(rec->Id(), s->Value());
  }
}

uint64_t ZvStateDisplay::StartSliderLabelTick(UiObject& owner) {
  // The routine holds a handle instead of this object, so a tick after the factory is gone does
  // nothing.
  const ZvWidgetFactory::Handle fh = _f.Self();
  return owner.StartRepeating("ZvSliderLabels", platform::UiWait::Seconds(kLabelPeriod), [fh] {
    if (ZvWidgetFactory* f = ZvWidgetFactory::Lock(fh)) f->Display().RefreshAllSliderLabels();
  });
}

void ZvStateDisplay::ApplyToggleVisual(WidgetUI& rec, bool on) {
  if (!rec.def) return;
  const ZvWidget& w = *rec.def;
  if (auto* img = rec.img.Get()) {
    img->SetColor(on ? ZvColor::Parse(w.onColor, ZvColor::FallbackOn)
                     : ZvColor::Parse(w.offColor, ZvColor::FallbackFill));
  }
  if (UiObject* knob = rec.knob.Get()) {
    // H = 40 gives a knob of 32 whose centre lies 20 from the left edge when off and 20 from the
    // right when on, leaving a gap of 4 around it.
    const float H = std::max(std::clamp(ZvFinite(w.h), -1e6f, 1e6f), 8.f);
    const float side = std::max(H - 8, 6.f);
    knob->SetPivot(Vec2(0.5f, 0.5f));
    knob->SetAnchors(on ? Vec2(1, 0.5f) : Vec2(0, 0.5f), on ? Vec2(1, 0.5f) : Vec2(0, 0.5f));
    knob->SetSizeDelta(Vec2(side, side));
    knob->SetAnchoredPosition(Vec2(on ? -H / 2 : H / 2, 0));
  }
}

void ZvStateDisplay::ApplyIndicatorVisual(WidgetUI& rec, bool on) {
  if (!rec.def) return;
  const ZvWidget& w = *rec.def;
  if (auto* glow = rec.glow.Get()) {
    const ZvRgba c = ZvColor::Parse(on ? w.onColor : w.offColor, ZvColor::FallbackOn);
    // Off does not disable the glow; alpha 0 hides it.
    glow->SetColor(c.WithAlpha(on ? 0.22f : 0.f));
  }
  ApplyIndicatorImage(rec, on);
}

void ZvStateDisplay::ApplyIndicatorImage(WidgetUI& rec, bool on) {
  auto* layer = rec.img2.Get();
  if (!layer || !rec.def) return;
  const ZvWidget& w = *rec.def;
  const std::string& hash = on ? w.onImage : w.offImage;
  auto pic = hash.empty() ? nullptr : _f.SpriteOf(hash);
  // An empty hash and a picture that cannot be loaded are treated alike: the layer is switched off
  // and the background gets alpha 1 again.
  const bool has = pic != nullptr;
  layer->SetEnabled(has);
  if (has) {
    layer->SetSprite(std::move(pic));
    // The tint is the picture's opacity on plain white: 0.5 shows it half transparent, and 1.7 is
    // held to 1.
    layer->SetColor(ZvRgba(1, 1, 1, std::clamp(ZvFinite(w.imageTint, 1.f), 0.f, 1.f)));
  }
  if (auto* img = rec.img.Get()) img->SetColor(img->GetColor().WithAlpha(has ? 0.f : 1.f));
  // Called without a picture too, so the clipping follows the layer in both directions.
  _f.Skin().ApplyImageMask(rec, has);
}
