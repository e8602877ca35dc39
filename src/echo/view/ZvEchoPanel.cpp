// Echo views and their pool: building, claiming and sweeping streams, served views, endpoint
// requests and visibility.
#include "echo/view/ZvEchoPanel.h"

#include <algorithm>

#include "echo/view/ZvEcho.h"
#include "echo/view/ZvEchoButtons.h"
#include "echo/view/ZvEchoFullScreen.h"
#include "echo/view/ZvEchoShell.h"
#include "echo/view/ZvKeyboard.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiText.h"

using platform::UiObject;

namespace {
constexpr const char* kHintText = "等待回显画面";
const ZvRgba kViewFill(0.043f, 0.055f, 0.071f, 1);
const ZvRgba kHintColor(0.471f, 0.549f, 0.627f, 0.784f);
}  // namespace

ZvEchoPanel::ZvEchoPanel(platform::UiCanvas& canvas, ZvPanelState& state, ZvEchoShell& shell, ZvEchoStreamDeps deps)
    : _canvas(canvas),
      _state(state),
      _shell(shell),
      _deps(std::move(deps)),
      _full(std::make_unique<ZvEchoFullScreen>(*this)) {}

ZvEchoPanel::~ZvEchoPanel() {
  _keyboards.clear();
  StopStreams();
}

ZvKeyboard* ZvEchoPanel::KeyboardOf(const std::string& ctrlId) const {
  auto it = _keyboards.find(ctrlId);
  return it == _keyboards.end() ? nullptr : it->second.get();
}

ZvKeyboard& ZvEchoPanel::EnsureKeyboard(const WidgetUI& button) {
  const std::string& id = button.Id();
  _keyboardsBuilt.insert(id);
  auto& kb = _keyboards[id];
  if (!kb) kb = std::make_unique<ZvKeyboard>(*this, _canvas.SoftKeyboard(), id, EchoClientOf(*button.def));
  return *kb;
}

void ZvEchoPanel::RegisterBuilders(ZvWidgetFactory& factory) {
  _factory = factory.Self();
  auto self = Self();
  factory.RegisterBuilder(ZvWidgetType::EchoView, [self](WidgetUI& rec) {
    if (ZvEchoPanel* p = self.Get()) p->BuildEchoView(rec);
  });
  for (ZvWidgetType t :
       {ZvWidgetType::Keyboard, ZvWidgetType::EchoZoom, ZvWidgetType::EchoReset, ZvWidgetType::EchoFull}) {
    factory.RegisterBuilder(t, [self, &factory](WidgetUI& rec) {
      if (ZvEchoPanel* p = self.Get()) ZvEchoButtons::Build(*p, factory, rec);
    });
  }
}

void ZvEchoPanel::BuildEchoView(WidgetUI& rec) {
  UiObject* go = rec.go.Get();
  if (!go || !rec.def) return;
  const ZvWidget& w = *rec.def;

  UiObject* bgGo = go->AddChild("EchoBg");
  bgGo->Stretch();
  auto* bg = bgGo->AddComponent<platform::UiImage>();
  bg->SetType(platform::UiImage::Type::Sliced);
  bg->SetPixelsPerUnitMultiplier(1);
  bg->SetColor(ZvColor::Parse(w.fill, kViewFill));
  bg->SetRaycastTarget(false);
  rec.img = bg;

  UiObject* hintGo = go->AddChild("EchoHint");
  hintGo->SetAnchors({0, 0.5f}, {1, 0.5f});
  hintGo->SetPivot({0.5f, 0.5f});
  hintGo->SetAnchoredPosition({0, 0});
  hintGo->SetSizeDelta({0, std::max(0.22f * w.h, 24.0f)});
  auto* hint = hintGo->AddComponent<platform::UiText>();
  hint->SetText(kHintText);
  hint->SetColor(kHintColor);
  hint->SetAlignment(platform::TextAnchor::MiddleCenter);
  hint->SetHorizontalOverflow(platform::HorizontalOverflow::Overflow);
  hint->SetVerticalOverflow(platform::VerticalOverflow::Overflow);
  hint->SetRaycastTarget(false);
  const ZvFontRef font = ZvFont::Apply(hint, w.font, w.bold, w.italic);
  hint->SetPixelSize(float(ZvFont::PadSize(font.get(), 16)));

  auto* surface = go->AddComponent<platform::UiRawImage>();
  surface->SetColor(platform::Color(1, 1, 1, 0));
  surface->SetRaycastTarget(w.echoInteract);
  rec.raw = surface;

  ZvEcho& echo = AcquireEcho(EchoClientOf(w));
  _echoUsed.insert(&echo);
  _echoOfWidget[w.id] = &echo;
  echo.Register(rec);
}

ZvEcho& ZvEchoPanel::AcquireEcho(const std::string& src) {
  for (const auto& e : _echoPool) {
    if (!_echoUsed.contains(e.get()) && e->WantSrc() == src) return *e;
  }
  _echoPool.push_back(std::make_unique<ZvEcho>(*this, _canvas, _deps));
  return *_echoPool.back();
}

ZvEcho* ZvEchoPanel::EchoOf(const std::string& viewId) const {
  if (viewId.empty()) return nullptr;
  auto it = _echoOfWidget.find(viewId);
  return it == _echoOfWidget.end() ? nullptr : it->second;
}

std::string ZvEchoPanel::ResolveEchoTarget(const std::string& ctrlId) const {
  const ZvProject* proj = _state.Project();
  const ZvWidget* ctrl = ZvWidgetLookup::FindWidgetById(proj, ctrlId);
  if (!ctrl) return {};
  if (ctrl->type == ZvWidgetType::EchoView) return ctrl->id;
  if (const ZvWidget* parent = ZvWidgetLookup::FindWidgetById(proj, ctrl->parentId);
      parent && parent->type == ZvWidgetType::EchoView) {
    return parent->id;
  }
  if (const ZvWidget* named = ZvWidgetLookup::FindWidgetById(proj, ctrl->kbdEchoId);
      named && named->type == ZvWidgetType::EchoView) {
    return named->id;
  }
  if (const ZvPage* page = _state.CurrentPage()) {
    for (const ZvWidget& w : page->widgets)
      if (w.type == ZvWidgetType::EchoView && w.visible) return w.id;
  }
  return {};
}

std::string ZvEchoPanel::ResolveEchoClient(const std::string& ctrlId) const {
  const ZvProject* proj = _state.Project();
  const ZvWidget* ctrl = ZvWidgetLookup::FindWidgetById(proj, ctrlId);
  if (!ctrl) return {};
  if (const ZvWidget* view = ZvWidgetLookup::FindWidgetById(proj, ResolveEchoTarget(ctrlId))) {
    std::string src = EchoClientOf(*view);
    if (!src.empty()) return src;
  }
  return EchoClientOf(*ctrl);
}

std::string ZvEchoPanel::EchoClientOf(const ZvWidget& w) const { return _state.EchoClientOf(w); }

void ZvEchoPanel::SetEchoClient(const std::string& viewId, const std::string& sourceId) {
  _state.echoClients.Set(viewId, sourceId);
}

std::string ZvEchoPanel::EchoSrcOfWidget(const std::string& viewId, const std::string& own) {
  return _shell.HasHost() ? _shell.EchoSrcFor(viewId, own) : own;
}

bool ZvEchoPanel::EchoAllowedFor(const std::string& viewId) {
  if (!_shell.HasHost()) return true;
  if (!_shell.EchoViewOn()) return false;
  return !_shell.EchoOffFor(viewId);
}

void ZvEchoPanel::RequestEcho(bool on, const std::string& viewId, const std::string& src, int quality, int maxW,
                              int fps) {
  if (!_shell.HasHost()) return;
  const std::string target = _shell.EchoSrcFor(viewId, src);
  const bool off = _shell.EchoOffFor(viewId);
  const int q = _shell.EchoQualityFor(viewId, quality);
  const int f = _shell.EchoFpsFor(viewId, fps);
  ZvEchoEndpoint ep = _shell.ResolveEcho(target, on && !off, q, maxW, f);
  if (!on) return;
  if (ZvEcho* echo = EchoOf(viewId); echo && !ep.host.empty()) echo->SetSource(ep.host, ep.port, 0);
}

void ZvEchoPanel::RequestEcho(bool on, const std::string& src, int quality, int maxW, int fps) {
  if (!_shell.HasHost()) return;
  _shell.ResolveEcho(src, on, quality, maxW, fps);
}

void ZvEchoPanel::OnEchoChanged(const std::string& viewId) {
  const ZvPage* page = _state.CurrentPage();
  if (viewId.empty() || !_state.Project() || !page) return;
  const ZvWidget* view = nullptr;
  for (const ZvWidget& w : page->widgets) {
    if (w.id == viewId && w.type == ZvWidgetType::EchoView && w.visible) {
      view = &w;
      break;
    }
  }
  if (!view) return;
  ZvEcho* echo = EchoOf(viewId);
  if (echo) echo->StopStream();
  RequestEcho(true, viewId, EchoClientOf(*view), view->echoQuality, view->echoMaxW, view->echoMaxFps);
  ZvLog::I("回显：动作改了窗口 {0} 的源 ⇒ 立刻重订阅", viewId);
  // Switched off: the old picture goes, as for the global switch.
  if (echo && !EchoAllowedFor(viewId)) echo->ClearPicture();
}

void ZvEchoPanel::SyncEchoViews() {
  if (_echoOfWidget.empty()) return;
  ZvWidgetFactory* f = Factory();
  for (const auto& [id, echo] : _echoOfWidget) {
    if (!echo) continue;
    WidgetUI* rec = f ? f->Table().Find(id) : nullptr;
    UiObject* go = rec ? rec->go.Get() : nullptr;
    echo->SetViewOn(go && go->ActiveInHierarchy());
  }
}

void ZvEchoPanel::ClearForRebuild() {
  _full->ClearForRebuild();
  _keyboardsBuilt.clear();
  _echoUsed.clear();
  _echoOfWidget.clear();
}

void ZvEchoPanel::Destroy(const std::set<ZvEcho*>& gone) {
  if (gone.empty()) return;
  // Stopped first, all of them, so their threads end together rather than one join after another.
  for (ZvEcho* e : gone) e->StopStream();
  std::erase_if(_echoPool, [&gone](const std::unique_ptr<ZvEcho>& e) { return gone.contains(e.get()); });
  std::erase_if(_echoUsed, [&gone](ZvEcho* e) { return gone.contains(e); });
}

void ZvEchoPanel::SweepAfterRebuild() {
  std::erase_if(_keyboards, [this](const auto& kb) { return !_keyboardsBuilt.contains(kb.first); });
  std::set<ZvEcho*> gone;
  for (const auto& e : _echoPool)
    if (!_echoUsed.contains(e.get())) gone.insert(e.get());
  Destroy(gone);
}

void ZvEchoPanel::LeaveFullScreenOf(const std::vector<std::string>& closingIds) { _full->LeaveIfAmong(closingIds); }

void ZvEchoPanel::SweepOnPopupClose(const std::vector<std::string>& closedIds) {
  for (const std::string& id : closedIds) {
    // The same id may still be built on the page under the popup.
    if (ZvWidgetFactory* f = Factory(); f && f->Table().Find(id)) continue;
    _keyboards.erase(id);
    _keyboardsBuilt.erase(id);
  }
  std::set<ZvEcho*> candidates;
  for (const std::string& id : closedIds) {
    auto it = _echoOfWidget.find(id);
    if (it == _echoOfWidget.end()) continue;
    candidates.insert(it->second);
    _echoOfWidget.erase(it);
  }
  for (const auto& [id, echo] : _echoOfWidget) candidates.erase(echo);
  Destroy(candidates);
}

void ZvEchoPanel::StopStreams() {
  _full->ClearForRebuild();
  _keyboards.clear();
  for (const auto& e : _echoPool) e->StopStream();
  _echoOfWidget.clear();
  _echoUsed.clear();
  _echoPool.clear();
}

void ZvEchoPanel::FrameStep() {
  for (const auto& e : _echoPool) e->Frame();
  const double now = _canvas.FrameTime();
  const double ms = _lastFrameAt < 0 ? 0 : (now - _lastFrameAt) * 1000.0;
  _lastFrameAt = now;
  for (const auto& [id, kb] : _keyboards) kb->Update(ms);
}

ZvEchoFrameStats ZvEchoPanel::TakeFrameStats() {
  ZvEchoFrameStats s;
  for (const auto& e : _echoPool) {
    ZvEchoStream& st = e->Stream();
    s.received += st.StatRx();
    s.decoded += st.StatDecode();
    s.skipped += st.StatSkip();
    s.maxDecodeMs = std::max(s.maxDecodeMs, st.DecodeMs());
  }
  return s;
}

ZvEchoStream* ZvEchoPanel::EchoForCtrl(const std::string& ctrlId) {
  ZvEcho* e = EchoOfCtrl(ctrlId);
  return e ? &e->Stream() : nullptr;
}

void ZvEchoPanel::BeginKeyboardSession(const std::string& ctrlId, const std::string& sourceId) {
  if (ZvEcho* e = EchoOfCtrl(ctrlId)) e->BeginKeyboardSession(sourceId);
}

void ZvEchoPanel::DiagNote(std::string_view note) { _shell.PerfNote(note); }
