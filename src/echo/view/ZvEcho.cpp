// An echo's binding to its view, its frame step, layout and pause by visibility.
#include "echo/view/ZvEcho.h"

#include <algorithm>

#include "echo/stream/ZvEchoMessages.h"
#include "echo/view/ZvEchoPanel.h"
#include "echo/view/ZvEchoShell.h"
#include "echo/view/ZvEchoTouch.h"
#include "model/ZvLog.h"
#include "model/ZvWidget.h"
#include "panel/kit/WidgetUI.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"

using platform::Color;
using platform::UiObject;
using platform::UiRawImage;
using platform::Vec2;

ZvEcho::ZvEcho(ZvEchoPanel& panel, platform::UiCanvas& canvas, ZvEchoStreamDeps deps)
    : _panel(panel), _canvas(canvas), _stream(std::move(deps)) {}

ZvEcho::~ZvEcho() { _stream.StopStream(); }

double ZvEcho::Now() const { return _canvas.FrameTime(); }

std::string ZvEcho::ViewId() const { return _def ? _def->id : std::string("?"); }

std::string ZvEcho::EchoClient() const { return _def ? _panel.EchoClientOf(*_def) : std::string(); }

void ZvEcho::Register(WidgetUI& view) {
  UiObject* go = view.go.Get();
  if (!go || !view.def) return;
  // A finger that was down on the view destroyed with the last page never sent its release: the
  // sequence ends here, and a drag lets go of the PC's button where it last was.
  EndLostSequence();

  const std::string src = _panel.EchoClientOf(*view.def);
  const bool changed = _wantSrc.empty() || _wantSrc != src;
  if (changed) {
    StopStream();
    _hasPicture = false;  // a picture of another source is never shown again
  }
  _wantSrc = src;
  _def = view.def;
  _monitor = std::max(view.def->echoMonitor, 0);

  UiRawImage* surface = view.raw.Get();
  if (!surface) surface = go->GetOrAddComponent<UiRawImage>();
  surface->SetRaycastTarget(view.def->echoInteract);
  surface->SetTexture(nullptr);
  surface->SetColor(Color(1, 1, 1, 0));
  _view = surface;

  _zoomMode = false;
  _viewZoom = 1;
  _viewOx = _viewOy = 0;
  _zoomPanning = _zoomPinching = false;
  _zoomPinchAcc = 0;
  InvalidateLayout();

  UiObject* imgGo = go->Find("EchoImage");
  if (!imgGo) imgGo = go->AddChild("EchoImage");
  imgGo->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  imgGo->SetPivot({0.5f, 0.5f});
  imgGo->SetAnchoredPosition({0, 0});
  imgGo->SetLocalScale({1, 1});
  UiRawImage* img = imgGo->GetOrAddComponent<UiRawImage>();
  img->SetRaycastTarget(false);
  img->SetTexture(nullptr);
  img->SetColor(Color(1, 1, 1, 0));
  _imgRt = imgGo;
  _img = img;
  ApplyView();

  ZvEchoTouch* relay = go->GetComponent<ZvEchoTouch>();
  if (!relay) relay = go->AddComponent<ZvEchoTouch>();
  relay->echo = Self();

  if (!_hint.Get()) _hint = go->Find("EchoHint");

  if (!changed && _hasPicture && _tex) {
    img->SetTexture(_tex);
    img->SetColor(Color::White());
    _stream.SetPictureShown(true);
    Layout();
    ZvLog::I("回显：复用现有连接（不断流，画面直接接上）");
  }
  ShowHint(changed || !_hasPicture);
  if (changed) _reqTryAt = -99;
}

void ZvEcho::EndLostSequence() {
  if (!_pressed) return;
  if (_mode == Gesture::Drag) {
    const Vec2 at = _dragLastNorm.x >= 0 ? _dragLastNorm : _pressNorm;
    SendInputMsg("up", at.x, at.y, 0, false);
  }
  _pressed = false;
  _mode = Gesture::None;
  _activePointerId = -1;
  _pinchActive = _pinchSuppress = false;
  _pinchAcc = 0;
  _multiTouch = false;
}

void ZvEcho::SetSource(const std::string& host, int port, int monitor) {
  if (host.empty()) return;
  const int m = _def && _def->echoMonitor > 0 ? _def->echoMonitor : monitor;
  _stream.SetSource(host, port, m);
  _monitor = _stream.Monitor();
}

void ZvEcho::StartStream() {
  if (!_def) {
    _stream.StopStream();
    return;
  }
  ZvEchoSubscription sub;
  sub.quality = _def->echoQuality;
  sub.maxW = _def->echoMaxW;
  sub.fps = _def->echoMaxFps;
  sub.client = _def->id;
  _stream.StartStream(ZvEchoMessages::Subscribe(sub));
  _wd.Reset(Now(), _stream.RxSeen(), _stream.Connections());
}

void ZvEcho::StopStream() { _stream.StopStream(); }

void ZvEcho::StopAll() {
  StopStream();
  if (_def) {
    _panel.RequestEcho(false, _def->id, EchoClient(), _def->echoQuality, _def->echoMaxW, _def->echoMaxFps);
  }
}

void ZvEcho::BeginKeyboardSession(const std::string& sourceId) {
  if (!_def) _def = std::make_shared<const ZvWidget>();
  if (!sourceId.empty()) {
    if (!_def->id.empty()) {
      _panel.SetEchoClient(_def->id, sourceId);
    } else {
      auto copy = std::make_shared<ZvWidget>(*_def);
      copy->echoClientId = sourceId;
      _def = std::move(copy);
    }
  }
  _panel.RequestEcho(true, EchoClient(), _def->echoQuality, _def->echoMaxW, _def->echoMaxFps);
  if (!Ready()) _stream.RequestStart();
  ZvLog::I("键盘控件: 建立输入通道（被控端 {0}）", sourceId.empty() ? std::string("(默认)") : sourceId);
}

void ZvEcho::InvalidateLayout() {
  _lastBoxW = _lastBoxH = -1;
  _lastTexW = _lastTexH = -1;
}

void ZvEcho::ShowHint(bool shown) {
  if (UiObject* h = _hint.Get()) h->SetActive(shown);
}

void ZvEcho::ClearPicture() {
  if (UiRawImage* img = _img.Get()) {
    img->SetTexture(nullptr);
    img->SetColor(Color(1, 1, 1, 0));
  }
  _hasPicture = false;
  _stream.SetPictureShown(false);
  ShowHint(true);
}

void ZvEcho::SetViewOn(bool visible) {
  if (_paused == !visible) return;
  _paused = !visible;
  _reqTryAt = -99;
  const std::string id = ViewId();
  if (visible) {
    _stream.SetPaused(false);
    _wd.Reset(Now(), _stream.RxSeen(), _stream.Connections());
    if (Ready() && _stream.Connected()) {
      if (_def) {
        ZvEchoSubscription sub{_def->echoQuality, _def->echoMaxW, _def->echoMaxFps, _def->id};
        _stream.EnqueueJson(ZvEchoMessages::Subscribe(sub));
      }
      ZvLog::I("回显：控件重新可见 ⇒ 恢复订阅（{0}）", id);
    } else if (_stream.Host().empty()) {
      ZvLog::I("回显：控件可见 ⇒ 申请地址（{0}）", id);
    } else {
      _stream.RequestStart();
      ZvLog::I("回显：控件重新可见 ⇒ 自动恢复（{0}）", id);
    }
    return;
  }
  if (Ready() && _stream.Connected()) {
    _stream.EnqueueJson(ZvEchoMessages::Unsubscribe());
    _stream.SetPaused(true);
    _stream.ClearNewest();
    ZvLog::I("回显：控件不可见 ⇒ 暂停订阅（连接保留）（{0}）", id);
  } else {
    _stream.SetPaused(true);
    StopAll();
    ZvLog::I("回显：控件不可见 ⇒ 停流（{0}）", id);
  }
}

void ZvEcho::Frame() {
  if (_paused) return;
  const double now = Now();
  UpdateGestures(now);
  const std::string id = ViewId();
  if (Ready() && _def && !_panel.EchoAllowedFor(_def->id)) {
    StopAll();
    ClearPicture();
    return;
  }
  if (_stream.NeedStart()) {
    _stream.ClearNeedStart();
    StartStream();
  }
  if (Ready() && _stream.Connected() && _wd.Check(now, _stream.RxSeen(), _stream.Connections())) {
    ZvLog::W("回显：4 秒没有新帧 ⇒ 重建链路（{0}）", id);
    StopAll();
    _stream.RequestStart();
  }
  CheckAgentHost(now);
  Rerequest(now);
  if (_hasPicture) Layout();
  ShowPicture();
}

void ZvEcho::CheckAgentHost(double now) {
  // A host taken for an address before the agent of that id said hello: once it has, the
  // stream asks again and finds the agent.
  if (!Ready() || _stream.Connected() || _stream.Host().empty() || now - _agentCheckAt < kRequestEvery) return;
  _agentCheckAt = now;
  if (!_panel.Shell().IsAgentId(_stream.Host())) return;
  StopStream();
  _reqTryAt = -99;
}

void ZvEcho::Rerequest(double now) {
  if (Ready() || !_def || now - _reqTryAt < kRequestEvery) return;
  const std::string own = EchoClient();
  if (_panel.EchoSrcOfWidget(_def->id, own).empty() || !_panel.EchoAllowedFor(_def->id)) return;
  _reqTryAt = now;
  if (_reReq < kLoggedRequests) {
    ++_reReq;
    ZvLog::I("回显：申请画面（第 {0} 次）", _reReq);
  }
  _panel.RequestEcho(true, _def->id, own, _def->echoQuality, _def->echoMaxW, _def->echoMaxFps);
}

void ZvEcho::ShowPicture() {
  UiRawImage* img = _img.Get();
  if (!img) return;
  if (!_tex) {
    _tex = platform::Texture::Filled(2, 2, Color::Clear());
    if (!_tex) return;
  }
  if (!_stream.TakePicture(*_tex, &_pictureByteAt)) return;
  _hasPicture = true;
  if (img->GetTexture() != _tex) img->SetTexture(_tex);
  // The pixels changed in place: only the picture's rectangle repaints.
  img->TextureChanged();
  Layout();
  img->SetColor(Color::White());
  ShowHint(false);
  _reReq = 0;
}

void ZvEcho::Layout() {
  UiObject* imgGo = _imgRt.Get();
  UiRawImage* view = _view.Get();
  if (!imgGo || !view || !_tex || !_hasPicture) return;
  const platform::Rect box = view->Object()->LocalRect();
  const float bw = std::max(box.width, 0.001f), bh = std::max(box.height, 0.001f);
  const int tw = _tex->Width(), th = _tex->Height();
  if (bw == _lastBoxW && bh == _lastBoxH && tw == _lastTexW && th == _lastTexH) return;
  _lastBoxW = bw;
  _lastBoxH = bh;
  _lastTexW = tw;
  _lastTexH = th;
  const float texAspect = float(tw < 2 ? 1 : tw) / float(th < 2 ? 1 : th);
  const float boxAspect = bw / bh;
  Vec2 size = texAspect > boxAspect ? Vec2(bw, bw / texAspect) : Vec2(bh * texAspect, bh);
  imgGo->SetSizeDelta(size);
  imgGo->SetAnchoredPosition({0, 0});
}
