// Paints 200 nine-slice images with texts at 1920x1200; reports full repaint / idle frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

using namespace platform;

namespace {

// A 48x48 framed tile: 16-texel border ring darker than its centre.
std::shared_ptr<Sprite> TestSprite() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      bool edge = x < 16 || x >= 32 || y < 16 || y >= 32;
      uint8_t v = edge ? 90 : 200;
      px.insert(px.end(), {v, uint8_t(v / 2), 255, 255});
    }
  return Sprite::Create(Texture::FromRgba32(48, 48, px, nullptr), Rect(0, 0, 48, 48), {0.5f, 0.5f}, 100,
                        Borders{16, 16, 16, 16});
}

std::unique_ptr<UiCanvas> BusyCanvas() {
  auto canvas = std::make_unique<UiCanvas>(1920, 1200);
  auto sprite = TestSprite();
  for (int i = 0; i < 200; ++i) {
    UiObject* tile = canvas->Root()->AddChild("tile" + std::to_string(i));
    tile->SetAnchors({0, 1}, {0, 1});
    tile->SetPivot({0, 1});
    tile->SetAnchoredPosition({float(20 + (i % 20) * 94), -float(20 + (i / 20) * 116)});
    tile->SetSizeDelta({88, 100});
    auto* img = tile->AddComponent<UiImage>();
    img->SetSprite(sprite);
    img->SetType(UiImage::Type::Sliced);
    img->SetColor(Color(1, 1 - (i % 7) * 0.1f, 1, 1));
    UiObject* label = tile->AddChild("label");
    label->Stretch();
    auto* text = label->AddComponent<UiText>();
    text->SetText("Item " + std::to_string(i));
    text->SetPixelSize(18);
    text->SetAlignment(TextAnchor::MiddleCenter);
  }
  canvas->Render();
  return canvas;
}

void BM_RepaintVsIdle(benchmark::State& state) {
  auto canvas = BusyCanvas();
  using Clock = std::chrono::steady_clock;
  double repaint = 0, idle = 0;
  double t = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    canvas->MarkDirty();
    canvas->Tick(t, t);
    benchmark::DoNotOptimize(canvas->Render());
    auto t1 = Clock::now();
    t += 1.0 / 60;
    canvas->Tick(t, t);
    benchmark::DoNotOptimize(canvas->Render());
    auto t2 = Clock::now();
    t += 1.0 / 60;
    repaint += std::chrono::duration<double>(t1 - t0).count();
    idle += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["repaint_us"] = repaint / double(state.iterations()) * 1e6;
  state.counters["idle_us"] = idle / double(state.iterations()) * 1e6;
  state.counters["repaint_over_idle"] = idle > 0 ? repaint / idle : 0;
}
BENCHMARK(BM_RepaintVsIdle)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  auto canvas = BusyCanvas();
  for (auto _ : state) {
    canvas->MarkDirty();
    benchmark::DoNotOptimize(canvas->Render());
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_IdleFrame(benchmark::State& state) {
  auto canvas = BusyCanvas();
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 60;
    canvas->Tick(t, t);
    benchmark::DoNotOptimize(canvas->Render());
  }
}
BENCHMARK(BM_IdleFrame);

}  // namespace

int main(int argc, char** argv) {
  EnsureGuiRuntime(GuiMode::Headless);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
