// UI-thread cost of one widget event (lookup, list run up to its delay, hand-offs) in a large
// project, reported as a ratio to the plain widget lookup of the same id in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "host/ZvHost.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/sys/PlatformLog.h"
#include "platform/sys/Scheduler.h"

namespace {

// Drops every item: only the UI thread's share of the work is measured.
class DropScheduler : public platform::Scheduler {
 public:
  void Post(std::function<void()>) override {}
  uint64_t PostAfter(int64_t, std::function<void()>) override { return 1; }
  void Cancel(uint64_t) override {}
};

std::shared_ptr<const ZvProject> MakeProject() {
  Json pages = Json::array();
  for (int p = 0; p < 50; ++p) {
    Json widgets = Json::array();
    for (int i = 0; i < 200; ++i) {
      widgets.push_back({{"id", "w" + std::to_string(p) + "_" + std::to_string(i)},
                         {"name", "按钮" + std::to_string(i)},
                         {"actions",
                          {{"click", Json::array({{{"target", "t1"}, {"data", "PWR {v}"}},
                                                  {{"kind", "setwidget"}, {"swid", "w0_1"}, {"swvis", 1}},
                                                  {{"kind", "delay"}, {"ms", 300}},
                                                  {{"kind", "goto"}, {"page", "p1"}}})}}}});
    }
    pages.push_back({{"id", "p" + std::to_string(p)}, {"widgets", std::move(widgets)}});
  }
  std::string err;
  return ZvProject::FromJObject(Json{{"pages", std::move(pages)}}, &err);
}

const std::string kTarget = "w49_199";  // the last widget: the lookup walks the whole project

struct Fixture {
  DropScheduler pool;
  ZvHost host{pool};
  std::shared_ptr<const ZvProject> project = MakeProject();
  Fixture() {
    platform::SetLogSink([](platform::LogLevel, std::string_view) {});
    host.ApplyProjectOnMain(project, "");
    host.Tick();
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void BM_Baseline_WidgetLookup(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) benchmark::DoNotOptimize(ZvHost::FindWidget(*f.project, kTarget));
}

void BM_ClickEvent(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    f.host.HandleLocalEvent(kTarget, "click", "");
    f.host.Tick();  // the queued widget change and page jump
  }
}

}  // namespace

BENCHMARK(BM_Baseline_WidgetLookup);
BENCHMARK(BM_ClickEvent);

// Prints the event's cost as a multiple of the lookup measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const double ns = r.GetAdjustedRealTime();
      if (r.benchmark_name() == "BM_Baseline_WidgetLookup") _baseline = ns;
      if (r.benchmark_name() == "BM_ClickEvent" && _baseline > 0)
        std::printf("click event / widget lookup = %.2f\n", ns / _baseline);
    }
  }

 private:
  double _baseline = 0;
};

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
