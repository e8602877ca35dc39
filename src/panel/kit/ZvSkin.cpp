// The common look of built widgets: rounded fill, border ring, opacity, the clipped image layer,
// button colours, run-time show/hide/disable overrides, the input lock and click-through.
#include "panel/kit/ZvSkin.h"

#include <algorithm>
#include <cmath>

#include "model/ZvLog.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvLook.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvRoundMask.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/gfx/Sprite.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

using platform::UiAlphaGroup;
using platform::UiImage;
using platform::UiObject;

namespace {

// Dresses built widgets from their definitions and run-time state. ApplySkin sets the fill, ring
// and opacity, while ApplyButtonFx picks colours and picture from the state in the record and then
// brings the picture's mask in line. Overrides are stored by widget id first and applied to the
// record from there, so they can be applied again to a record built later. Child layers are looked
// up by name before they are added, which lets repeated calls reuse them.
void SetSliced(UiImage& img, std::shared_ptr<platform::Sprite> sprite) {
  img.SetSprite(std::move(sprite));
  img.SetType(UiImage::Type::Sliced);
  img.SetPixelsPerUnitMultiplier(1);
  img.SetPreserveAspect(false);
}

void ForEachGraphic(UiObject& obj, const std::function<void(platform::UiGraphic&)>& fn) {
  for (const auto& c : obj.Components()) {
    if (auto* g = dynamic_cast<platform::UiGraphic*>(c.get())) fn(*g);
  }
  for (int i = 0; i < obj.ChildCount(); ++i) ForEachGraphic(*obj.Child(i), fn);
}

}  // namespace

// With create false the result may be null; callers use that to reset a group without adding one
// to widgets that never needed it.
UiAlphaGroup* ZvSkin::AlphaGroupOf(UiObject& obj, bool create) {
  if (auto* g = obj.GetComponent<UiAlphaGroup>()) return g;
  return create ? obj.AddComponent<UiAlphaGroup>() : nullptr;
}

void ZvSkin::ApplySkin(WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go || !rec.def) return;
  const ZvWidget& w = *rec.def;
  bool clamped = false;
  const float r = ZvLook::SkinRadius(w.type, w.radius, w.w, w.h, &clamped);
  if (clamped) {
    // Converting a float beyond the range of long long is undefined, so the value is limited
    // first. Decimals are dropped for the log: 7.9 shows as 7.
    auto cut = [](float v) { return static_cast<long long>(std::clamp<double>(ZvFinite(v), -9e15, 9e15)); };
    ZvLog::I("圆角夹取: {0} -> {1}（控件 {2}x{3} 短边一半）", cut(w.radius), cut(r), cut(w.w), cut(w.h));
  }
  const float bw = ZvLook::BorderWidth(w.type, w.borderWidth, w.w, w.h);
  if (auto* img = rec.img.Get()) SetSliced(*img, ZvRound::Fill(r));
  if (bw > 0.01f) {
    if (UiImage* border = EnsureBorder(rec)) {
      SetSliced(*border, ZvRound::Ring(r, bw));
      border->SetColor(ZvColor::Parse(w.borderColor, ZvRgba(0.22f, 0.27f, 0.35f, 1)));
      border->SetEnabled(true);
    }
  } else if (auto* border = rec.border.Get()) {
    // The ring is only switched off, so a later skin with a border can use it again.
    border->SetEnabled(false);
  }
  const float o = std::clamp(ZvFinite(w.opacity, 1.f), 0.f, 1.f);
  if (o < 0.999f) {
    AlphaGroupOf(*go, true)->SetAlpha(o);
  } else if (auto* g = AlphaGroupOf(*go, false)) {
    // An existing group may hold the opacity of an earlier skin, or may have been added by a lock,
    // so it is set back to opaque rather than removed.
    g->SetAlpha(1);
  }
}

UiImage* ZvSkin::EnsureBorder(WidgetUI& rec) {
  if (auto* b = rec.border.Get()) return b;
  UiObject* go = rec.go.Get();
  if (!go) return nullptr;
  UiObject* child = go->Find("Border");
  if (!child) {
    child = go->AddChild("Border");
    ZvWidgetFactory::Stretch(*child, 0);
  }
  UiImage* img = child->GetOrAddComponent<UiImage>();
  img->SetRaycastTarget(false);
  rec.border = img;
  // Runs only when the record had no border yet; later calls return at the top and leave the order
  // alone.
  PlaceBelowText(*go, *child);
  return img;
}

void ZvSkin::PlaceBelowText(UiObject& widget, UiObject& child) {
  if (UiObject* text = widget.Find("Text")) {
    const int at = text->SiblingIndex();
    // Taking the child out from below moves the text down one slot. With the child at 0 and the
    // text at 2, the text drops to 1, and inserting at 1 puts the child right under it. A child
    // from above goes in at the text's own index and pushes it up.
    if (child.SiblingIndex() < at) {
      child.SetSiblingIndex(at - 1);  // already below: take the slot right under the text
    } else {
      child.SetSiblingIndex(at);
    }
  } else {
    child.SetAsLastSibling();
  }
}

// Builds ImgMask with Image inside it. ApplyImageMask reaches the mask through the image's parent,
// so this nesting must stay.
UiImage* ZvSkin::EnsureImageLayer(WidgetUI& rec) {
  if (auto* i = rec.img2.Get()) return i;
  UiObject* go = rec.go.Get();
  if (!go) return nullptr;
  UiObject* mask = go->Find("ImgMask");
  if (!mask) {
    mask = go->AddChild("ImgMask");
    ZvWidgetFactory::Stretch(*mask, 0);
  }
  // Shape and mask start disabled; ApplyImageMask switches both on together once a picture is
  // shown with a rounded corner.
  if (!mask->GetComponent<ZvRoundMask>()) {
    auto* shape = mask->AddComponent<ZvRoundMask>();
    shape->SetRaycastTarget(false);
    shape->SetEnabled(false);
  }
  if (!mask->GetComponent<platform::UiMask>()) {
    auto* m = mask->AddComponent<platform::UiMask>();
    m->SetShowGraphic(false);
    m->SetEnabled(false);
  }
  UiObject* image = mask->Find("Image");
  if (!image) {
    image = mask->AddChild("Image");
    ZvWidgetFactory::Stretch(*image, 0);
  }
  UiImage* img = image->GetOrAddComponent<UiImage>();
  img->SetRaycastTarget(false);
  rec.img2 = img;
  return img;
}

void ZvSkin::ApplyImageMask(WidgetUI& rec, bool imageShown) {
  UiImage* img2 = rec.img2.Get();
  if (!img2) return;
  UiObject* holder = img2->Object() ? img2->Object()->Parent() : nullptr;
  if (!holder) return;
  auto* shape = holder->GetComponent<ZvRoundMask>();
  auto* mask = holder->GetComponent<platform::UiMask>();
  if (!shape || !mask) return;
  // A record without a definition counts as radius 1, so its picture is still clipped.
  const float r = rec.def ? ZvLook::ClampRadius(rec.def->radius, rec.def->w, rec.def->h) : 1.f;
  // A radius of 0.5 or less is left unclipped, as the corner would hardly show.
  const bool on = imageShown && r > 0.5f;
  shape->SetEnabled(on);
  mask->SetEnabled(on);
  if (on) shape->SetRadius(r);
}

ZvRgba ZvSkin::ImageTintOf(const ZvWidget* w, const ZvRgba& state) {
  // Without a widget the state colour is used as it is, but opaque.
  if (!w) return ZvRgba(state.r, state.g, state.b, 1);
  return ZvLook::ImageTintOf(w->type, w->fill, w->imageTint, state);
}

void ZvSkin::SetLayerPicture(UiImage& layer, const ZvWidget& w, std::shared_ptr<platform::Sprite> pic) {
  // A press fade calls this every frame: only what differs is set, so the picture is not redrawn
  // for nothing.
  layer.SetSprite(std::move(pic));
  // "9slice" slices and "contain" keeps the proportions; any other value stretches the picture
  // over the layer.
  const UiImage::Type type = w.imageFit == "9slice" ? UiImage::Type::Sliced : UiImage::Type::Simple;
  if (layer.GetType() != type) layer.SetType(type);
  const bool keepAspect = w.imageFit == "contain";
  if (layer.PreserveAspect() != keepAspect) layer.SetPreserveAspect(keepAspect);
}

void ZvSkin::ApplyButtonFx(WidgetUI& rec) {
  if (!rec.def || !ZvLook::IsButtonLike(rec.def->type)) return;
  const ZvWidget& w = *rec.def;
  ZvButtonLookIn in;
  in.latching = w.type == ZvWidgetType::LockButton;
  in.latch = rec.latch;
  in.press = rec.press;
  in.coolNow = rec.coolNow;
  in.disabled = rec.disabled;
  in.pressK = rec.pressK;
  in.type = w.type;
  in.fill = w.fill;
  in.fillActive = w.fillActive;
  in.image = w.image;
  in.imageActive = w.imageActive;
  in.imageTint = w.imageTint;
  // A lock button shows its second picture while latched, other buttons while pressed, and only if
  // one is named.
  const bool active = (in.latching ? in.latch : in.press) && !w.imageActive.empty();
  std::shared_ptr<platform::Sprite> pic = _f.SpriteOf(active ? w.imageActive : w.image);
  // Must be read before the picture is moved into the layer below, which leaves pic null.
  in.imageLoads = pic != nullptr;
  const ZvButtonLookOut out = ZvLook::ButtonLook(in);
  if (auto* img = rec.img.Get()) img->SetColor(out.background);
  if (auto* layer = rec.img2.Get()) {
    if (!out.imageShown) {
      layer->SetEnabled(false);
    } else {
      SetLayerPicture(*layer, w, std::move(pic));
      layer->SetEnabled(true);
      layer->SetColor(out.imageColor);
    }
  }
  ApplyImageMask(rec, out.imageShown);
}

// The sign carries the request: positive shows or enables, negative hides or disables, 0 keeps
// what was stored. The override is kept even if no widget with this id is in the table now.
void ZvSkin::ApplySetWidget(const std::string& id, int vis, int en) {
  if (id.empty()) return;
  ZvRtOverrides& rt = _f.Overrides();
  if (vis != 0) {
    // Both flags are written each time, so a show cancels an earlier hide and the reverse.
    rt.rtHide[id] = vis < 0;
    rt.rtShow[id] = vis > 0;
  }
  if (en != 0) rt.rtDisable[id] = en < 0;
  ApplyRtOverrideOne(id);
}

void ZvSkin::ApplyRtOverrideOne(const std::string& id) {
  WidgetUI* rec = _f.Table().Find(id);
  if (!rec || !rec->go) return;
  ZvRtOverrides& rt = _f.Overrides();
  auto flag = [&id](const auto& m) {
    const auto it = m.find(id);
    return it != m.end() && it->second;
  };
  const bool hide = flag(rt.rtHide), show = flag(rt.rtShow), disable = flag(rt.rtDisable);
  const bool visible = rec->def ? rec->def->visible : true;
  // A show override beats the definition and a hide: a widget defined invisible appears with it.
  // Without one, the widget must be visible by definition and not hidden.
  rec->go->SetActive(show || (visible && !hide));
  rec->disabled = disable;
  // A cooling button stays locked even when the override enables it.
  ApplyLockState(*rec, disable || rec->coolNow);
  // Comes last because the look is computed from rec.disabled, set just above.
  ApplyButtonFx(*rec);
}

void ZvSkin::ApplyLockState(WidgetUI& rec, bool lock) {
  rec.locked = lock;
  if (UiObject* go = rec.go.Get()) {
    // The group is added only to lock; unlocking a widget without one has nothing to undo. Alpha
    // is left alone, since ApplySkin keeps the opacity in the same group.
    if (UiAlphaGroup* g = AlphaGroupOf(*go, lock)) {
      g->SetInteractable(!lock);
      g->SetBlocksHits(!lock);
    }
  }
  if (auto* b = rec.btn.Get()) b->SetInteractable(!lock);
}

// Reaches the graphics present now, on the object and all its descendants; any added later need
// another call.
void ZvSkin::SetClickThrough(UiObject& obj) {
  ForEachGraphic(obj, [](platform::UiGraphic& g) { g.SetRaycastTarget(false); });
}

platform::UiText* ZvSkin::AddLabelFor(WidgetUI& rec, const ZvWidget& w) {
  UiObject* go = rec.go.Get();
  if (!go) return nullptr;
  platform::UiText* t = _f.AddLabel(*go, w);
  // The record keeps its first label; further ones are only returned to the caller.
  if (!rec.txt) rec.txt = t;
  return t;
}
