// Reading a large project (50 pages of 200 widgets with actions and bindings) from text into the
// model, reported as a ratio to the raw JSON parse of the same text in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "model/ZvJson.h"
#include "model/ZvProject.h"

namespace {

std::string MakeProjectText() {
  Json root;
  root["id"] = "bench";
  root["name"] = "基准工程";
  root["screenW"] = 1920;
  root["screenH"] = 1200;
  root["startPage"] = "p0";
  Json pages = Json::array();
  for (int p = 0; p < 50; ++p) {
    Json page;
    page["id"] = "p" + std::to_string(p);
    page["name"] = "页面" + std::to_string(p);
    page["bg"] = {{"type", "color"}, {"color", "#101820"}, {"opacity", 90}};
    page["onEnter"] = Json::array({{{"kind", "send"}, {"target", "t1"}, {"data", "ENTER"}}});
    page["tabs"] = Json::array({{{"id", "tab" + std::to_string(p)}, {"title", "一"}, {"acts", Json::array()}}});
    Json widgets = Json::array();
    for (int i = 0; i < 200; ++i) {
      const std::string id = "w" + std::to_string(p) + "_" + std::to_string(i);
      Json w;
      w["id"] = id;
      w["type"] = (i % 10 == 0) ? "slider" : (i % 5 == 0 ? "toggle" : (i % 3 == 0 ? "label" : "button"));
      w["name"] = "按钮" + std::to_string(i);
      w["x"] = (i % 20) * 90.5;
      w["y"] = (i / 20) * 110.25;
      w["w"] = 80;
      w["h"] = 60;
      w["z"] = i;
      w["style"] = {{"fill", "#2A3A4A"},
                    {"textColor", "#FFFFFF"},
                    {"text", "开灯 " + std::to_string(i)},
                    {"fontSize", 18},
                    {"radius", 6},
                    {"clickMs", 120.0},
                    {"borderWidth", 1},
                    {"align", 1},
                    {"options", Json::array({Json::array({"1", "低"}), {{"t", "2"}, {"v", "高"}}})}};
      w["actions"] = {
          {"click", Json::array({{{"kind", "send"}, {"target", "t1"}, {"data", "PWR ON {v}"}, {"format", "ascii"}},
                                 {{"kind", "delay"}, {"ms", 300}},
                                 {{"kind", "goto"}, {"page", "p1"}}})},
          {"change", Json::array({{{"kind", "vxctl"}, {"vxAct", "play"}, {"vxOw2", "vx1"}, {"vxSeek", 12.5}}})}};
      w["bind"] = {{"enable", i % 2 == 0},
                   {"source", "t1"},
                   {"mode", "contains"},
                   {"value", "ON"},
                   {"pollMs", 1000},
                   {"pollCmd", "Q?"},
                   {"use", "state"},
                   {"onTrue", {{"fill", "#31C48D"}, {"text", "开"}}},
                   {"onFalse", {{"fill", "#39465A"}, {"text", "关"}}}};
      if (i % 10 == 0) w["style"]["valueLabel"] = true;
      widgets.push_back(std::move(w));
    }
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

BENCHMARK(BM_RawJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

// Console output plus the ratio of each benchmark to the raw parse baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) _perIter[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto base = _perIter.find("BM_RawJsonParse");
    if (base == _perIter.end() || base->second <= 0) return;
    for (const auto& [name, t] : _perIter)
      std::printf("ratio %s / BM_RawJsonParse = %.2f\n", name.c_str(), t / base->second);
  }

 private:
  std::map<std::string, double> _perIter;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("project text: %zu bytes\n", ProjectText().size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
