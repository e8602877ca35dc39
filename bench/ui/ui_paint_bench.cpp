// Frame costs on a busy 1920x1200 page of 200 framed tiles with labels, each against a full
// repaint of the same canvas measured in the same run: an idle frame, a pulsing 48 px icon, and a
// 1920x1080 picture replaced every frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiText.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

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

UiObject* Place(UiObject* parent, const std::string& name, Vec2 topLeft, Vec2 size) {
  UiObject* o = parent->AddChild(name);
  o->SetAnchors({0, 1}, {0, 1});
  o->SetPivot({0, 1});
  o->SetAnchoredPosition({topLeft.x, -topLeft.y});
  o->SetSizeDelta(size);
  return o;
}

std::unique_ptr<UiCanvas> BusyCanvas() {
  auto canvas = std::make_unique<UiCanvas>(1920, 1200);
  auto sprite = TestSprite();
  for (int i = 0; i < 200; ++i) {
    UiObject* tile = Place(canvas->Root(), "tile" + std::to_string(i),
                           {float(20 + (i % 20) * 94), float(20 + (i / 20) * 116)}, {88, 100});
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

struct Ratio {
  const char* name;
  double goal;
  double frame = 0, full = 0;
};
// The last (longest) run of each benchmark.
std::vector<Ratio> gRatios;

// Alternates a full repaint (the baseline) and one measured frame; reports both and their ratio.
void Measure(benchmark::State& state, UiCanvas& canvas, const char* name, double goal,
             const std::function<void(double t)>& change) {
  double full = 0, frame = 0, t = 0;
  for (auto _ : state) {
    t += 1.0 / 60;
    auto t0 = Clock::now();
    canvas.MarkDirty();
    canvas.Tick(t, t);
    benchmark::DoNotOptimize(canvas.Render());
    auto t1 = Clock::now();
    t += 1.0 / 60;
    auto t2 = Clock::now();
    if (change) change(t);
    canvas.Tick(t, t);
    benchmark::DoNotOptimize(canvas.Render());
    auto t3 = Clock::now();
    full += std::chrono::duration<double>(t1 - t0).count();
    frame += std::chrono::duration<double>(t3 - t2).count();
  }
  const double n = double(state.iterations());
  state.counters["full_repaint_us"] = full / n * 1e6;
  state.counters["frame_us"] = frame / n * 1e6;
  state.counters["frame_over_full"] = full > 0 ? frame / full : 0;
  std::erase_if(gRatios, [name](const Ratio& r) { return r.name == name; });
  gRatios.push_back({name, goal, frame / n, full / n});
}

void BM_IdleFrame(benchmark::State& state) {
  auto canvas = BusyCanvas();
  Measure(state, *canvas, "idle frame (canvas tick and render, nothing changed)", 0.02, nullptr);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMillisecond);

void BM_PulsingIcon(benchmark::State& state) {
  auto canvas = BusyCanvas();
  // A 48 px icon over one of the tiles, its colour pulsing every frame like the Wi-Fi icon.
  UiObject* icon = Place(canvas->Root(), "icon", {600, 400}, {48, 48});
  auto* img = icon->AddComponent<UiImage>();
  img->SetSprite(Sprite::Whole(Texture::Filled(48, 48, Color::White())));
  canvas->Render();
  Measure(state, *canvas, "pulsing 48 px icon", 0.05,
          [img](double t) { img->SetColor(Color(1, 1, 1, float(0.6 + 0.4 * std::sin(t * 6)))); });
}
BENCHMARK(BM_PulsingIcon)->Unit(benchmark::kMillisecond);

void BM_LivePicture(benchmark::State& state) {
  auto canvas = BusyCanvas();
  constexpr int kW = 1920, kH = 1080;
  // Two produced frames (decoding is not what is measured), uploaded in turn.
  std::vector<std::vector<uint8_t>> frames(2, std::vector<uint8_t>(size_t(kW) * kH * 4));
  for (int f = 0; f < 2; ++f)
    for (size_t i = 0; i < frames[size_t(f)].size(); i += 4) {
      const size_t p = i / 4;
      frames[size_t(f)][i] = uint8_t(p % kW / 8 + f * 60);
      frames[size_t(f)][i + 1] = uint8_t(p / kW / 5);
      frames[size_t(f)][i + 2] = uint8_t(128 + f * 40);
      frames[size_t(f)][i + 3] = 255;
    }
  auto tex = Texture::FromRgba32(kW, kH, frames[0], nullptr, RowOrder::TopDown);
  UiObject* view = Place(canvas->Root(), "echo", {0, 60}, {kW, kH});
  auto* raw = view->AddComponent<UiRawImage>();
  raw->SetTexture(tex);
  // Buttons over the picture, as an echo view's sub-buttons lie over it.
  for (int i = 0; i < 4; ++i) {
    auto* b = Place(canvas->Root(), "over" + std::to_string(i), {float(1500 + i * 100), 1000}, {80, 60})
                  ->AddComponent<UiImage>();
    b->SetColor(Color(0.2f, 0.2f, 0.2f, 0.7f));
  }
  canvas->Render();
  int next = 1;
  Measure(state, *canvas, "1920x1080 picture replaced every frame (upload included)", 0.25, [&](double) {
    tex->Replace(kW, kH, frames[size_t(next)], nullptr, RowOrder::TopDown);
    raw->TextureChanged();
    next = 1 - next;
  });
}
BENCHMARK(BM_LivePicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  EnsureGuiRuntime(GuiMode::Headless);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const Ratio& r : gRatios)
    std::printf("%s: %.1f us / full repaint %.2f ms = %.4f (goal < %.2f)\n", r.name, r.frame * 1e6, r.full * 1e3,
                r.full > 0 ? r.frame / r.full : 0, r.goal);
  return 0;
}
