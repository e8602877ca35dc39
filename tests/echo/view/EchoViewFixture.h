// Fixture of the echo view tests: the panel's parts on a 1920 x 1200 canvas under a manual frame
// clock, the real echo views over a fake shell, and an in-process echo server to stream to.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "echo/stream/EchoTestServer.h"
#include "echo/view/ZvEcho.h"
#include "echo/view/ZvEchoPanel.h"
#include "echo/view/ZvEchoShell.h"
#include "model/ZvProject.h"
#include "panel/PanelFakes.h"
#include "panel/ZvPanelParts.h"
#include "panel/ZvPerfDiag.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvPanelState.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/Clock.h"
#include "platform/sys/PlatformLog.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "support/JpegMaker.h"
#include "support/Wait.h"

// The run host and panel as the echo views see them: targets resolve through `endpoints` (else to
// no host), per-view overrides and the switch are plain fields, every call is recorded.
class FakeEchoShell : public ZvEchoShell {
 public:
  bool HasHost() const override { return true; }
  std::string EchoSrcFor(const std::string& id, const std::string& own) override {
    auto it = ov.find(id);
    if (it == ov.end()) return own;
    if (it->second.off) return "";
    return it->second.src.empty() ? own : it->second.src;
  }
  bool EchoOffFor(const std::string& id) override {
    auto it = ov.find(id);
    return it != ov.end() && it->second.off;
  }
  int EchoQualityFor(const std::string&, int own) override { return own; }
  int EchoFpsFor(const std::string&, int own) override { return own; }
  bool EchoViewOn() override { return viewOn; }
  ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) override {
    resolves.push_back(target + (on ? " on " : " off ") + std::to_string(quality) + "/" + std::to_string(maxW) + "/" +
                       std::to_string(fps));
    ZvEchoEndpoint ep;
    if (!on) return ep;
    auto it = endpoints.find(target);
    if (it == endpoints.end()) return ep;
    ep = it->second;
    ep.on = true;
    return ep;
  }
  bool IsAgentId(const std::string& text) override { return agentIds.count(text) > 0; }
  platform::UiObject* PageRoot() override { return pages ? pages->PageRoot() : nullptr; }
  void ApplyTabVisibility() override { calls.push_back("tabs"); }
  void Toast(const std::string& text, float seconds) override {
    toasts.push_back(text + "@" + std::to_string(int(seconds)));
  }
  void PerfNote(std::string_view note) override { notes.emplace_back(note); }

  struct Ov {
    std::string src;
    bool off = false;
  };
  std::map<std::string, Ov> ov;
  bool viewOn = true;
  std::map<std::string, ZvEchoEndpoint> endpoints;
  std::set<std::string> agentIds;
  ZvPages* pages = nullptr;
  std::vector<std::string> resolves, calls, toasts, notes;
};

inline std::shared_ptr<const ZvProject> EchoProject(const std::string& json) {
  std::string err;
  auto p = ZvProject::FromText(json, &err);
  EXPECT_TRUE(p) << err;
  return p;
}

class EchoViewTest : public ::testing::Test {
 protected:
  static constexpr int kW = 1920, kH = 1200;

  void SetUp() override { Make(kW, kH); }
  void TearDown() override {
    parts.reset();
    panel.reset();
    platform::SetClock(nullptr);
    platform::SetLogSink({});
  }

  void Make(int screenW, int screenH) {
    parts.reset();
    panel.reset();
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    canvas = std::make_unique<platform::UiCanvas>(screenW, screenH);
    platform::SetClock(&clock);
    platform::SetLogSink([this](platform::LogLevel level, std::string_view text) {
      if (text.starts_with("[ZV] ")) text.remove_prefix(5);
      std::lock_guard<std::mutex> g(logLock);
      logs.emplace_back(text);
      if (level == platform::LogLevel::Warning) warnings.emplace_back(text);
    });
    state = ZvPanelState{};
    ZvEchoStreamDeps deps;
    deps.limits.retryMs = 50;
    panel = std::make_unique<ZvEchoPanel>(*canvas, state, shell, deps);
    perf = std::make_unique<ZvPerfDiag>(::testing::TempDir());
    parts = std::make_unique<ZvPanelParts>(*canvas, state, host, *panel, media, *perf);
    panel->RegisterBuilders(parts->Widgets());
    shell.pages = &parts->Pages();
  }

  void Apply(const std::string& json, const std::string& page = {}) {
    parts->Pages().OnApplyProject(EchoProject(json), page);
  }

  // One frame of the panel's loop: the echo step, then the canvas.
  void Frame(double dt = 1.0 / 60) {
    clock.Advance(dt);
    canvas->SetTimes(clock.FrameTime(), clock.RealTime());
    panel->FrameStep();
    canvas->Tick(clock.FrameTime(), clock.RealTime());
    if (onFrame) onFrame();
  }
  void Frames(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) Frame();
  }
  // Frames until pred holds, with real time to spare for the stream's threads.
  bool FramesUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
    return testwait::Eventually(
        [&] {
          Frame();
          return pred();
        },
        timeoutMs);
  }

  ZvEcho* Echo(const std::string& id) const { return panel->EchoOf(id); }
  WidgetUI* Rec(const std::string& id) const { return parts->Widgets().Table().Find(id); }
  platform::UiObject* W(const std::string& id) const {
    WidgetUI* r = Rec(id);
    return r ? r->go.Get() : nullptr;
  }
  // Screen point (y up) of a design point (y down).
  platform::Vec2 At(float x, float y) const {
    return {x * float(canvas->ScreenWidth()) / float(state.DesignW()),
            float(canvas->ScreenHeight()) - y * float(canvas->ScreenHeight()) / float(state.DesignH())};
  }
  // A widget's rectangle in design pixels, y down: x, y, w, h.
  std::vector<int> DesignRect(const platform::UiObject* o) const {
    const platform::Rect r = o->WorldRect();
    const float kx = float(state.DesignW()) / float(canvas->ScreenWidth());
    const float ky = float(state.DesignH()) / float(canvas->ScreenHeight());
    auto round = [](float v) { return int(v < 0 ? v - 0.5f : v + 0.5f); };
    return {round(r.x * kx), round((float(canvas->ScreenHeight()) - r.y - r.height) * ky), round(r.width * kx),
            round(r.height * ky)};
  }
  bool Logged(const std::string& text) const {
    std::lock_guard<std::mutex> g(logLock);
    for (const auto& l : logs)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  int CountLogged(const std::string& text) const {
    std::lock_guard<std::mutex> g(logLock);
    int n = 0;
    for (const auto& l : logs)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }

  platform::ManualClock clock;
  std::unique_ptr<platform::UiCanvas> canvas;
  ZvPanelState state;
  RecordingPanelHost host;
  FakeEchoShell shell;
  std::vector<std::string> calls;
  RecordingMediaViews media{calls};
  std::unique_ptr<ZvEchoPanel> panel;
  std::unique_ptr<ZvPerfDiag> perf;
  std::unique_ptr<ZvPanelParts> parts;
  std::string LastWarning() const {
    std::lock_guard<std::mutex> g(logLock);
    return warnings.empty() ? std::string() : warnings.back();
  }

  // Lines from every thread (the streams log on their own).
  mutable std::mutex logLock;
  std::vector<std::string> logs, warnings;
  std::function<void()> onFrame;
};

// The JSON messages a server connection received, in order.
inline std::vector<std::string> JsonFrames(echotest::EchoTestServer& server, size_t conn) {
  std::vector<std::string> out;
  for (const auto& f : server.Frames(conn))
    if (f.kind == 1) out.push_back(f.payload);
  return out;
}
