// The sub-buttons of echo views: base, icons drawn from bars and generated shapes, label, handlers.
#include "echo/view/ZvEchoButtons.h"

#include <algorithm>

#include "echo/view/ZvEcho.h"
#include "echo/view/ZvEchoFullScreen.h"
#include "echo/view/ZvEchoShell.h"
#include "echo/view/ZvKeyboard.h"
#include "model/ZvLog.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiText.h"

using platform::Color;
using platform::UiImage;
using platform::UiObject;
using platform::Vec2;

namespace {

UiObject* IconBox(UiObject& go, const ZvWidget& w, const char* name) {
  const bool hasText = !w.text.empty();
  const float s = std::min(w.w, w.h) * (hasText ? 0.5f : 0.72f);
  UiObject* box = go.AddChild(name);
  box->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  box->SetPivot({0.5f, 0.5f});
  box->SetSizeDelta({s, s});
  box->SetAnchoredPosition({hasText ? -0.24f * w.w : 0.0f, 0});
  return box;
}

void Sliced(UiImage* img, std::shared_ptr<platform::Sprite> sprite) {
  img->SetSprite(std::move(sprite));
  img->SetType(UiImage::Type::Sliced);
  img->SetPixelsPerUnitMultiplier(1);
}

void KeyboardIcon(UiObject& box, float s, const Color& c) {
  Sliced(ZvEchoButtons::IconBar(box, "frame", 0.9f * s, 0.68f * s, 0, 0, 0, c),
         ZvRound::Ring(0.09f * s, std::max(0.035f * s, 1.2f)));
  const float W = 0.9f * s, H = 0.68f * s;
  const float m = 0.11f * W, t = 0.14f * H, g = 0.055f * (W - 2 * m);
  const float kh = (H - 2 * t - 2 * g) / 3, kw = (W - 2 * m - 3 * g) / 4;
  auto key = ZvRound::Fill(std::max(0.3f * kh, 1.0f));
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 4; ++j) {
      const float x = m - W / 2 + (g + kw) * float(j) + kw / 2;
      const float y = H / 2 - t - (g + kh) * float(i) - kh / 2;
      Sliced(ZvEchoButtons::IconBar(box, "k", kw, kh, x, y, 0, c), key);
    }
  }
  Sliced(ZvEchoButtons::IconBar(box, "k", 2 * kw + g, kh, 0, H / 2 - t - (g + kh) * 2 - kh / 2, 0, c), key);
}

void ZoomIcon(UiObject& box, float s, const Color& c, ZvEchoZoom& zoom) {
  const float r = 0.235f * s, w = std::max(0.055f * s, 2.0f);
  UiImage* lens = ZvEchoButtons::IconBar(box, "lens", 2 * r, 2 * r, -0.145f * s, 0.105f * s, 0, c);
  Sliced(lens, ZvRound::Ring(r, std::max(0.038f * s, 1.4f)));
  UiImage* handle = ZvEchoButtons::IconBar(box, "handle", 0.24f * s, w, -0.145f * s + 0.72f * r + 0.0848f * s,
                                           0.105f * s - 0.72f * r - 0.0848f * s, -45, c);
  UiImage* hp = ZvEchoButtons::IconBar(box, "h+", 0.21f * s, w, 0.265f * s, 0.225f * s, 0, c);
  UiImage* vp = ZvEchoButtons::IconBar(box, "v+", w, 0.21f * s, 0.265f * s, 0.225f * s, 0, c);
  UiImage* hm = ZvEchoButtons::IconBar(box, "h-", 0.21f * s, w, 0.265f * s, -0.235f * s, 0, c);
  zoom.tint = {lens, handle, hp, vp, hm};
}

void ResetIcon(UiObject& box, float s, const Color& c) {
  const float r = 0.27f * s, b = std::max(0.058f * s, 1.6f);
  UiImage* arc = ZvEchoButtons::IconBar(box, "arc", 2 * r, 2 * r, 0, 0, 0, c);
  arc->SetSprite(ZvRound::Arc(r, b, 125, 290));
  UiImage* tip = ZvEchoButtons::IconBar(box, "tip", 2.9f * b, 2.9f * b, r * 0.57357645f, r * 0.81915206f, 55, c);
  tip->SetSprite(ZvRound::Tri());
}

void FullIcon(UiObject& box, float s, const Color& c, ZvEchoFull& full) {
  const float L = 0.175f * s, w = std::max(0.055f * s, 1.8f);
  for (int k = 0; k < 4; ++k) {
    const float dx = (k & 1) ? 1.0f : -1.0f, dy = (k & 2) ? 1.0f : -1.0f;
    full.tint.emplace_back(
        ZvEchoButtons::IconBar(box, "h", L, w, 0.315f * s * dx - 0.5f * L * dx, 0.315f * s * dy, 0, c));
    full.tint.emplace_back(
        ZvEchoButtons::IconBar(box, "v", w, L, 0.315f * s * dx, 0.315f * s * dy - 0.5f * L * dy, 0, c));
  }
  const float xw = std::max(0.075f * s, 2.0f);
  full.tintX.emplace_back(ZvEchoButtons::IconBar(box, "x0", 0.52f * s, xw, 0, 0, 45, ZvEchoButtons::kXColor));
  full.tintX.emplace_back(ZvEchoButtons::IconBar(box, "x1", 0.52f * s, xw, 0, 0, -45, ZvEchoButtons::kXColor));
}

// The label of a button with a text sits right of the icon, middle left.
void SubText(ZvWidgetFactory& f, WidgetUI& rec) {
  const ZvWidget& w = *rec.def;
  platform::UiText* t = f.Skin().AddLabelFor(rec, w);
  if (!t || w.text.empty()) return;
  UiObject* o = t->Object();
  o->SetAnchors({0, 0}, {1, 1});
  o->SetOffsetMin({0.52f * w.w, 0});
  o->SetOffsetMax({-w.padding, 0});
  t->SetAlignment(platform::TextAnchor::MiddleLeft);
}

template <class T>
T* Handler(UiObject& go) {
  T* h = go.GetComponent<T>();
  return h ? h : go.AddComponent<T>();
}

}  // namespace

UiImage* ZvEchoButtons::IconBar(UiObject& box, const char* name, float w, float h, float x, float y, float degrees,
                                const Color& color) {
  UiObject* o = box.AddChild(name);
  o->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  o->SetPivot({0.5f, 0.5f});
  o->SetSizeDelta({w, h});
  o->SetAnchoredPosition({x, y});
  if (degrees != 0) o->SetLocalRotation(degrees);
  auto* img = o->AddComponent<UiImage>();
  img->SetColor(color);
  img->SetRaycastTarget(false);
  return img;
}

void ZvEchoButtons::Build(ZvEchoPanel& panel, ZvWidgetFactory& f, WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go || !rec.def) return;
  const ZvWidget& w = *rec.def;
  UiImage* base = go->GetOrAddComponent<UiImage>();
  base->SetType(UiImage::Type::Sliced);
  base->SetPixelsPerUnitMultiplier(1);
  base->SetColor(ZvColor::Parse(w.fill, ZvColor::FallbackFill));
  base->SetRaycastTarget(true);
  rec.img = base;

  const Color icon = ZvColor::Parse(w.textColor, kIconFallback);
  const bool hasText = !w.text.empty();
  const float s = std::min(w.w, w.h) * (hasText ? 0.5f : 0.72f);
  std::shared_ptr<WidgetUI> self = f.Table().FindShared(w.id);
  ZvEchoButton* handler = nullptr;
  switch (w.type) {
    case ZvWidgetType::Keyboard:
      KeyboardIcon(*IconBox(*go, w, "KbdIcon"), s, icon);
      handler = Handler<ZvKeyboardButton>(*go);
      panel.EnsureKeyboard(rec);
      break;
    case ZvWidgetType::EchoZoom: {
      auto* zoom = Handler<ZvEchoZoom>(*go);
      ZoomIcon(*IconBox(*go, w, "ZoomIcon"), s, icon, *zoom);
      zoom->ui = self;
      handler = zoom;
      break;
    }
    case ZvWidgetType::EchoReset:
      ResetIcon(*IconBox(*go, w, "RstIcon"), s, icon);
      handler = Handler<ZvEchoReset>(*go);
      break;
    case ZvWidgetType::EchoFull: {
      auto* full = Handler<ZvEchoFull>(*go);
      FullIcon(*IconBox(*go, w, "FullIcon"), s, icon, *full);
      handler = full;
      break;
    }
    default:
      return;
  }
  SubText(f, rec);
  handler->client = panel.Self();
  handler->def = rec.def;
  handler->ctrlId = w.id;
  if (auto* zoom = dynamic_cast<ZvEchoZoom*>(handler)) zoom->Apply();
  if (auto* full = dynamic_cast<ZvEchoFull*>(handler)) full->Apply();
}

void ZvKeyboardButton::Click() {
  if (ZvEchoPanel* panel = client.Get())
    if (ZvKeyboard* kb = panel->KeyboardOf(ctrlId)) kb->Open();
}

void ZvEchoZoom::Toggle() {
  ZvEchoPanel* panel = client.Get();
  ZvEcho* echo = panel ? panel->EchoOfCtrl(ctrlId) : nullptr;
  if (!echo) {
    ZvLog::W("回显缩放: 控件没拿到回显通道");
    return;
  }
  echo->BeginZoomSession(def ? panel->ResolveKbdTarget(ctrlId) : std::string());
  SetOn(!_on);
  echo->SetZoomMode(_on);
  ZvLog::I("回显缩放: {0}", _on ? "进入（单指平移 / 双指缩放）" : "退出（恢复反控点击）");
  panel->Shell().Toast(_on ? "已进入缩放模式（单指拖动 / 双指捏合缩放）" : "已进入反控模式（点击直接操作被控端）", 2);
}

void ZvEchoZoom::SetOn(bool on) {
  _on = on;
  Apply();
}

void ZvEchoZoom::Apply() {
  const Color c = _on ? kOnColor : kOffColor;
  for (auto& part : tint)
    if (UiImage* img = part.Get()) img->SetColor(c);
  if (ui) {
    if (UiImage* border = ui->border.Get()) {
      border->SetColor(c);
      border->SetEnabled(true);
    }
  }
}

void ZvEchoReset::Fire() {
  ZvEchoPanel* panel = client.Get();
  if (!panel || !def) {
    ZvLog::W("回显复位: 控件没拿到宿主");
    return;
  }
  panel->Full().EchoResetView(ctrlId);
}

void ZvEchoFull::Fire() {
  ZvEchoPanel* panel = client.Get();
  if (!panel || !def) {
    ZvLog::W("回显全屏: 控件没拿到宿主");
    return;
  }
  panel->Full().EchoFullToggle(ctrlId);
}

void ZvEchoFull::SetOn(bool on) {
  _on = on;
  Apply();
}

void ZvEchoFull::Apply() {
  const Color c = _on ? kOnColor : kOffColor;
  for (auto& part : tint) {
    if (UiImage* img = part.Get()) {
      img->SetColor(c);
      img->Object()->SetActive(!_on);
    }
  }
  for (auto& part : tintX)
    if (UiImage* img = part.Get()) img->Object()->SetActive(_on);
}
