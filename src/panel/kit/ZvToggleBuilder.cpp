// Toggles with their knob, and indicators with their glow and picture layer.
#include <algorithm>

#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBuilders.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiToggle.h"

using platform::UiImage;
using platform::UiObject;
using platform::Vec2;

// Builds the child objects of two widget types and stores them in the widget's record, then lets
// the display step draw the off state. Both builders return early when the record's object is
// gone. A toggle also gets a listener that redraws the record and reports each change as events.
// That listener needs the record to be in the factory's table before the builder runs, while an
// indicator sends no events here.
void ZvBuilders::BuildToggle(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  const ZvWidget& w = *rec.def;
  BaseFill(rec, ZvColor::Parse(w.offColor, ZvColor::FallbackFill));
  if (!w.text.empty()) f.Skin().AddLabelFor(rec, w);
  UiObject* knob = go->AddChild("Knob");
  auto* kimg = knob->AddComponent<UiImage>();
  kimg->SetSprite(ZvRound::Circle());
  kimg->SetType(UiImage::Type::Simple);
  kimg->SetColor(ZvRgba(1, 1, 1, 0.96f));
  kimg->SetRaycastTarget(false);
  rec.knob = knob;
  auto* tg = go->AddComponent<platform::UiToggle>();
  // Set before the listener is attached and without notifying, so building a toggle reports no
  // change.
  tg->SetIsOn(false, platform::Notify::No);
  rec.toggle = tg;
  std::shared_ptr<WidgetUI> self = f.Table().FindShared(rec.Id());
  const ZvWidgetFactory::Handle fh = f.Self();
  // The listener needs shared ownership of the record, which only the table can give here. A
  // record that is not the table's current one for its id gets no listener.
  if (self.get() == &rec) {
    tg->onValueChanged.AddForLife([fh, self](bool on) {
      // The listener holds a handle, not the factory itself, so a change arriving after the
      // factory is destroyed does nothing.
      ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
      if (!fp) return;
      WidgetUI& r = *self;
      fp->Display().ApplyToggleVisual(r, on);
      const std::string v = on ? "1" : "0";
      fp->FireEvent(r.Id(), "click", v);
      fp->FireEvent(r.Id(), "change", v);
      fp->FireEvent(r.Id(), on ? "on" : "off", "");
    });
  }
  f.Display().ApplyToggleVisual(rec, false);
}

void ZvBuilders::BuildIndicator(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  const ZvWidget& w = *rec.def;
  UiObject* glow = go->AddChild("Glow");
  glow->SetAnchors(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
  glow->SetPivot(Vec2(0.5f, 0.5f));
  glow->SetAnchoredPosition(Vec2(0, 0));
  // The glow is a square 1.16 times the shorter side: a 100 x 40 widget gets 46.4. A negative size
  // ends up as 0.
  const float side = std::clamp(1.16f * std::min(ZvFinite(w.w), ZvFinite(w.h)), 0.f, 1e6f);
  glow->SetSizeDelta(Vec2(side, side));
  auto* gimg = glow->AddComponent<UiImage>();
  gimg->SetSprite(ZvRound::Glow());
  gimg->SetType(UiImage::Type::Simple);
  gimg->SetRaycastTarget(false);
  gimg->SetColor(ZvRgba(1, 1, 1, 0));
  rec.glow = gimg;
  UiObject* fill = go->AddChild("Fill");
  ZvWidgetFactory::Stretch(*fill, 0);
  auto* fimg = fill->AddComponent<UiImage>();
  fimg->SetType(UiImage::Type::Sliced);
  fimg->SetPixelsPerUnitMultiplier(1);
  fimg->SetColor(ZvColor::Parse(w.offColor, ZvColor::FallbackFill));
  rec.img = fimg;
  if (UiImage* layer = f.Skin().EnsureImageLayer(rec)) {
    layer->SetType(UiImage::Type::Sliced);
    layer->SetPixelsPerUnitMultiplier(1);
    layer->SetRaycastTarget(false);
    layer->SetEnabled(false);
  }
  if (!w.text.empty()) f.Skin().AddLabelFor(rec, w);
  f.Display().ApplyIndicatorImage(rec, false);
}
