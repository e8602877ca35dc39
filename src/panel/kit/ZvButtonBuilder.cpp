// Buttons and lock buttons, the pointer events of every widget, and the shared picture handling.
#include <memory>

#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBoxSeam.h"
#include "panel/kit/ZvBuilders.h"
#include "panel/kit/ZvEffects.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/gfx/Sprite.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiPointer.h"

using platform::UiImage;
using platform::UiObject;

// Builds push and latching buttons and raises their events, with fill and picture helpers that
// other builders can use. BuildButton lays the fill, then the picture, the label and the click
// handler, while AddPointerEvents adds the press and release hooks. The handlers meet in the
// record's press and latch flags, which they set before asking the skin to refresh the look. They
// hold the record by shared pointer but lock the factory handle on each event, and do nothing once
// the factory is gone.
void ZvBuilders::BaseFill(WidgetUI& rec, const ZvRgba& color) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  UiImage* img = go->GetOrAddComponent<UiImage>();
  img->SetType(UiImage::Type::Sliced);
  img->SetPixelsPerUnitMultiplier(1);
  img->SetColor(color);
  rec.img = img;
}

// Expects BaseFill to have run when the widget has a fill: a shown picture sets that fill's alpha
// to 0, keeping its red, green and blue. Without a picture the layer is disabled and the fill
// stays as it was.
bool ZvBuilders::ApplyPicture(ZvWidgetFactory& f, WidgetUI& rec, bool transparentWithout) {
  const ZvWidget& w = *rec.def;
  auto pic = f.SpriteOf(w.image);
  UiImage* layer = f.Skin().EnsureImageLayer(rec);
  if (!layer) return false;
  const bool shown = pic != nullptr;
  if (shown) ZvSkin::SetLayerPicture(*layer, w, std::move(pic));
  layer->SetEnabled(shown);
  // Pointer hits pass through the picture to the widget's own object, where the button and the
  // pointer hooks sit.
  layer->SetRaycastTarget(false);
  layer->SetColor(!shown && transparentWithout ? ZvColor::Transparent : ZvSkin::ImageTintOf(&w, ZvColor::White));
  if (shown) {
    if (auto* img = rec.img.Get()) img->SetColor(img->GetColor().WithAlpha(0));
  }
  f.Skin().ApplyImageMask(rec, shown);
  return shown;
}

void ZvBuilders::BuildButton(ZvWidgetFactory& f, WidgetUI& rec, bool latching) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  const ZvWidget& w = *rec.def;
  BaseFill(rec, ZvColor::Parse(w.fill, ZvColor::FallbackFill));
  ApplyPicture(f, rec, false);
  // The click scale grows from the centre; keep the rectangle where it is.
  const platform::Vec2 lo = go->OffsetMin(), hi = go->OffsetMax();
  go->SetPivot(platform::Vec2(0.5f, 0.5f));
  go->SetOffsetMin(lo);
  go->SetOffsetMax(hi);
  auto* btn = go->AddComponent<platform::UiButton>();
  rec.btn = btn;
  f.Skin().AddLabelFor(rec, w);

  std::shared_ptr<WidgetUI> self = f.Table().FindShared(rec.Id());
  // The click handler needs the shared record, so rec must already be in the factory's table under
  // its id.
  if (self.get() != &rec) return;
  const ZvWidgetFactory::Handle fh = f.Self();
  btn->onClick.AddForLife([fh, self, latching] {
    ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
    if (!fp) return;
    WidgetUI& r = *self;
    const ZvWidget& d = *r.def;
    const double now = fp->Now();
    // Tested before the cool-down, so a click dropped after a drag does not start one. With a drag
    // step at 10.0, a click at 10.2 is dropped and one at 10.3 counts.
    if (now - fp->Boxes().DraggedAt() < kClickAfterBoxDrag) return;
    if (d.coolMs >= 1) {
      // With coolMs 500 a click at 10.0 blocks others until 10.5; a click at exactly 10.5 passes.
      if (r.coolUntil > now) return;
      r.coolUntil = now + d.coolMs / 1000.0;
    }
    if (latching) {
      r.press = false;
      r.latch = !r.latch;
      // A latched button rests at its click scale when it animates; otherwise it goes back to 1.
      fp->Effects().BtnAnimate(r, r.latch && d.clickAnim ? d.clickScale : 1.f);
      fp->Skin().ApplyButtonFx(r);
      const std::string v = r.latch ? "1" : "0";
      fp->FireEvent(d.id, "click", v);
      fp->FireEvent(d.id, "change", v);
      fp->FireEvent(d.id, r.latch ? "on" : "off", "");
    } else {
      fp->FireEvent(d.id, "click", ZvWidgetFactory::CurrentValue(r));
    }
  });
  f.Skin().ApplyButtonFx(rec);
}

void ZvBuilders::AddPointerEvents(ZvWidgetFactory& f, const std::shared_ptr<WidgetUI>& rec) {
  UiObject* go = rec->go.Get();
  if (!go) return;
  auto* h = go->AddComponent<platform::UiPointerHandler>();
  const ZvWidgetFactory::Handle fh = f.Self();
  std::shared_ptr<WidgetUI> self = rec;
  h->onDown = [fh, self](platform::UiPointerEvent&) {
    ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
    if (!fp) return;
    WidgetUI& r = *self;
    if (r.locked) return;
    const ZvWidget& d = *r.def;
    // Other widget types still raise "down" and "up", but have no press flag or scale to change.
    if (ZvLook::IsButtonLike(d.type)) {
      r.press = true;
      fp->Effects().BtnAnimate(r, d.clickAnim ? d.clickScale : 1.f);
    }
    fp->Skin().ApplyButtonFx(r);
    fp->FireEvent(d.id, "down", ZvWidgetFactory::CurrentValue(r));
  };
  h->onUp = [fh, self](platform::UiPointerEvent&) {
    ZvWidgetFactory* fp = ZvWidgetFactory::Lock(fh);
    if (!fp) return;
    WidgetUI& r = *self;
    if (r.locked) return;
    const ZvWidget& d = *r.def;
    if (ZvLook::IsButtonLike(d.type)) {
      r.press = false;
      // Releasing a latched lock button must not shrink it back to 1, or it would lose its latched
      // size.
      const bool stay = d.type == ZvWidgetType::LockButton && r.latch && d.clickAnim;
      fp->Effects().BtnAnimate(r, stay ? d.clickScale : 1.f);
    }
    fp->Skin().ApplyButtonFx(r);
    fp->FireEvent(d.id, "up", ZvWidgetFactory::CurrentValue(r));
  };
}
