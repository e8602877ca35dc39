// Entering and leaving full screen of an echo view, its close button, and the reset button's work.
#include "echo/view/ZvEchoFullScreen.h"

#include "echo/view/ZvEcho.h"
#include "echo/view/ZvEchoButtons.h"
#include "echo/view/ZvEchoPanel.h"
#include "echo/view/ZvEchoShell.h"
#include "model/ZvLog.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvSkin.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/text/Number.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"

using platform::UiObject;
using platform::Vec2;

namespace {
const platform::Color kCloseFill(0.14f, 0.17f, 0.22f, 0.62f);
constexpr float kCloseRadius = 12;
}  // namespace

int ZvEchoFullScreen::EchoSubSlot(ZvWidgetType type) {
  switch (type) {
    case ZvWidgetType::Keyboard:
      return 0;
    case ZvWidgetType::EchoZoom:
      return 1;
    case ZvWidgetType::EchoReset:
      return 2;
    case ZvWidgetType::EchoFull:
      return 3;
    default:
      return -1;
  }
}

bool ZvEchoFullScreen::IsEchoSubOf(const WidgetUI& rec, const std::string& viewId) const {
  return rec.def && EchoSubSlot(rec.Type()) >= 0 && _panel.ResolveEchoTarget(rec.Id()) == viewId;
}

void ZvEchoFullScreen::EchoFullToggle(const std::string& ctrlId) {
  const std::string id = _panel.ResolveEchoTarget(ctrlId);
  if (id.empty()) {
    ZvLog::W("回显全屏: 没有可用的「桌面回显」控件");
    return;
  }
  SetFull(id, !_fullOn);
}

void ZvEchoFullScreen::EchoResetView(const std::string& ctrlId) {
  const std::string id = _panel.ResolveEchoTarget(ctrlId);
  if (id.empty()) {
    ZvLog::W("回显复位: 没有可用的「桌面回显」控件");
    return;
  }
  ZvEcho* echo = _panel.EchoOf(id);
  if (echo) echo->ResetView();
  if (echo && echo->ZoomMode()) {
    echo->SetZoomMode(false);
    UnselectZoomButtons(id);
    _panel.Shell().Toast("已进入反控模式（视图已复位）", 2);
    ZvLog::I("回显复位: 视图已复位，并退出缩放模式");
    return;
  }
  _panel.Shell().Toast("已复位为初始视图", 2);
  ZvLog::I("回显复位: 视图已复位");
}

template <class Handler, class Fn>
void ZvEchoFullScreen::ForButtonsOf(const std::string& viewId, ZvWidgetType type, Fn fn) {
  ZvWidgetFactory* f = _panel.Factory();
  if (!f) return;
  for (const auto& rec : f->Table().Records()) {
    if (rec->Type() != type || !IsEchoSubOf(*rec, viewId)) continue;
    if (UiObject* go = rec->go.Get())
      if (auto* h = go->GetComponent<Handler>()) fn(*h);
  }
}

void ZvEchoFullScreen::UnselectZoomButtons(const std::string& viewId) {
  ForButtonsOf<ZvEchoZoom>(viewId, ZvWidgetType::EchoZoom, [](ZvEchoZoom& z) { z.SetOn(false); });
}

void ZvEchoFullScreen::SetFullButtonState(const std::string& viewId, bool on) {
  ForButtonsOf<ZvEchoFull>(viewId, ZvWidgetType::EchoFull, [on](ZvEchoFull& b) { b.SetOn(on); });
}

void ZvEchoFullScreen::SetFull(const std::string& viewId, bool on) {
  if (on)
    Enter(viewId);
  else
    Leave();
}

void ZvEchoFullScreen::FullDetach(const std::string& id, WidgetUI& rec, UiObject& root) {
  UiObject* go = rec.go.Get();
  if (!go) return;
  if (!_fullSnap.contains(id)) {
    FullSnap snap;
    snap.parent = go->Parent();
    snap.sib = go->SiblingIndex();
    snap.aMin = go->AnchorMin();
    snap.aMax = go->AnchorMax();
    snap.oMin = go->OffsetMin();
    snap.oMax = go->OffsetMax();
    _fullSnap.emplace(id, std::move(snap));
    _fullOrder.push_back(id);
  }
  if (go->Parent() != &root) go->SetParent(&root, platform::KeepWorld::No);
}

void ZvEchoFullScreen::Enter(const std::string& viewId) {
  UiObject* root = _panel.Shell().PageRoot();
  ZvWidgetFactory* f = _panel.Factory();
  if (!root || !f) return;
  const ZvPanelState& st = _panel.State();
  int W = int(root->SizeDelta().x), H = int(root->SizeDelta().y);
  if (W <= 0 || H <= 0) {
    W = st.designW > 0 ? st.designW : 1920;
    H = st.designH > 0 ? st.designH : 1080;
  }
  if (_fullOn && _fullEchoId == viewId) return;
  if (_fullOn) Leave();

  _fullOn = true;
  _fullEchoId = viewId;
  const float a = float(W) / 2 - kRowLeftOfCentre;
  const float xF = float(W) / 2 + kFullRightOfCentre;
  bool placedFull = false;
  for (const auto& rec : f->Table().Records()) {
    UiObject* go = rec->go.Get();
    if (!go || !rec->def) continue;
    if (rec->Id() == viewId && rec->Type() == ZvWidgetType::EchoView) {
      FullDetach(rec->Id(), *rec, *root);
      ZvWidgetFactory::SetRect(*go, 0, 0, float(W), float(H), W, H);
      go->SetActive(true);
      go->SetAsLastSibling();
    } else if (IsEchoSubOf(*rec, viewId)) {
      const int slot = EchoSubSlot(rec->Type());
      FullDetach(rec->Id(), *rec, *root);
      const float x = slot == 3 ? xF : a + float(slot) * kSlotStep;
      ZvWidgetFactory::SetRect(*go, x, kRowY, kButtonSize, kButtonSize, W, H);
      ZvSkin::AlphaGroupOf(*go, true)->SetAlpha(kRowAlpha);
      go->SetActive(true);
      go->SetAsLastSibling();
      if (slot == 3) placedFull = true;
    } else {
      go->SetActive(false);
    }
  }
  if (!placedFull) {
    EnsureXButton(*root, xF, kRowY, kButtonSize);
    if (UiObject* x = _xBtn.Get()) {
      x->SetActive(true);
      x->SetAsLastSibling();
    }
  } else if (UiObject* x = _xBtn.Get()) {
    x->SetActive(false);
  }
  SetFullButtonState(viewId, true);
  _panel.Shell().Toast("已进入全屏模式（顶部一排可缩放/复位，X 退出）", 2);
  ZvLog::I("回显全屏: 开（{0}）", viewId);
  _panel.SyncEchoViews();
}

void ZvEchoFullScreen::FullRestore() {
  ZvWidgetFactory* f = _panel.Factory();
  for (auto it = _fullOrder.rbegin(); it != _fullOrder.rend(); ++it) {
    auto snap = _fullSnap.find(*it);
    if (snap == _fullSnap.end()) continue;
    UiObject* parent = snap->second.parent.Get();
    WidgetUI* rec = f ? f->Table().Find(*it) : nullptr;
    UiObject* go = rec ? rec->go.Get() : nullptr;
    if (!parent || !go) continue;
    go->SetParent(parent, platform::KeepWorld::No);
    go->SetAnchors(snap->second.aMin, snap->second.aMax);
    go->SetOffsetMin(snap->second.oMin);
    go->SetOffsetMax(snap->second.oMax);
    go->SetSiblingIndex(snap->second.sib);
  }
  _fullSnap.clear();
  _fullOrder.clear();
}

void ZvEchoFullScreen::Leave() {
  if (!_fullOn) return;
  const std::string id = _fullEchoId;
  FullRestore();
  ZvWidgetFactory* f = _panel.Factory();
  if (f) {
    for (const auto& rec : f->Table().Records()) {
      UiObject* go = rec->go.Get();
      if (!go || !rec->def) continue;
      if (IsEchoSubOf(*rec, id))
        if (auto* group = ZvSkin::AlphaGroupOf(*go, false)) group->SetAlpha(1);
      go->SetActive(f->EffVisible(*rec->def));
    }
  }
  if (UiObject* x = _xBtn.Get()) x->SetActive(false);
  _panel.Shell().ApplyTabVisibility();
  ZvEcho* echo = _panel.EchoOf(id);
  if (echo) echo->InvalidateLayout();
  _fullOn = false;
  _fullEchoId.clear();
  SetFullButtonState(id, false);
  _panel.Shell().Toast("已退出全屏模式", 2);

  WidgetUI* view = f ? f->Table().Find(id) : nullptr;
  UiObject* go = view ? view->go.Get() : nullptr;
  if (go) {
    UiObject* parent = go->Parent();
    const platform::Rect r = go->LocalRect();
    ZvLog::I("{0}", "回显全屏: 关（parent=" + (parent ? parent->Name() : std::string("-")) +
                        " active=" + (go->ActiveInHierarchy() ? "True" : "False") +
                        " rect=" + platform::FormatNumber(r.width, "0", 7) + "x" +
                        platform::FormatNumber(r.height, "0", 7) + "）");
  } else {
    ZvLog::I("回显全屏: 关");
  }
  _panel.SyncEchoViews();
}

void ZvEchoFullScreen::EnsureXButton(UiObject& root, float x, float y, float size) {
  UiObject* btn = _xBtn.Get();
  if (!btn || btn->Parent() != &root) {
    btn = root.AddChild("FullClose");
    btn->SetAnchors({0, 1}, {0, 1});
    btn->SetPivot({0, 1});
    auto* img = btn->AddComponent<platform::UiImage>();
    img->SetSprite(ZvRound::Fill(kCloseRadius));
    img->SetType(platform::UiImage::Type::Sliced);
    img->SetPixelsPerUnitMultiplier(1);
    img->SetColor(kCloseFill);
    img->SetRaycastTarget(true);
    const float w = std::max(0.075f * size, 2.0f);
    ZvEchoButtons::IconBar(*btn, "x0", 0.52f * size, w, 0, 0, 45, ZvEchoButtons::kXColor);
    ZvEchoButtons::IconBar(*btn, "x1", 0.52f * size, w, 0, 0, -45, ZvEchoButtons::kXColor);
    auto* button = btn->AddComponent<platform::UiButton>();
    button->SetTransition(platform::UiSelectable::Transition::None);
    button->onClick.AddForLife([self = _panel.Self()] {
      if (ZvEchoPanel* p = self.Get()) p->Full().SetFull(p->Full().EchoId(), false);
    });
    btn->SetActive(false);
    _xBtn = btn;
  }
  btn->SetSizeDelta({size, size});
  btn->SetAnchoredPosition({x, -y});
}

void ZvEchoFullScreen::ClearForRebuild() {
  _fullOn = false;
  _fullEchoId.clear();
  _fullSnap.clear();
  _fullOrder.clear();
  _xBtn.Reset();
}

void ZvEchoFullScreen::LeaveIfAmong(const std::vector<std::string>& ids) {
  if (!_fullOn) return;
  for (const std::string& id : ids) {
    // The view itself, or a widget detached for it (a sub-button of the layer).
    if (id == _fullEchoId || _fullSnap.contains(id)) {
      Leave();
      return;
    }
  }
}
