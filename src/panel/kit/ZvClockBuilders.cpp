// Builders of the clock, date, countdown and Wi-Fi widgets and their timed routines.
#include <cmath>
#include <string>

#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBuilders.h"
#include "panel/kit/ZvClockWidgets.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvTime.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

using platform::UiWait;

namespace {

constexpr const char* kClockRoutine = "ZvClock";
constexpr const char* kCountdownRoutine = "ZvCountdown";
constexpr const char* kWifiRoutine = "ZvWifi";

// The record the factory keeps for rec; its routines hold it so it outlives a table rebuild.
std::shared_ptr<WidgetUI> Shared(ZvWidgetFactory& f, WidgetUI& rec) {
  std::shared_ptr<WidgetUI> self = rec.def ? f.Table().FindShared(rec.Id()) : nullptr;
  return self.get() == &rec ? self : nullptr;
}

// Unscaled time of the canvas the widget lives on.
double NowOf(const platform::UiObject& go) { return go.Canvas() ? go.Canvas()->FrameTime() : 0.0; }

}  // namespace

void ZvClockWidgets::Register(ZvWidgetFactory& f) {
  ZvWidgetFactory* fp = &f;
  f.RegisterBuilder(ZvWidgetType::Clock, [fp](WidgetUI& r) { BuildClock(*fp, r, true); });
  f.RegisterBuilder(ZvWidgetType::Date, [fp](WidgetUI& r) { BuildClock(*fp, r, false); });
  f.RegisterBuilder(ZvWidgetType::Countdown, [fp](WidgetUI& r) { BuildCountdown(*fp, r); });
  f.RegisterBuilder(ZvWidgetType::Wifi, [fp](WidgetUI& r) { BuildWifi(*fp, r); });
}

void ZvClockWidgets::BuildClock(ZvWidgetFactory& f, WidgetUI& rec, bool clock) {
  if (!rec.def) return;
  const ZvWidget& w = *rec.def;
  ZvBuilders::BaseFill(rec, ZvColor::Parse(w.fill, ZvColor::Transparent));
  f.Skin().AddLabelFor(rec, w);
  if (auto self = Shared(f, rec)) ClockTick(self, clock ? w.clockFormat : w.dateFormat);
}

void ZvClockWidgets::ClockTick(const std::shared_ptr<WidgetUI>& rec, std::string tmpl) {
  platform::UiObject* go = rec->go.Get();
  if (!go) return;
  auto step = [rec, tmpl = std::move(tmpl)] {
    if (!rec->go) return UiWait::Done();
    // Set only when it changes (a clock of seconds changes every other step), so a step that
    // shows the same text repaints nothing.
    if (auto* t = rec->txt.Get()) {
      std::string text = ZvTime::Format(tmpl);
      if (text != t->Text()) t->SetText(std::move(text));
    }
    return UiWait::Seconds(kClockEvery);
  };
  step();  // the text is right from the first frame
  go->StartRoutine(kClockRoutine, UiWait::Seconds(kClockEvery), std::move(step));
}

void ZvClockWidgets::BuildCountdown(ZvWidgetFactory& f, WidgetUI& rec) {
  if (!rec.def) return;
  const ZvWidget& w = *rec.def;
  ZvBuilders::BaseFill(rec, ZvColor::Parse(w.fill, ZvColor::Transparent));
  if (auto* img = rec.img.Get()) img->SetRaycastTarget(false);
  f.Skin().AddLabelFor(rec, w);
  if (auto self = Shared(f, rec)) CountdownTick(f, self);
}

void ZvClockWidgets::CountdownTick(ZvWidgetFactory& f, const std::shared_ptr<WidgetUI>& rec) {
  platform::UiObject* go = rec->go.Get();
  if (!go) return;
  // Every build starts from the full length; the state lives as long as the routine.
  auto state = std::make_shared<ZvCountdownState>(ZvCountdownState::Start(rec->def->countdownSec, NowOf(*go)));
  const ZvWidgetFactory::Handle fh = f.Self();
  auto step = [fh, rec, state] {
    platform::UiObject* obj = rec->go.Get();
    if (!obj) return UiWait::Done();
    const ZvCountdownState::Step s = state->Advance(NowOf(*obj));
    if (s.show) {
      if (auto* t = rec->txt.Get()) t->SetText(CountdownText(rec->def->text, s.left, rec->def->countdownFmt));
    }
    // After firing the routine goes on showing 0 until the object goes.
    if (s.fire)
      if (ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh)) fp->FireEvent(rec->Id(), "finish", "");
    return UiWait::Seconds(kCountdownEvery);
  };
  step();
  go->StartRoutine(kCountdownRoutine, UiWait::Seconds(kCountdownEvery), std::move(step));
}

void ZvClockWidgets::BuildWifi(ZvWidgetFactory& f, WidgetUI& rec) {
  if (!rec.def) return;
  ZvBuilders::BaseFill(rec, ZvColor::Transparent);
  platform::UiImage* icon = f.Skin().EnsureImageLayer(rec);
  if (!icon) return;
  icon->SetSprite(WifiSprite());
  icon->SetType(platform::UiImage::Type::Simple);
  icon->SetPreserveAspect(true);
  f.Skin().ApplyImageMask(rec, false);
  if (auto self = Shared(f, rec)) WifiTick(self, *icon, rec.def->onColor, rec.def->offColor);
}

void ZvClockWidgets::WifiTick(const std::shared_ptr<WidgetUI>& rec, platform::UiImage& icon, const std::string& onColor,
                              const std::string& offColor) {
  platform::UiObject* go = rec->go.Get();
  if (!go) return;
  const ZvRgba on = ZvColor::Parse(onColor, kWifiOnFallback);
  const ZvRgba off = ZvColor::Parse(offColor, kWifiOffFallback);
  platform::UiRef<platform::UiImage> iconRef(&icon);
  auto step = [rec, iconRef, on, off] {
    platform::UiObject* obj = rec->go.Get();
    if (!obj) return UiWait::Done();
    if (platform::UiImage* img = iconRef.Get()) {
      const double now = NowOf(*obj);
      // Connected, the colour stays: it is set again only when it changes.
      const ZvRgba c = WifiColor(WifiConnected(now), on, off, now);
      if (!(c == img->GetColor())) img->SetColor(c);
    }
    return UiWait::NextFrame();
  };
  step();
  go->StartRoutine(kWifiRoutine, UiWait::NextFrame(), std::move(step));
}
