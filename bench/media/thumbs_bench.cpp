// One frame of the thumbnail pipeline's drain that decodes two finished 320 x 240 JPEG downloads
// and shows them (decode, cache, fit into two images), against two raw Texture::Decode calls of
// the same bytes measured in the same run. The downloads themselves run before the timed part.
// Counters: raw_us and pump_us (per frame), ratio = pump_us / raw_us (cost, lower is better).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "media/view/ZvThumbs.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Texture.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"
#include "support/JpegMaker.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_PumpThumbsFrameOfTwoDecodes(benchmark::State& state) {
  platform::EnsureGuiRuntime(platform::GuiMode::Headless);
  const std::string a = jpegmaker::Make(320, 240, 80, 1), b = jpegmaker::Make(320, 240, 80, 2);
  platform::UiCanvas canvas(1280, 800);
  canvas.Tick(1, 1);
  platform::UiObject* root = canvas.Root()->AddChild("root");
  root->Stretch();
  platform::UiRawImage* imgs[2];
  for (auto*& img : imgs) {
    platform::UiObject* o = root->AddChild("Thumb");
    o->SetSizeDelta(platform::Vec2(176, 105.6f));
    img = o->AddComponent<platform::UiRawImage>();
  }
  platform::ManualScheduler pool;
  auto fetch = [&](const std::string& url, std::string*) -> std::optional<std::string> {
    return url.back() == 'a' ? a : b;
  };
  double raw = 0, pump = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    auto ta = platform::Texture::Decode(a, nullptr);
    auto tb = platform::Texture::Decode(b, nullptr);
    raw += Seconds(t0);
    benchmark::DoNotOptimize(ta);
    benchmark::DoNotOptimize(tb);

    ZvThumbs thumbs(pool, {fetch, nullptr});
    thumbs.LoadThumb("http://10.0.0.5:1368/zthumbnail/media/a", imgs[0]);
    thumbs.LoadThumb("http://10.0.0.5:1368/zthumbnail/media/b", imgs[1]);
    pool.RunPending();
    t0 = Clock::now();
    thumbs.PumpThumbs();
    const double took = Seconds(t0);
    pump += took;
    state.SetIterationTime(took);
    if (!thumbs.IsCached("http://10.0.0.5:1368/zthumbnail/media/b")) state.SkipWithError("a picture was not decoded");
  }
  const double n = double(state.iterations());
  state.counters["raw_us"] = raw / n * 1e6;
  state.counters["pump_us"] = pump / n * 1e6;
  state.counters["ratio"] = pump / raw;
  root->Destroy();
  canvas.FreeDestroyed();
}

BENCHMARK(BM_PumpThumbsFrameOfTwoDecodes)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
