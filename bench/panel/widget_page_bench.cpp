// The whole panel on a 1920x1200 canvas, frame by frame as the app runs it (the panel's frame
// step with the host tick, then the canvas's routines and paint): idle frames with a 200-widget
// page shown and with a 10k-widget project loaded, a pulsing 48 px icon, a 1920x1080 picture
// replaced every frame, each against one full repaint of that page measured in the same run; and
// a page switch (build and first paint of a 200-widget page) against one 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ZvHost.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "panel/ZvClient.h"
#include "panel/ZvPages.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Texture.h"
#include "platform/net/Connectivity.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/PlatformLog.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"

namespace {

constexpr int kW = 1920, kH = 1200;
constexpr int kPageWidgets = 200;
constexpr double kFrame = 1.0 / 60;
constexpr double kFrameMs = 1000.0 / 60;

// A grid of mixed ordinary widgets, as a hall's control page has them.
Json PageJson(const std::string& id, int count, bool home) {
  static const char* const kTypes[] = {"button",  "lockbutton", "label",    "toggle", "slider", "progress",
                                       "readout", "indicator",  "dropdown", "group",  "image"};
  Json widgets = Json::array();
  for (int i = 0; i < count; ++i) {
    const int k = i % kPageWidgets;
    Json w;
    w["id"] = id + "_w" + std::to_string(i);
    w["type"] = kTypes[i % 11];
    w["x"] = (k % 20) * 95 + 5;
    w["y"] = (k / 20) * 118 + 5;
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
  return {{"id", id}, {"name", id}, {"isHome", home}, {"widgets", std::move(widgets)}};
}

std::shared_ptr<const ZvProject> ProjectOf(Json pages) {
  Json root;
  root["name"] = "bench";
  root["screenW"] = kW;
  root["screenH"] = kH;
  root["pages"] = std::move(pages);
  std::string err;
  auto p = ZvProject::FromJObject(root, &err);
  if (!p) std::fprintf(stderr, "bench project: %s\n", err.c_str());
  return p;
}

// One panel object on its own canvas and data folder, driven by a manual clock.
class App {
 public:
  explicit App(std::shared_ptr<const ZvProject> project) : _canvas(kW, kH) {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    platform::SetLogSink([](platform::LogLevel, std::string_view) {});
    platform::SetWifiAnswerForTests([] { return false; });  // the Wi-Fi icon pulses
    _dir = std::filesystem::temp_directory_path() /
           ("zv-panel-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(_dir);
    platform::Device().persistentDataPath = _dir.string();
    _clock.SetFrameTime(1);
    _clock.SetRealTime(1);
    platform::SetClock(&_clock);
    _client = std::make_unique<ZvClient>(_canvas, platform::SharedPool());
    // As a stored project arrives: the host keeps it (its poller walks it) and the panel shows it.
    _client->Host().ApplyProjectOnMain(std::move(project), "");
    Frame();
    Frame();
  }
  ~App() {
    _client.reset();
    platform::BackgroundWriter::Shared().FlushAll();
    platform::SetClock(nullptr);
    platform::SetWifiAnswerForTests({});
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }

  // One frame as the app runs it.
  bool Frame() {
    _clock.Advance(kFrame);
    const double t = _clock.FrameTime();
    _canvas.SetTimes(t, t);
    _client->Frame();
    _canvas.Tick(t, t);
    return _canvas.Render();
  }
  void FullRepaint() {
    _canvas.MarkDirty();
    _canvas.Render();
  }

  ZvClient& Client() { return *_client; }
  platform::UiCanvas& Canvas() { return _canvas; }

 private:
  platform::UiCanvas _canvas;
  platform::ManualClock _clock;
  std::filesystem::path _dir;
  std::unique_ptr<ZvClient> _client;
};

std::shared_ptr<const ZvProject> OnePage(Json extra = Json::array()) {
  Json page = PageJson("p", kPageWidgets, true);
  for (auto& w : extra) page["widgets"].push_back(w);
  return ProjectOf(Json::array({std::move(page)}));
}

// Baseline of the paint ratios: one full repaint of the 200-widget page.
void BM_FullRepaint(benchmark::State& state) {
  App app(OnePage());
  for (auto _ : state) app.FullRepaint();
}

void BM_IdleFrame(benchmark::State& state) {
  App app(OnePage());
  for (auto _ : state) benchmark::DoNotOptimize(app.Frame());
}

// 50 pages of 200 widgets; the first is shown.
void BM_IdleFrame10k(benchmark::State& state) {
  Json pages = Json::array();
  for (int p = 0; p < 50; ++p) pages.push_back(PageJson("p" + std::to_string(p), kPageWidgets, p == 0));
  App app(ProjectOf(std::move(pages)));
  for (auto _ : state) benchmark::DoNotOptimize(app.Frame());
}

// An offline Wi-Fi widget of 48 px: its icon pulses every frame.
void BM_PulsingIcon(benchmark::State& state) {
  Json wifi = {{"id", "wifi"}, {"type", "wifi"}, {"x", 1800}, {"y", 1140}, {"w", 48}, {"h", 48}, {"z", 5}};
  App app(OnePage(Json::array({wifi})));
  for (auto _ : state) benchmark::DoNotOptimize(app.Frame());
}

// A 1920x1080 picture over the page replaced every frame, as the echo view and the video widget
// take their frames: the decoder's thread fills a picture of its own (not timed; the two decoded
// frames are made before) and the UI thread trades pixels with it, then paints.
void BM_LivePicture(benchmark::State& state) {
  App app(OnePage());
  std::vector<std::vector<uint8_t>> frames(2, std::vector<uint8_t>(size_t(1920) * 1080 * 4));
  for (size_t i = 0; i < frames[0].size(); ++i) {
    frames[0][i] = uint8_t(i * 7);
    frames[1][i] = uint8_t(255 - i * 3);
  }
  for (size_t i = 3; i < frames[0].size(); i += 4) frames[0][i] = frames[1][i] = 255;
  auto tex = platform::Texture::FromRgba32(1920, 1080, frames[0], nullptr);
  auto decoded = platform::Texture::FromRgba32(1920, 1080, frames[1], nullptr);
  platform::UiObject* o = app.Canvas().Root()->AddChild("Live");
  o->SetAnchors({0, 0}, {0, 0});
  o->SetPivot({0, 0});
  o->SetAnchoredPosition({0, 60});
  o->SetSizeDelta({1920, 1080});
  auto* raw = o->AddComponent<platform::UiRawImage>();
  raw->SetTexture(tex);
  app.Frame();
  for (auto _ : state) {
    tex->SwapPixels(*decoded);  // the shown picture and the last decoded one change places
    raw->TextureChanged();
    benchmark::DoNotOptimize(app.Frame());
  }
}

// A page switch as a button's "goto" makes it: the old page goes, the new one is built, and the
// next frame paints it.
void BM_PageSwitch(benchmark::State& state) {
  App app(ProjectOf(Json::array({PageJson("a", kPageWidgets, true), PageJson("b", kPageWidgets, false)})));
  int k = 0;
  for (auto _ : state) {
    app.Client().Pages().ShowPage(++k % 2 ? "b" : "a");
    benchmark::DoNotOptimize(app.Frame());
  }
}

BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdleFrame10k)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PulsingIcon)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LivePicture)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output, then each goal ratio: the paint-related ones against the full repaint of this
// run, the page switch against one 60 Hz frame (16.7 ms).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        _ms[r.benchmark_name()] = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                  benchmark::GetTimeUnitMultiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto at = [&](const char* name) {
      for (const auto& [k, v] : _ms)
        if (k.rfind(name, 0) == 0 && (k.size() == std::strlen(name) || k[std::strlen(name)] == '/')) return v;
      return -1.0;
    };
    const double repaint = at("BM_FullRepaint");
    struct Goal {
      const char* name;
      double goal;
    };
    if (repaint > 0) {
      for (const Goal& g : {Goal{"BM_IdleFrame", 0.02}, Goal{"BM_IdleFrame10k", 0.02}, Goal{"BM_PulsingIcon", 0.05},
                            Goal{"BM_LivePicture", 0.25}}) {
        const double t = at(g.name);
        if (t >= 0) std::printf("ratio %s / BM_FullRepaint = %.4f (goal < %.2f)\n", g.name, t / repaint, g.goal);
      }
    }
    const double sw = at("BM_PageSwitch");
    if (sw >= 0) std::printf("ratio BM_PageSwitch / 16.7 ms frame = %.3f (goal < 0.50)\n", sw / kFrameMs);
  }

 private:
  std::map<std::string, double> _ms;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  platform::SharedPool().Shutdown();
  return 0;
}
