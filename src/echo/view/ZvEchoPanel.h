// The echo views of the panel: the echo-view builder, the pool of streams that outlives page
// builds, the map from view ids to streams, which view a control serves, endpoint requests,
// visibility, the sweeps of rebuilds and popup closes, full screen and the sub-buttons. The shell
// owns it as its echo views and registers its builders.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "echo/stream/ZvEchoStream.h"
#include "echo/view/ZvKeyboardLink.h"
#include "panel/kit/ZvEchoViews.h"
#include "panel/kit/ZvHandle.h"
#include "panel/kit/ZvWidgetFactory.h"

namespace platform {
class UiCanvas;
}
class WidgetUI;
class ZvEcho;
class ZvEchoFullScreen;
class ZvEchoShell;
class ZvKeyboard;
struct ZvPanelState;
struct ZvWidget;

// UI thread only.
class ZvEchoPanel : public ZvEchoViews, public ZvKeyboardLink {
 public:
  using Handle = ZvHandle<ZvEchoPanel>;

  // deps: what each new stream is made with (tests give a decoder, a connect and short limits).
  // Every argument outlives this object.
  ZvEchoPanel(platform::UiCanvas& canvas, ZvPanelState& state, ZvEchoShell& shell, ZvEchoStreamDeps deps = {});
  ~ZvEchoPanel() override;
  ZvEchoPanel(const ZvEchoPanel&) = delete;
  ZvEchoPanel& operator=(const ZvEchoPanel&) = delete;

  // "echoview", "keyboard", "echozoom", "echoreset" and "echofull" get their builders.
  void RegisterBuilders(ZvWidgetFactory& factory);

  // The echo views as pages, popups and the frame loop call them.
  void ClearForRebuild() override;
  void SweepAfterRebuild() override;
  void LeaveFullScreenOf(const std::vector<std::string>& closingIds) override;
  void SweepOnPopupClose(const std::vector<std::string>& closedIds) override;
  void SyncEchoViews() override;
  void StopStreams() override;
  void FrameStep() override;
  ZvEchoFrameStats TakeFrameStats() override;

  // What a keyboard button asks.
  ZvEchoStream* EchoForCtrl(const std::string& ctrlId) override;
  std::string ResolveKbdTarget(const std::string& ctrlId) override { return ResolveEchoClient(ctrlId); }
  void BeginKeyboardSession(const std::string& ctrlId, const std::string& sourceId) override;
  void DiagNote(std::string_view note) override;

  // The "echoview" builder.
  void BuildEchoView(WidgetUI& rec);
  // The first pooled stream not claimed by this build whose source is src, else a new one.
  ZvEcho& AcquireEcho(const std::string& src);
  // The stream mapped to a view id, none for "".
  ZvEcho* EchoOf(const std::string& viewId) const;
  ZvEcho* EchoOfCtrl(const std::string& ctrlId) { return EchoOf(ResolveEchoTarget(ctrlId)); }
  // The id of the echo view a control serves: itself, its parent view, the view its "echoWidget"
  // names, else the first visible echo view of the page; "" when none.
  std::string ResolveEchoTarget(const std::string& ctrlId) const;
  // The served view's "echoClient" when set, else the control's own ("" without a control).
  std::string ResolveEchoClient(const std::string& ctrlId) const;
  std::string EchoSrcOfWidget(const std::string& viewId, const std::string& own);
  bool EchoAllowedFor(const std::string& viewId);
  // Asks the run host where the view's stream comes from and gives the stream that source.
  void RequestEcho(bool on, const std::string& viewId, const std::string& src, int quality, int maxW, int fps);
  // The same without a view: resolves (and may tell the agent) but sets no source.
  void RequestEcho(bool on, const std::string& src, int quality, int maxW, int fps);
  // The run host's onEchoChanged: an action changed a view's source or switched it off.
  void OnEchoChanged(const std::string& viewId);

  // A widget's "echoClient" as it stands now, and the run-time write of keyboard and zoom buttons.
  std::string EchoClientOf(const ZvWidget& w) const;
  void SetEchoClient(const std::string& viewId, const std::string& sourceId);

  ZvEchoShell& Shell() { return _shell; }
  ZvEchoFullScreen& Full() { return *_full; }
  platform::UiCanvas& Canvas() { return _canvas; }
  const ZvPanelState& State() const { return _state; }
  ZvWidgetFactory* Factory() const { return _factory.Get(); }
  const std::vector<std::unique_ptr<ZvEcho>>& Pool() const { return _echoPool; }
  const std::map<std::string, ZvEcho*, std::less<>>& EchoOfWidget() const { return _echoOfWidget; }
  // The keyboard bridge of a built "keyboard" button, made with its first build; none otherwise.
  ZvKeyboard* KeyboardOf(const std::string& ctrlId) const;
  ZvKeyboard& EnsureKeyboard(const WidgetUI& button);
  Handle Self() const { return _self.Handle(); }

 private:
  void Destroy(const std::set<ZvEcho*>& gone);

  platform::UiCanvas& _canvas;
  ZvPanelState& _state;
  ZvEchoShell& _shell;
  ZvEchoStreamDeps _deps;
  ZvWidgetFactory::Handle _factory;
  std::vector<std::unique_ptr<ZvEcho>> _echoPool;
  std::map<std::string, ZvEcho*, std::less<>> _echoOfWidget;
  std::set<ZvEcho*> _echoUsed;
  std::unique_ptr<ZvEchoFullScreen> _full;
  // One bridge per "keyboard" button id; those whose button is gone with a build or a popup go.
  std::map<std::string, std::unique_ptr<ZvKeyboard>, std::less<>> _keyboards;
  std::set<std::string> _keyboardsBuilt;
  double _lastFrameAt = -1;
  ZvSelf<ZvEchoPanel> _self{this};
};
