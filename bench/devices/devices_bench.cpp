// Reply matching over 500 bound widgets and the read of a 16 MiB HTTP body, each reported as a
// ratio to a plain memory scan of the same bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "devices/ZvDeviceControl.h"
#include "devices/ZvDeviceHost.h"
#include "devices/ZvReadValue.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/sys/ManualScheduler.h"

namespace {

const std::string kReply = "PWR=ON;VOL:35;INPUT=HDMI1;MUTE=0;TEMP=41.5C;FAN=1200\\r\\n";
const std::string kReplyBytes = "PWR=ON;VOL:35;INPUT=HDMI1;MUTE=0;TEMP=41.5C;FAN=1200\r\n";
constexpr int kWidgets = 500;

// A host whose hand-offs only count, so the benchmark measures matching and reading.
class CountingHost : public ZvDeviceHost {
 public:
  explicit CountingHost(std::shared_ptr<const ZvProject> p) : _project(std::move(p)) {}
  std::shared_ptr<const ZvProject> Project() override { return _project; }
  void PostMain(std::function<void()> work) override { work(); }
  void ApplyStateOnMain(const std::string&, bool, const std::string&, const std::string&, const std::string&) override {
    ++handOffs;
  }
  void ApplyReadOnMain(const std::string&, const std::string&, const std::string&, bool, double, bool,
                       double) override {
    ++handOffs;
  }
  void LogLine(const std::string& t) override { logBytes += t.size(); }
  void DiagRun(const std::string&) override {}
  int64_t NowMs() override { return 1000; }
  platform::Scheduler& Pool() override { return _pool; }
  std::string PersistentDataDir() override { return ""; }
  int64_t handOffs = 0;
  size_t logBytes = 0;

 private:
  std::shared_ptr<const ZvProject> _project;
  platform::ManualScheduler _pool;
};

std::shared_ptr<const ZvProject> MixedProject() {
  Json widgets = Json::array();
  const char* modes[] = {"contains", "equals", "startswith", "endswith", "regex", "hex", "notcontains", "notempty"};
  const char* values[] = {"PWR=ON", "PWR=ON", "PWR=", "\\r\\n", "VOL:(\\d+)", "50 57 ?? 3D", "ERR", ""};
  for (int i = 0; i < kWidgets; ++i) {
    Json w;
    w["id"] = "w" + std::to_string(i);
    w["name"] = "控件" + std::to_string(i);
    Json bind = {{"enable", true}, {"source", "t1"}};
    if (i % 4 == 3) {  // a quarter reads values
      w["type"] = (i % 8 == 3) ? "slider" : "label";
      bind["use"] = "read";
      bind["readKey"] = (i % 8 == 3) ? "VOL:{value}" : "TEMP";
      if (i % 16 == 3) bind["readSpan"] = "FAN={value}";
    } else {
      w["type"] = "toggle";
      bind["mode"] = modes[i % 8];
      bind["value"] = values[i % 8];
    }
    w["bind"] = bind;
    widgets.push_back(std::move(w));
  }
  Json root = {{"pages", Json::array({{{"id", "p"}, {"widgets", widgets}}})},
               {"targets", Json::array({{{"id", "t1"}, {"proto", "udp"}, {"ip", "127.0.0.1"}, {"port", 9}}})}};
  std::string err;
  return ZvProject::FromJObject(root, &err);
}

// Baseline: the same reply bytes scanned once per bound widget.
void BM_ScanReplyPerWidget(benchmark::State& state) {
  for (auto _ : state) {
    size_t found = 0;
    for (int i = 0; i < kWidgets; ++i) {
      const char* data = kReply.data();
      benchmark::DoNotOptimize(data);
      found += std::memchr(data, '\x01', kReply.size()) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
}

void BM_MatchReply500Widgets(benchmark::State& state) {
  auto host = std::make_shared<CountingHost>(MixedProject());
  ZvDeviceControl dc(host);
  for (auto _ : state) dc.OnDeviceData("t1", kReply, kReplyBytes);
  if (host->handOffs != int64_t(state.iterations()) * kWidgets) state.SkipWithError("missing hand-offs");
}

const std::string& Body16MiB() {
  static const std::string body = [] {
    std::string b;
    b.reserve(16u << 20);
    const std::string chunk = "item=alpha;level=17;name=beta vivid|delta,Vmax=3,";
    while (b.size() + chunk.size() < (16u << 20) - 16) b += chunk;
    b += "VOL:42;END";
    return b;
  }();
  return body;
}

// Baseline: one search of the key through the same body.
void BM_ScanBody16MiB(benchmark::State& state) {
  const std::string& body = Body16MiB();
  for (auto _ : state) {
    const char* data = body.data();
    benchmark::DoNotOptimize(data);
    auto* at = memmem(data, body.size(), "VOL:", 4);
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ReadValue16MiB(benchmark::State& state) {
  const std::string& body = Body16MiB();
  ZvReadSpec how;
  how.readKey = "VOL:{value}";
  how.wantNumber = true;
  for (auto _ : state) {
    auto r = ZvReadValue::ResolveReadValue(body, body, how);
    if (!r.hasVal || r.val != 42.f) state.SkipWithError("value not found");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

BENCHMARK(BM_ScanReplyPerWidget);
BENCHMARK(BM_MatchReply500Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanBody16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadValue16MiB)->Unit(benchmark::kMillisecond);

// Console output plus each measured benchmark as a ratio to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        _perIter[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);  // seconds, any unit
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("BM_MatchReply500Widgets", "BM_ScanReplyPerWidget");
    Ratio("BM_ReadValue16MiB", "BM_ScanBody16MiB");
  }

 private:
  void Ratio(const std::string& measured, const std::string& base) {
    auto m = _perIter.find(measured);
    auto b = _perIter.find(base);
    if (m == _perIter.end() || b == _perIter.end() || b->second <= 0) return;
    std::printf("ratio %s / %s = %.1f\n", measured.c_str(), base.c_str(), m->second / b->second);
  }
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
