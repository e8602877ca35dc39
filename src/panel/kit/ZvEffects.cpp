// Per-frame widget motion: the button press fade and cool-down, the click scale, the ambient effects.
#include "panel/kit/ZvEffects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvFx.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiObject.h"

using platform::UiObject;
using platform::Vec2;

namespace {
constexpr const char* kScaleRoutine = "ZvClickScale";
}

void ZvEffects::UpdateButtonFade() {
  const auto& buttons = _f.Table().Buttons();
  if (buttons.empty()) return;
  const double now = _f.Now();
  const double dt = _f.DeltaTime();
  for (const auto& rec : buttons) {
    const ZvWidget& w = *rec->def;
    const bool cooling = w.coolMs > 0 && rec->coolUntil > now;
    const bool lock = cooling || rec->disabled;
    if (cooling != rec->coolNow || lock != rec->locked) {
      rec->coolNow = cooling;
      _f.Skin().ApplyLockState(*rec, lock);
      _f.Skin().ApplyButtonFx(*rec);
    }
    const bool on = w.type == ZvWidgetType::LockButton ? rec->latch : rec->press;
    const float target = on ? 1.f : 0.f;
    if (std::fabs(rec->pressK - target) >= 0.001f) {
      rec->pressK = ZvLook::StepPressK(rec->pressK, target, dt, w.clickMs);
      _f.Skin().ApplyButtonFx(*rec);
    }
  }
}

void ZvEffects::ApplyFx() {
  const auto& moving = _f.Table().Effects();
  if (moving.empty()) return;
  const double t = _f.Now();
  // Each value is set only when it differs from the one in place, so an effect at rest (a blink
  // in one of its halves, a float at its turning point) repaints nothing.
  for (const auto& rec : moving) {
    UiObject* go = rec->go.Get();
    if (!go) continue;
    const ZvWidget& w = *rec->def;
    const FxOut out = ZvFx::EvalWidgetFx(w.fx, t, w.fxSpeed, w.fxAmount);
    if (out.alpha != 1 || rec->fxGroup) {
      if (!rec->fxGroup) rec->fxGroup = ZvSkin::AlphaGroupOf(*go, out.alpha != 1);
      auto* g = rec->fxGroup.Get();
      if (g && g->Alpha() != std::clamp(out.alpha, 0.f, 1.f)) g->SetAlpha(out.alpha);
    }
    if (rec->animCo == 0) {
      if (out.scale != 1) {
        go->SetLocalScale(Vec2(out.scale, out.scale));
      } else if (go->LocalScale().x != 1) {
        go->SetLocalScale(Vec2(1, 1));
      }
    }
    // The shift is in the toolkit's units (y up): the rectangle moves by the change from last
    // frame's shift, so it returns to its place when the shift does.
    if (out.dy != rec->fxLastDy) {
      const Vec2 step(0, out.dy - rec->fxLastDy);
      go->SetOffsetMin(go->OffsetMin() + step);
      go->SetOffsetMax(go->OffsetMax() + step);
      rec->fxLastDy = out.dy;
    }
  }
}

void ZvEffects::BtnAnimate(WidgetUI& rec, float target) {
  if (!rec.def || !ZvLook::IsButtonLike(rec.def->type)) return;
  if (!rec.def->clickAnim || rec.def->clickMs <= 0) return;
  ScaleTo(rec, target, rec.def->clickMs / 1000.0);
}

void ZvEffects::ScaleTo(WidgetUI& rec, float target, double duration) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  if (rec.animCo != 0) go->StopRoutine(rec.animCo);
  target = ZvFinite(target, 1.f);
  struct State {
    float from = 1;
    double elapsed = 0;
  };
  auto st = std::make_shared<State>();
  st->from = go->LocalScale().x;
  // The routine holds the record weakly (none when the table holds another record of that id): it
  // ends quietly once the widget or its record is gone.
  std::shared_ptr<WidgetUI> shared = _f.Table().FindShared(rec.Id());
  std::weak_ptr<WidgetUI> weak;
  if (shared.get() == &rec) weak = shared;
  platform::UiRef<UiObject> ref = go;
  const ZvWidgetFactory::Handle fh = _f.Self();
  auto step = [st, ref, target, duration, fh, weak]() -> platform::UiWait {
    UiObject* o = ref.Get();
    ZvWidgetFactory* f = ZvWidgetFactory::Lock(fh);
    if (!o || !f) return platform::UiWait::Done();
    st->elapsed += f->DeltaTime();
    if (st->elapsed < duration) {
      const float s = ZvLook::EaseOut(st->from, target, st->elapsed / duration);
      o->SetLocalScale(Vec2(s, s));
      return platform::UiWait::NextFrame();
    }
    o->SetLocalScale(Vec2(target, target));
    if (const std::shared_ptr<WidgetUI> r = weak.lock()) r->animCo = 0;

    return platform::UiWait::Done();
  };
  // The first step runs one frame from now; the current scale stays until then.
  rec.animCo = go->StartRoutine(kScaleRoutine, platform::UiWait::NextFrame(), step);
}
