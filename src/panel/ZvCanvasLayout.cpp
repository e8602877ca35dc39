// Canvas re-layout after a screen-size change: the page stretch and the screen background.
#include "panel/ZvCanvasLayout.h"

#include <algorithm>

#include "model/ZvLog.h"
#include "model/ZvPage.h"
#include "model/ZvProject.h"
#include "panel/ZvPerfDiag.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"

void ZvCanvasLayout::ApplyCanvasScale(platform::UiObject* pageRoot) {
  const int w = _canvas.ScreenWidth();
  const int h = _canvas.ScreenHeight();
  if (w == _lastSw && h == _lastSh) return;
  _lastSw = w;
  _lastSh = h;
  _canvas.SetScaleFactor(1);
  ApplyPageScale(pageRoot);
  const double dw = _state.DesignW();
  const double dh = _state.DesignH();
  std::string msg =
      ZvLog::Format("画布拉伸铺满: 屏幕 {0}x{1} / 设计 {2:0}x{3:0} ⇒ 拉伸 {4:0.###} x {5:0.###}（内容全可见、无留边）",
                    w, h, dw, dh, w / dw, h / dh);
  ZvLog::I("{0}", msg);
  _diag.WriteScreenDiag(msg);
  ZvPerfDiag::PerfNote(ZvLog::Format("屏幕尺寸变化 → 重算画布: {0}x{1}", w, h));
  ApplyScreenBackground(_state.CurrentPage());
}

void ZvCanvasLayout::ApplyPageScale(platform::UiObject* pageRoot) {
  if (!pageRoot) return;
  const float w = float(_canvas.ScreenWidth());
  const float h = float(_canvas.ScreenHeight());
  const float dw = std::max(1.0f, float(_state.DesignW()));
  const float dh = std::max(1.0f, float(_state.DesignH()));
  pageRoot->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  pageRoot->SetPivot({0.5f, 0.5f});
  pageRoot->SetAnchoredPosition({0, 0});
  pageRoot->SetLocalScale({w / dw, h / dh});
}

std::shared_ptr<platform::Sprite> ZvCanvasLayout::PageBackgroundSprite(const ZvPage* page) const {
  return page ? _widgets.SpriteOf(page->bgImage) : nullptr;
}

void ZvCanvasLayout::ApplyScreenBackground(const ZvPage* page) {
  platform::Color c = page ? ZvColor::Parse(page->bgColor, ZvColor::FallbackPage) : ZvColor::FallbackPage;
  const float a = page ? std::clamp(page->bgOpacity, 0, 100) / 100.0f : 1.0f;
  c.a *= a;
  std::shared_ptr<platform::Sprite> picture = page && page->bgType == "image" ? PageBackgroundSprite(page) : nullptr;
  _canvas.SetClearColor(c);

  platform::UiRawImage* fill = _bgFill.Get();
  platform::UiImage* plain = _bgPlain.Get();
  if (!fill || !plain) {
    platform::UiObject* o = _canvas.Root()->AddChild("ZvBgFill");
    o->Stretch();
    fill = o->AddComponent<platform::UiRawImage>();
    fill->SetRaycastTarget(false);
    plain = o->AddComponent<platform::UiImage>();
    plain->SetRaycastTarget(false);
    _bgFill = fill;
    _bgPlain = plain;
  }
  fill->Object()->SetAsFirstSibling();

  // The picture covers the design size in force at one scale on both axes, whatever the screen.
  const float w = float(_canvas.ScreenWidth());
  const float h = float(_canvas.ScreenHeight());
  float s = _canvas.ScaleFactor();
  if (!(s > 0.0001f)) s = 1;
  const float bw = std::max(1.0f, float(_state.DesignW()));
  const float bh = std::max(1.0f, float(_state.DesignH()));

  const bool shown = picture && picture->GetTexture();
  fill->SetEnabled(shown);
  // Without a picture the fill is one colour: drawn as such, not as a white texture stretched
  // over the screen, which costs a scaled draw of every pixel.
  plain->SetEnabled(!shown);
  if (shown) {
    const platform::Rect r = picture->TextureRect();
    const float tw = std::max(1.0f, float(picture->GetTexture()->Width()));
    const float th = std::max(1.0f, float(picture->GetTexture()->Height()));
    const float k = std::max(bw / std::max(r.width, 1.0f), bh / std::max(r.height, 1.0f));
    const float uvW = (w / s) / k / tw;
    const float uvH = (h / s) / k / th;
    if (fill->GetTexture() != picture->GetTexture()) fill->SetTexture(picture->GetTexture());
    fill->SetColor({1, 1, 1, a});
    fill->SetUvRect({(r.x + r.width / 2) / tw - uvW / 2, (r.y + r.height / 2) / th - uvH / 2, uvW, uvH});
  } else {
    plain->SetColor(c);
  }
}
