// The UI-thread cost of frames while the all-panels poll runs over 20 player panels against a
// loopback state server, against idle frames of the same canvas and project measured in the same
// run. Only the frame itself is timed: before each one the pool's exchange is let finish, so a
// frame that takes a reply always finds it. Counters: idle_us and poll_us (mean frame), reply_us
// (mean of the frames that applied a reply), ratio = poll_us / idle_us (cost, lower is better).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "StateServer.h"
#include "media/view/ZvVxPanels.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "panel/kit/ZvPanelState.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPanels = 20;

std::shared_ptr<const ZvProject> TwentyPanels(int port) {
  Json widgets = Json::array();
  for (int i = 0; i < kPanels; ++i)
    widgets.push_back({{"id", "vx" + std::to_string(i)},
                       {"type", "vexlo"},
                       {"vxIp", "127.0.0.1"},
                       {"vxPort", port},
                       {"x", 0},
                       {"y", 0},
                       {"w", 600},
                       {"h", 400}});
  Json project = {{"name", "bench"}, {"pages", {{{"id", "p"}, {"widgets", widgets}}}}};
  std::string err;
  return ZvProject::FromJObject(project, &err);
}

void BM_AllPanelsPollFrame(benchmark::State& state) {
  platform::EnsureGuiRuntime(platform::GuiMode::Headless);
  StateServer server;
  platform::WorkerPool pool(4, 16);
  platform::UiCanvas canvas(1920, 1200);
  ZvPanelState panel;
  panel.project = TwentyPanels(server.Port());
  ZvVxPanels panels(canvas, panel, pool);
  double t = 1;
  canvas.Tick(t, t);
  canvas.Render();

  auto frame = [&] {
    t += 1.0 / 60;
    const auto t0 = Clock::now();
    canvas.Tick(t, t);
    canvas.Render();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  // Twenty passes of 20 requests and a second's pause each.
  constexpr int kFrames = 20 * (kPanels + 60);
  double idle = 0, poll = 0, reply = 0;
  int replies = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) idle += frame();
    panels.EnsureVxPollAll();
    double took = 0;
    for (int i = 0; i < kFrames; ++i) {
      pool.WaitIdle(5000);
      const size_t before = panels.InFlight();
      const double f = frame();
      took += f;
      if (before != 0) {
        reply += f;
        ++replies;
      }
    }
    poll += took;
    state.SetIterationTime(took);
  }
  const double n = double(state.iterations()) * kFrames;
  state.counters["idle_us"] = idle / n * 1e6;
  state.counters["poll_us"] = poll / n * 1e6;
  state.counters["reply_us"] = replies ? reply / replies * 1e6 : 0;
  state.counters["ratio"] = poll / idle;
  if (replies < kPanels) state.SkipWithError("the poll did not run");
}

BENCHMARK(BM_AllPanelsPollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
