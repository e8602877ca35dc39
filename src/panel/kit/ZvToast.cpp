// The panel's one toast: a short message in a rounded bubble at the bottom centre that hides itself.
#include "panel/kit/ZvToast.h"

#include <algorithm>

#include "model/ZvLog.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvRound.h"
#include "platform/ui/UiContentLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

namespace {

// Shows short messages in one bubble that is built on the first toast and reused. Toast sets the
// text, brings the bubble to the front and restarts the hide timer, whose id sits in a shared
// slot; 0 there means no timer is pending. The timer runs on the bubble under this key, which the
// destructor uses to stop it.
constexpr const char* kHideKey = "ZvToastHide";

// The bubble's text: never laid out lower than 28, so a short message keeps the bubble's height.
class ToastText : public platform::UiText {
 public:
  // With the padding of 12 above and below, a text 24 high counts as 28 and gives a bubble of 52;
  // one 48 high gives 72.
  platform::Vec2 PreferredSize() const override {
    platform::Vec2 size = UiText::PreferredSize();
    size.y = std::max(size.y, 28.0f);
    return size;
  }
};

}  // namespace

ZvToast::ZvToast(platform::UiObject* canvas) : _canvas(canvas) {}

ZvToast::~ZvToast() {
  if (auto* go = _toastGo.Get()) go->StopRoutine(kHideKey);
}

void ZvToast::MakeBubble() {
  platform::UiObject* canvas = _canvas.Get();
  if (!canvas) return;
  platform::UiObject* go = canvas->AddChild("Toast");
  // Anchor and pivot are both at the bottom centre, so a longer text widens the bubble evenly to
  // both sides and a taller one grows upward, 40 above the canvas edge.
  go->SetAnchors({0.5f, 0}, {0.5f, 0});
  go->SetPivot({0.5f, 0});
  go->SetAnchoredPosition({0, 40});

  auto* bg = go->AddComponent<platform::UiImage>();
  bg->SetSprite(ZvRound::Fill(28));
  bg->SetType(platform::UiImage::Type::Sliced);
  bg->SetPixelsPerUnitMultiplier(1);
  bg->SetColor(platform::Color(0.094f, 0.122f, 0.161f, 0.9f));
  // Neither the bubble nor its text takes hits, so it does not block the widgets under it.
  bg->SetRaycastTarget(false);

  auto* layout = go->AddComponent<platform::UiContentLayout>();
  layout->SetDirection(platform::UiContentLayout::Direction::Horizontal);
  layout->SetPadding({28, 28, 12, 12});
  layout->SetFit(true, true);

  platform::UiObject* t = go->AddChild("t");
  auto* tx = t->AddComponent<ToastText>();
  ZvFontRef shared = ZvFont::Shared();
  // Without a shared font the family stays empty.
  tx->SetFamily(shared ? shared->Family() : std::string());
  tx->SetPixelSize(float(ZvFont::PadSize(shared.get(), 20)));
  tx->SetColor(platform::Color(0.91f, 0.93f, 0.96f, 1));
  tx->SetAlignment(platform::TextAnchor::MiddleCenter);
  tx->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
  tx->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  tx->SetRaycastTarget(false);

  _toastGo = go;
  _toastTx = tx;
}

void ZvToast::Toast(const std::string& text, float seconds) {
  if (text.empty()) return;
  if (!_toastGo) MakeBubble();
  platform::UiObject* go = _toastGo.Get();
  platform::UiText* tx = _toastTx.Get();
  // Without a canvas there is no bubble, and the message is dropped before it reaches the log.
  if (!go || !tx) return;
  tx->SetText(text);
  go->SetActive(true);
  go->SetAsLastSibling();
  // The new message gets its full time: one shown at 0 s for 3 s and another at 2 s for 3 s leave
  // the bubble up until 5 s.
  if (*_toastCo) go->StopRoutine(*_toastCo);
  *_toastCo = HideToastAfter(seconds);
  ZvLog::I("提示: {0}", text);
}

uint64_t ZvToast::HideToastAfter(float seconds) {
  platform::UiObject* go = _toastGo.Get();
  if (!go) return 0;
  platform::UiRef<platform::UiObject> ref(go);
  // The callback owns neither the bubble nor the slot, so it checks both before touching them.
  // Clearing the slot tells the next Toast that there is no timer to stop.
  std::weak_ptr<uint64_t> co = _toastCo;
  return go->After(kHideKey, platform::UiWait::Seconds(seconds), [ref, co] {
    if (auto* bubble = ref.Get()) bubble->SetActive(false);
    if (auto slot = co.lock()) *slot = 0;
  });
}
