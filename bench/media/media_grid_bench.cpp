// Scrolling a media grid of 500 cells whose thumbnails are already loaded (a step of the scroll,
// layout and paint per frame), as a ratio to the same scroll of the same grid without pictures,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/view/ZvThumbLoader.h"
#include "media/view/ZvVxPanels.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Texture.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiScrollView.h"

namespace {

constexpr int kCells = 500;
constexpr int kW = 1920, kH = 1200;
constexpr int kScrollFrames = 120;  // one pass from the top to the bottom and back takes twice this

// Every grid has the same list of names.
class ListHost : public ZvNullPanelHost {
 public:
  ListHost() {
    std::vector<std::string> names;
    for (int i = 0; i < kCells; ++i) names.push_back("影片 " + std::to_string(i) + ".mp4");
    _names = std::make_shared<const std::vector<std::string>>(std::move(names));
  }
  std::shared_ptr<const std::vector<std::string>> MediaOf(const std::string&) const override { return _names; }

 private:
  std::shared_ptr<const std::vector<std::string>> _names;
};

// Gives every cell a picture at once, as the thumbnail cache does for pictures it holds.
class ReadyThumbs : public ZvThumbLoader {
 public:
  ReadyThumbs() {
    std::vector<uint8_t> rgba(320 * 240 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      const size_t p = i / 4;
      rgba[i] = uint8_t(p % 320), rgba[i + 1] = uint8_t(p / 320), rgba[i + 2] = 128, rgba[i + 3] = 255;
    }
    _texture = platform::Texture::FromRgba32(320, 240, rgba, nullptr);
  }
  void LoadThumb(const std::string&, platform::UiRef<platform::UiRawImage> image) override {
    if (platform::UiRawImage* raw = image.Get()) {
      raw->SetTexture(_texture);
      raw->SetColor(platform::Color(1, 1, 1, 1));
    }
  }

 private:
  std::shared_ptr<platform::Texture> _texture;
};

struct Scene {
  explicit Scene(bool pictures) : canvas(kW, kH) {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    panels = std::make_unique<ZvVxPanels>(canvas, state, pool);
    factory = std::make_unique<ZvWidgetFactory>(state, host, *panels);
    panels->RegisterBuilders(*factory);
    if (pictures) panels->SetThumbs(std::make_shared<ReadyThumbs>());
    Json grid = {{"id", "g"}, {"type", "group"}, {"mediaGrid", true}, {"suite", "cr"},
                 {"x", 40},   {"y", 40},         {"w", 1840},         {"h", 1120}};
    Json project = {{"screenW", kW},
                    {"screenH", kH},
                    {"targets", {{{"id", "cr"}, {"proto", "tcp"}, {"ip", "127.0.0.8"}, {"port", 5000}}}},
                    {"pages", {{{"id", "p"}, {"widgets", {grid}}}}}};
    std::string err;
    factory->ApplyProject(ZvProject::FromJObject(project, &err));
    root = canvas.Root()->AddChild("Page_p");
    root->Stretch();
    for (const ZvWidget* w : ZvWidgetLookup::BuildOrder(state.project->pages[0]))
      factory->BuildWidget(*root, *w, kW, kH);
    scroll = root->FindDeep("MediaGrid")->GetComponent<platform::UiScrollView>();
    Frame();
  }
  ~Scene() {
    root->Destroy();
    factory.reset();
    panels.reset();
    canvas.FreeDestroyed();
  }
  // One frame of the scroll: the content moves a step, then layout and paint.
  void Frame() {
    const int k = int(frame++ % (2 * kScrollFrames));
    const float pos = float(k < kScrollFrames ? k : 2 * kScrollFrames - k) / kScrollFrames;
    scroll->SetNormalizedPosition(platform::Vec2(0, 1 - pos));
    t += 1.0 / 60;
    canvas.Tick(t, t);
    benchmark::DoNotOptimize(canvas.Render());
  }

  platform::UiCanvas canvas;
  ZvPanelState state;
  ListHost host;
  platform::WorkerPool pool{1, 2};
  std::unique_ptr<ZvVxPanels> panels;
  std::unique_ptr<ZvWidgetFactory> factory;
  platform::UiObject* root = nullptr;
  platform::UiScrollView* scroll = nullptr;
  uint64_t frame = 0;
  double t = 1;
};

void Scroll(benchmark::State& state, bool pictures) {
  Scene s(pictures);
  for (auto _ : state) s.Frame();
}

void BM_ScrollGridWithoutPictures(benchmark::State& state) { Scroll(state, false); }
void BM_ScrollGridWithPictures(benchmark::State& state) { Scroll(state, true); }

BENCHMARK(BM_ScrollGridWithoutPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollGridWithPictures)->Unit(benchmark::kMillisecond);

// Console output plus the ratio of the scroll with pictures to the one without.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) _perIter[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto base = _perIter.find("BM_ScrollGridWithoutPictures");
    auto with = _perIter.find("BM_ScrollGridWithPictures");
    if (base == _perIter.end() || with == _perIter.end() || base->second <= 0) return;
    std::printf("ratio BM_ScrollGridWithPictures / BM_ScrollGridWithoutPictures = %.3f\n", with->second / base->second);
  }

 private:
  std::map<std::string, double> _perIter;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
