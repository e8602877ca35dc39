// Reading a project of about 2 MB (50 pages of 200 widgets, 10k widgets in all, with actions and
// bindings) from text into the model, as a ratio to the raw JSON parse of the same text in the same
// run (goal: below 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "model/ZvJson.h"
#include "model/ZvProject.h"

namespace {

constexpr int kPages = 50;
constexpr int kWidgetsPerPage = 200;

// Widgets as an editor writes them: geometry, a short style, one click action, every eighth one
// bound to a device, every tenth a slider.
Json MakeWidget(int p, int i) {
  Json w;
  w["id"] = "w" + std::to_string(p) + "_" + std::to_string(i);
  w["type"] = (i % 10 == 0) ? "slider" : (i % 5 == 0 ? "toggle" : (i % 3 == 0 ? "label" : "button"));
  w["name"] = "按钮" + std::to_string(i);
  w["x"] = (i % 20) * 90.5;
  w["y"] = (i / 20) * 110.25;
  w["w"] = 80;
  w["h"] = 60;
  w["z"] = i % 4;
  w["style"] = {{"fill", "#2A3A4A"}, {"text", "开灯 " + std::to_string(i)}, {"fontSize", 18}};
  if (i % 10 == 0) w["style"]["valueLabel"] = true;
  w["actions"] = {{"click", Json::array({{{"kind", "send"}, {"target", "t1"}, {"data", "ON {v}"}}})}};
  if (i % 8 == 0) w["bind"] = {{"enable", true}, {"source", "t1"}, {"pollCmd", "Q?"}, {"value", "ON"}};
  return w;
}

std::string MakeProjectText() {
  Json root;
  root["id"] = "bench";
  root["name"] = "基准工程";
  root["screenW"] = 1920;
  root["screenH"] = 1200;
  root["startPage"] = "p0";
  Json pages = Json::array();
  for (int p = 0; p < kPages; ++p) {
    Json page;
    page["id"] = "p" + std::to_string(p);
    page["name"] = "页面" + std::to_string(p);
    page["bg"] = {{"type", "color"}, {"color", "#101820"}, {"opacity", 90}};
    page["onEnter"] = Json::array({{{"kind", "send"}, {"target", "t1"}, {"data", "ENTER"}}});
    page["tabs"] = Json::array({{{"id", "tab" + std::to_string(p)}, {"title", "一"}, {"acts", Json::array()}}});
    Json widgets = Json::array();
    for (int i = 0; i < kWidgetsPerPage; ++i) widgets.push_back(MakeWidget(p, i));
    page["widgets"] = std::move(widgets);
    pages.push_back(std::move(page));
  }
  root["pages"] = std::move(pages);
  root["targets"] = Json::array({{{"id", "t1"}, {"proto", "TCP"}, {"ip", "127.0.0.1"}, {"port", 5000}}});
  root["assets"] = Json::array({{{"hash", "abc"}, {"ext", "png"}, {"w", 64}, {"h", 64}}});
  return ZvJson::Dump(root);
}

const std::string& ProjectText() {
  static const std::string text = MakeProjectText();
  return text;
}

void BM_RawJsonParse(benchmark::State& state) {
  const std::string& text = ProjectText();
  for (auto _ : state) {
    Json j = Json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ReadProject(benchmark::State& state) {
  const std::string& text = ProjectText();
  for (auto _ : state) {
    std::string err;
    auto p = ZvProject::FromText(text, &err);
    if (!p) state.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Medians of several runs: the machine is shared and single runs wander.
BENCHMARK(BM_RawJsonParse)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Console output plus the ratio of the median read to the median raw parse, in CPU time of the
// benchmark thread (less disturbed than wall time on a shared machine).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        _perIter[r.run_name.function_name] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto base = _perIter.find("BM_RawJsonParse");
    if (base == _perIter.end() || base->second <= 0) return;
    const auto read = _perIter.find("BM_ReadProject");
    if (read == _perIter.end()) return;
    std::printf("project read / raw parse = %.2f (goal < 2)\n", read->second / base->second);
  }

 private:
  std::map<std::string, double> _perIter;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("project text: %zu bytes, %d widgets\n", ProjectText().size(), kPages * kWidgetsPerPage);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
