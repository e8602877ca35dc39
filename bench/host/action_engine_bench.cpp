// A click on a button of a 10k-widget project, from the pointer press on the canvas to the queued
// device send and the page jump that the next tick runs, as a ratio to the same click whose
// handlers run the button's list directly, with the widget already known (everything but the
// lookups of the event path). Both run in the same process on the same canvas.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "host/ZvHost.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/PlatformLog.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPointer.h"

namespace {

constexpr int kPages = 50;
constexpr int kPerPage = 200;
constexpr int kW = 1920, kH = 1200;

// Counts and drops every item: only the UI thread's share of the work is measured.
class DropScheduler : public platform::Scheduler {
 public:
  void Post(std::function<void()>) override { ++posted; }
  uint64_t PostAfter(int64_t, std::function<void()>) override {
    ++posted;
    return 1;
  }
  void Cancel(uint64_t) override {}
  int64_t posted = 0;
};

// Every button sends to a device, shows another widget and jumps to a page: even buttons to p1,
// odd ones to p2, so that two clicks in a row change the page twice.
std::shared_ptr<const ZvProject> MakeProject(int pages) {
  Json list = Json::array();
  for (int p = 0; p < pages; ++p) {
    Json widgets = Json::array();
    for (int i = 0; i < kPerPage; ++i) {
      widgets.push_back({{"id", "w" + std::to_string(p) + "_" + std::to_string(i)},
                         {"name", "按钮" + std::to_string(i)},
                         {"actions",
                          {{"click", Json::array({{{"target", "t1"}, {"data", "PWR {v}"}},
                                                  {{"kind", "setwidget"}, {"swid", "w0_1"}, {"swvis", 1}},
                                                  {{"kind", "goto"}, {"page", i % 2 ? "p2" : "p1"}}})}}}});
    }
    list.push_back({{"id", "p" + std::to_string(p)}, {"widgets", std::move(widgets)}});
  }
  std::string err;
  return ZvProject::FromJObject(Json{{"pages", std::move(list)}, {"targets", Json::array({{{"id", "t1"}}})}}, &err);
}

// The host with a project and, on a canvas, the buttons of its last page laid out in a grid. A
// button either hands its events to the host as the panel does (down, up, click) or, in direct
// mode, runs its click list itself with the widget it already holds.
struct Scene {
  explicit Scene(int pages) : project(MakeProject(pages)), canvas(kW, kH) {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    char tmpl[] = "/tmp/zv-click-bench-XXXXXX";
    dataDir = mkdtemp(tmpl);
    host.dataDir = dataDir;
    host.onGotoPage = [this](const std::string& id) { host.SetCurrentPage(id); };
    host.ApplyProjectOnMain(project, "");
    host.Tick();
    const ZvPage& page = project->pages.back();
    platform::UiObject* root = canvas.Root()->AddChild("Page");
    root->Stretch();
    for (int i = 0; i < kPerPage; ++i) {
      const ZvWidget& w = page.widgets[size_t(i)];
      platform::UiObject* o = root->AddChild(w.id);
      const float x = (i % 20) * 95.f, y = (i / 20) * 118.f;
      o->SetAnchors({x / kW, 1 - (y + 56) / kH}, {(x + 88) / kW, 1 - y / kH});
      o->SetOffsetMin({0, 0});
      o->SetOffsetMax({0, 0});
      o->AddComponent<platform::UiImage>();
      auto* h = o->AddComponent<platform::UiPointerHandler>();
      const std::string id = w.id;
      const std::shared_ptr<const ZvWidget> self(project, &w);
      h->onDown = [this, id](platform::UiPointerEvent&) {
        if (!direct) host.HandleLocalEvent(id, "down", "");
      };
      h->onUp = [this, id](platform::UiPointerEvent&) {
        if (!direct) host.HandleLocalEvent(id, "up", "");
      };
      h->onClick = [this, id, self](platform::UiPointerEvent&) {
        if (!direct) return host.HandleLocalEvent(id, "click", "");
        const auto& list = self->ActionsOf("click");
        host.LogLine("本地事件 " + self->name + ".click -> " + std::to_string(list.size()) + " 个动作");
        host.RunActionsFrom(list, 0, 0, self, "");
      };
    }
    canvas.Tick(1, 1);
  }
  ~Scene() {
    host.Stop();
    platform::BackgroundWriter::Shared().FlushAll();
    std::filesystem::remove_all(dataDir);
  }

  // The screen point of button i, y up.
  platform::Vec2 At(int i) const { return {(i % 20) * 95.f + 44, kH - ((i / 20) * 118.f + 28)}; }
  void Tap(int i) {
    canvas.PointerDown(-1, At(i));
    canvas.PointerUp(-1, At(i));
  }

  DropScheduler pool;
  ZvHost host{pool};
  std::shared_ptr<const ZvProject> project;
  platform::UiCanvas canvas;
  std::string dataDir;
  bool direct = false;
};

// The last two buttons of the last page: a plain search walks the whole project to reach them.
void TwoClicks(benchmark::State& state, Scene& s) {
  const int64_t before = s.pool.posted;
  int64_t clicks = 0;
  for (auto _ : state) {
    s.Tap(kPerPage - 1);
    s.Tap(kPerPage - 2);
    s.host.Tick();  // the widget changes and the page jumps
    clicks += 2;
  }
  if (s.pool.posted - before < clicks) state.SkipWithError("a click queued no device send");
  if (s.host.CurrentPageId != "p1") state.SkipWithError("the page jump did not run");
}

// Made and destroyed by main, so that they stop their hosts before static destruction.
Scene* gBig = nullptr;
Scene* gSmall = nullptr;

void BM_Baseline_ClickWithoutLookup(benchmark::State& state) {
  gBig->direct = true;
  TwoClicks(state, *gBig);
}

void BM_Click_10kWidgets(benchmark::State& state) {
  gBig->direct = false;
  TwoClicks(state, *gBig);
}

// The same click in a project of one page: how the click grows with the project.
void BM_Click_200Widgets(benchmark::State& state) {
  gSmall->direct = false;
  TwoClicks(state, *gSmall);
}

}  // namespace

// Medians of several runs: the machine is shared and single runs wander.
BENCHMARK(BM_Baseline_ClickWithoutLookup)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Click_10kWidgets)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Click_200Widgets)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Prints the click's cost on the UI thread (its CPU time: the settings writer runs beside it) as a
// multiple of the baseline measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        _median[r.run_name.function_name] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double base = _median["BM_Baseline_ClickWithoutLookup"];
    const double big = _median["BM_Click_10kWidgets"];
    const double small = _median["BM_Click_200Widgets"];
    if (base > 0 && big > 0) std::printf("click with 10k widgets / the same without the lookup = %.2f\n", big / base);
    if (small > 0 && big > 0) std::printf("click with 10k widgets / click with 200 widgets = %.2f\n", big / small);
  }

 private:
  std::map<std::string, double> _median;
};

int main(int argc, char** argv) {
  platform::SetLogSink([](platform::LogLevel, std::string_view) {});
  benchmark::Initialize(&argc, argv);
  {
    Scene big(kPages), small(1);
    gBig = &big;
    gSmall = &small;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  return 0;
}
