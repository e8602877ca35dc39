// Echo views on a real panel page, pictures streamed from loopback senders at 30 or 60 fps under a
// driven 60 Hz loop (frame step, canvas tick, paint):
// - first paint: from the last byte of a picture read to the end of the paint that shows it,
//   p50, p95, p99 in ms; "per_decode" = p50 / a raw TurboJPEG decode of the same pictures.
// - paint: the paint of a frame in which pictures changed (only their rectangles repaint) against
//   a full repaint of the same page, measured in the same run; "paint_ratio" = full / picture.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EchoBenchKit.h"
#include "echo/view/ZvEcho.h"
#include "echo/view/ZvEchoPanel.h"
#include "echo/view/ZvEchoShell.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "panel/ZvPanelParts.h"
#include "panel/ZvPerfDiag.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/ui/UiCanvas.h"

namespace {

using namespace echobench;

// Targets "pc0", "pc1", ... resolve to the senders' ports; no overrides.
class BenchShell : public ZvEchoShell {
 public:
  bool HasHost() const override { return true; }
  std::string EchoSrcFor(const std::string&, const std::string& own) override { return own; }
  bool EchoOffFor(const std::string&) override { return false; }
  int EchoQualityFor(const std::string&, int own) override { return own; }
  int EchoFpsFor(const std::string&, int own) override { return own; }
  bool EchoViewOn() override { return true; }
  // An unknown target or a view that is off gets the default endpoint, with neither host nor port
  // filled in. The quality and fps arguments play no part here.
  ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int, int, int) override {
    ZvEchoEndpoint ep;
    auto it = ports.find(target);
    if (!on || it == ports.end()) return ep;
    ep.host = "127.0.0.1";
    ep.port = it->second;
    ep.on = true;
    return ep;
  }
  bool IsAgentId(const std::string&) override { return false; }
  platform::UiObject* PageRoot() override { return pages ? pages->PageRoot() : nullptr; }
  void ApplyTabVisibility() override {}
  void Toast(const std::string&, float) override {}
  void PerfNote(std::string_view) override {}

  std::map<std::string, int> ports;
  // Not owned: points into the ZvPanelParts, which is built after the echo panel has received this
  // shell. Until then PageRoot() returns null.
  ZvPages* pages = nullptr;
};

// Views sit side by side, 960 wide: view 1 starts at x = 960 and ends at the screen's right edge,
// so two views fill the width. The ids "ev0", "ev1" and clients "pc0", "pc1" must match the names
// the benchmark uses for EchoOf and the shell's ports.
std::string ProjectOf(int views, int fps) {
  std::string widgets;
  for (int i = 0; i < views; ++i) {
    widgets += std::string(i ? "," : "") + R"({"id":"ev)" + std::to_string(i) + R"(","type":"echoview","x":)" +
               std::to_string(i * 960) + R"(,"y":100,"w":960,"h":540,"z":1,"echoMaxFps":)" + std::to_string(fps) +
               R"(,"echoClient":"pc)" + std::to_string(i) + "\"}";
  }
  // The leading comma needs at least one view before it. The label starts at y = 700, below the
  // views' bottom edge at 640, so it lies outside their rectangles.
  widgets += R"(,{"id":"title","type":"label","x":40,"y":700,"w":800,"h":80,"z":1,"style":{"text":"回显"}})";
  return R"({"name":"bench","screenW":1920,"screenH":1200,"startPage":"home","pages":[{"id":"home","name":"Home",
    "widgets":[)" +
         widgets + "]}]}";
}

// Mean time per picture over one pass. The pictures are fetched and the output buffer allocated
// before the clock starts, so neither counts as decoding.
double RawDecodeMs() {
  const auto& pics = Pictures();
  tjhandle raw = tjInitDecompress();
  std::vector<uint8_t> out(size_t(kW) * kH * 4);
  auto t0 = Clock::now();
  for (const std::string& jpeg : pics) {
    tjDecompress2(raw, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), out.data(), kW, 0, kH,
                  TJPF_BGRA, 0);
  }
  const double ms = Seconds(t0, Clock::now()) * 1000.0 / double(pics.size());
  tjDestroy(raw);
  return ms;
}

// Args: fps, number of views.
void BM_EchoViewFirstPaint(benchmark::State& state) {
  const int fps = int(state.range(0));
  const int views = int(state.range(1));
  const double seconds = 4.0;
  platform::EnsureGuiRuntime(platform::GuiMode::Headless);
  ZvLog::Verbose = false;
  // Also makes the shared pictures before any sender starts, which keeps their encoding out of the
  // streamed run.
  const double rawMs = RawDecodeMs();
  std::vector<double> latencyMs, pictureMs, fullMs;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Sender>> senders;
    BenchShell shell;
    for (int i = 0; i < views; ++i) {
      senders.push_back(std::make_unique<Sender>(fps, seconds));
      shell.ports["pc" + std::to_string(i)] = senders.back()->Port();
    }
    platform::UiCanvas canvas(1920, 1200);
    ZvPanelState panelState;
    ZvNullPanelHost host;
    ZvNullMediaViews media;
    ZvPerfDiag perf("/tmp");
    auto echo = std::make_unique<ZvEchoPanel>(canvas, panelState, shell);
    auto parts = std::make_unique<ZvPanelParts>(canvas, panelState, host, *echo, media, perf);
    // The echo builders are registered before the project with its echoview widgets is applied.
    echo->RegisterBuilders(parts->Widgets());
    shell.pages = &parts->Pages();
    std::string err;
    parts->Pages().OnApplyProject(ZvProject::FromText(ProjectOf(views, fps), &err), "");
    // The PictureByteAt() last counted for each view; 0 means none so far.
    std::vector<double> shownAt(size_t(views), 0);

    auto start = Clock::now();
    for (int tick = 0;; ++tick) {
      // Deadlines count from the start, not from the previous frame, so one slow frame does not
      // shift the later ones: tick 90 is due at 1.5 s.
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tick * kTickSec)));
      const double t = tick * kTickSec;
      canvas.SetTimes(t, t);
      // The frame step comes before the paint, so a picture it takes can be painted in the same
      // tick.
      echo->FrameStep();
      canvas.Tick(t, t);
      // Every 30th frame a full repaint of the same page, for the baseline.
      const bool full = tick % 30 == 15;
      if (full) canvas.MarkDirty();
      auto p0 = Clock::now();
      canvas.Render();
      const double paintMs = Seconds(p0, Clock::now()) * 1000.0;
      // Read once, straight after the paint, so every view changed in this frame is measured to
      // the same end.
      const double now = ZvEchoStream::SteadySeconds();
      bool changed = false;
      for (int i = 0; i < views; ++i) {
        ZvEcho* e = echo->EchoOf("ev" + std::to_string(i));
        // A picture counts once, in the first frame that shows it. One replaced between two frames
        // is never counted.
        if (!e || e->PictureByteAt() == shownAt[size_t(i)]) continue;
        shownAt[size_t(i)] = e->PictureByteAt();
        latencyMs.push_back((now - e->PictureByteAt()) * 1000.0);
        changed = true;
      }
      // A full repaint goes only into fullMs, even if a picture changed in that frame. Frames
      // without a change go into neither list, so they don't pull the picture median down.
      if (full)
        fullMs.push_back(paintMs);
      else if (changed)
        pictureMs.push_back(paintMs);
      const bool done = std::all_of(senders.begin(), senders.end(), [](auto& s) { return s->Done(); });
      // Normally ends 0.2 s after the 4 s of streaming, leaving time for the last pictures. The
      // limit of 9 s is needed because a sender that gets no connection or no "sub" returns
      // without setting Done().
      if ((done && Seconds(start, Clock::now()) > seconds + 0.2) || Seconds(start, Clock::now()) > seconds + 5) break;
    }
    state.SetIterationTime(Seconds(start, Clock::now()));
    echo->StopStreams();
    // The parts hold a reference to the echo panel, so they go first; the panel itself is
    // destroyed at the end of the iteration.
    parts.reset();
  }
  ZvLog::Verbose = true;
  const double p50 = Percentile(latencyMs, 50);
  state.counters["p50_ms"] = p50;
  state.counters["p95_ms"] = Percentile(latencyMs, 95);
  state.counters["p99_ms"] = Percentile(latencyMs, 99);
  state.counters["shown"] = double(latencyMs.size());
  state.counters["raw_decode_ms"] = rawMs;
  // With a p50 of 12 ms and a raw decode of 4 ms this gives 3. Percentile returns 0 for an empty
  // list, hence the guard on the paint ratio below.
  state.counters["per_decode"] = rawMs > 0 ? p50 / rawMs : 0;
  const double picture = Percentile(pictureMs, 50), fullPaint = Percentile(fullMs, 50);
  state.counters["picture_paint_ms"] = picture;
  state.counters["full_paint_ms"] = fullPaint;
  state.counters["paint_ratio"] = picture > 0 ? fullPaint / picture : 0;
}
// One iteration is a whole run of at least 4.2 s that yields many samples, so the percentiles come
// from its frames and not from repeated iterations.
BENCHMARK(BM_EchoViewFirstPaint)
    ->Args({30, 1})
    ->Args({60, 1})
    ->Args({30, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
