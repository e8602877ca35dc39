// Building and first painting a page of 200 mixed widgets, and an idle frame with it shown, as
// ratios to painting 200 plain filled rectangles through the same painter in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "panel/kit/ZvEffects.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvPanelHost.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"

namespace {

constexpr int kWidgets = 200;
constexpr int kW = 1920, kH = 1200;

std::shared_ptr<ZvProject> MakePage() {
  static const char* const kTypes[] = {"button",  "lockbutton", "label",    "toggle", "slider", "progress",
                                       "readout", "indicator",  "dropdown", "group",  "image"};
  Json widgets = Json::array();
  for (int i = 0; i < kWidgets; ++i) {
    Json w;
    w["id"] = "w" + std::to_string(i);
    w["type"] = kTypes[i % 11];
    w["x"] = (i % 20) * 95 + 5;
    w["y"] = (i / 20) * 118 + 5;
    w["w"] = 88;
    w["h"] = 56;
    w["z"] = i % 3;
    w["style"] = {{"text", "开关 " + std::to_string(i)},
                  {"fill", "#2A3A4A"},
                  {"radius", 6 + i % 5},
                  {"borderWidth", i % 4 == 0 ? 2 : 0},
                  {"initValue", 30},
                  {"options", Json::array({Json::array({"低", "1"}), Json::array({"高", "2"})})}};
    widgets.push_back(std::move(w));
  }
  Json root;
  root["screenW"] = kW;
  root["screenH"] = kH;
  root["pages"] = Json::array({{{"id", "p"}, {"widgets", std::move(widgets)}}});
  std::string err;
  return ZvProject::FromJObject(root, &err);
}

struct Scene {
  Scene() : canvas(kW, kH) {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    project = MakePage();
    factory = std::make_unique<ZvWidgetFactory>(state, host, media);
    factory->ApplyProject(project);
  }
  platform::UiObject* NewRoot() {
    if (root) root->Destroy();
    canvas.FreeDestroyed();
    factory->Table().Clear();
    root = canvas.Root()->AddChild("Page_p");
    root->Stretch();
    return root;
  }
  void BuildPage() {
    NewRoot();
    for (const ZvWidget* w : ZvWidgetLookup::BuildOrder(project->pages[0]))
      if (factory->ParentVisible(*w)) factory->BuildWidget(*root, *w, kW, kH);
  }
  void Frame() {
    t += 1.0 / 60;
    canvas.Tick(t, t);
    factory->Effects().Tick();
  }
  platform::UiCanvas canvas;
  std::shared_ptr<ZvProject> project;
  ZvPanelState state;
  ZvNullPanelHost host;
  ZvNullMediaViews media;
  std::unique_ptr<ZvWidgetFactory> factory;
  platform::UiObject* root = nullptr;
  double t = 1;
};

Scene& TheScene() {
  static Scene s;
  return s;
}

// Baseline: 200 plain filled rectangles made and painted once.
void BM_PaintPlainRects(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    platform::UiObject* root = s.NewRoot();
    for (int i = 0; i < kWidgets; ++i) {
      platform::UiObject* o = root->AddChild("R" + std::to_string(i));
      o->SetAnchors({(i % 20) * 95.f / kW, 1 - ((i / 20) * 118.f + 61) / kH},
                    {((i % 20) * 95.f + 88) / kW, 1 - ((i / 20) * 118.f + 5) / kH});
      o->SetOffsetMin({0, 0});
      o->SetOffsetMax({0, 0});
      o->AddComponent<platform::UiImage>()->SetColor(platform::Color(0.16f, 0.23f, 0.29f, 1));
    }
    s.canvas.Render();
  }
}

void BM_BuildAndPaintPage(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    s.BuildPage();
    s.Frame();
    s.canvas.Render();
  }
}

void BM_IdleFrameWithPage(benchmark::State& state) {
  Scene& s = TheScene();
  s.BuildPage();
  s.Frame();
  s.canvas.Render();
  for (auto _ : state) {
    s.Frame();
    benchmark::DoNotOptimize(s.canvas.Render());
  }
}

BENCHMARK(BM_PaintPlainRects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndPaintPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleFrameWithPage)->Unit(benchmark::kMicrosecond);

// Console output plus the ratio of each benchmark to the plain-rectangle baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        _perIter[r.benchmark_name()] = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto base = _perIter.find("BM_PaintPlainRects");
    if (base == _perIter.end() || base->second <= 0) return;
    for (const auto& [name, t] : _perIter)
      std::printf("ratio %s / BM_PaintPlainRects = %.3f\n", name.c_str(), t / base->second);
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
