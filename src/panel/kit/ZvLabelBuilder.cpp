// Labels, readouts, images, group and scroll-list frames, and the scroll viewport's content layer.
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBoxSeam.h"
#include "panel/kit/ZvBuilders.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSlider.h"

using platform::UiObject;

// Builds what a widget record shows, laying down the base fill before adding a label or picture.
// The builders need rec.def to be set, while EnsureBoxContent returns null without it. That method
// makes the clipped content layer on demand and returns the same layer on later calls.
void ZvBuilders::BuildLabel(ZvWidgetFactory& f, WidgetUI& rec) {
  const ZvWidget& w = *rec.def;
  BaseFill(rec, ZvColor::Parse(w.fill, ZvColor::Transparent));
  f.Skin().AddLabelFor(rec, w);
  if (w.text.find('{') != std::string::npos && !w.vxOwner.empty()) f.Media().LabelFollow(rec);
  // A label whose parent is a slider takes the slider's present value at once instead of waiting
  // for a change.
  if (WidgetUI* parent = f.Table().Find(w.parentId);
      parent && parent->def && parent->def->type == ZvWidgetType::Slider) {
    if (auto* s = parent->slider.Get()) f.Display().SyncSliderLabel(w.parentId, s->Value());
  }
}

void ZvBuilders::BuildImage(ZvWidgetFactory& f, WidgetUI& rec) {
  BaseFill(rec, ZvColor::Parse(rec.def->fill, ZvColor::Transparent));
  ApplyPicture(f, rec, true);
}

void ZvBuilders::BuildReadout(ZvWidgetFactory& f, WidgetUI& rec) {
  BaseFill(rec, ZvColor::Parse(rec.def->fill, ZvRgba(0.086f, 0.11f, 0.15f, 1)));
  f.Skin().AddLabelFor(rec, *rec.def);
}

void ZvBuilders::BuildFrame(ZvWidgetFactory& f, WidgetUI& rec) {
  const ZvWidget& w = *rec.def;
  BaseFill(rec, ZvColor::Parse(w.fill, ZvColor::FallbackFill));
  // The layer is made only for a picture that loads: a frame without one has no image layer.
  if (!w.image.empty() && f.SpriteOf(w.image)) ApplyPicture(f, rec, false);
  // Scroll lists come through here too, but only a group shows its text.
  if (w.type == ZvWidgetType::Group && !w.text.empty()) f.Skin().AddLabelFor(rec, w);
}

UiObject* ZvBuilders::EnsureBoxContent(ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go || !rec.def) return nullptr;
  // While the layer lives, nothing below runs again. If it is gone, a new one is made, which is
  // why the mask is looked for before being added.
  if (UiObject* c = rec.content.Get()) return c;
  if (!go->GetComponent<platform::UiRectMask>()) go->AddComponent<platform::UiRectMask>();
  UiObject* content = go->AddChild("Content");
  content->Stretch();
  content->SetLocalScale(platform::Vec2(1, 1));
  // Stored before AdoptContent, which is handed only the record.
  rec.content = content;
  f.Boxes().AdoptContent(rec);
  return content;
}
