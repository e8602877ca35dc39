// Media grid cell press: colours, scale and the timed flash on the cell's own object.
#include "media/view/ZvCellTap.h"

#include <algorithm>
#include <memory>

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

namespace {

// from + (white - from) x k, k clamped to 0..1.
platform::Color TowardsWhite(const platform::Color& from, double k) {
  const float f = float(std::clamp(k, 0.0, 1.0));
  return {from.r + (1 - from.r) * f, from.g + (1 - from.g) * f, from.b + (1 - from.b) * f, from.a + (1 - from.a) * f};
}

}  // namespace

void ZvCellTap::OnPointerDown(platform::UiPointerEvent&) { Press(true); }

void ZvCellTap::OnPointerUp(platform::UiPointerEvent& e) {
  Press(false);
  if (e.dragging) return;  // the press became a scroll of the grid
  Flash();
  if (onClick) {
    auto click = onClick;  // the action may rebuild the grid and with it this cell
    click();
  }
}

void ZvCellTap::Press(bool on) {
  if (platform::UiImage* b = bg.Get()) b->SetColor(on ? kBgOn : kBgIdle);
  if (platform::UiImage* b = border.Get()) b->SetColor(on ? kBdOn : kBdIdle);
  if (platform::UiText* t = name.Get()) t->SetColor(on ? kNameOn : kNameIdle);
  if (platform::UiObject* o = Object()) {
    const float s = on ? kPressedScale : 1.f;
    o->SetLocalScale(platform::Vec2(s, s));
  }
}

void ZvCellTap::Flash() {
  platform::UiObject* o = Object();
  if (!o || !IsActiveAndEnabled()) return;
  o->StopRoutine(kFlashKey);
  FlashAt(0);
  auto t = std::make_shared<double>(0);
  const platform::UiRef<ZvCellTap> self(this);
  o->StartRoutine(kFlashKey, platform::UiWait::NextFrame(), [self, t] {
    ZvCellTap* tap = self.Get();
    platform::UiObject* obj = tap ? tap->Object() : nullptr;
    if (!obj) return platform::UiWait::Done();
    *t += obj->Canvas() ? obj->Canvas()->DeltaTime() : 0.0;
    if (*t >= kFlashSeconds) {
      tap->Press(false);
      return platform::UiWait::Done();
    }
    tap->FlashAt(*t);
    return platform::UiWait::NextFrame();
  });
}

void ZvCellTap::FlashAt(double t) {
  const double k = 1 - t / kFlashSeconds;
  if (platform::UiImage* b = border.Get()) b->SetColor(TowardsWhite(kBdIdle, 0.9 * k));
  if (platform::UiText* n = name.Get()) n->SetColor(TowardsWhite(kNameIdle, 0.6 * k));
}
