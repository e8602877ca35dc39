// Reply matching over 500 bound widgets, reads of 16 MiB replies, substitution of a large value,
// the idle frame of the poller and a click's start beside dead polls, each reported as a ratio
// to a baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "devices/ZvDeviceControl.h"
#include "devices/ZvDeviceHost.h"
#include "devices/ZvReadValue.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/sys/WorkerPool.h"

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
  void ApplyStateOnMain(const std::string&, ZvStateLook) override { ++handOffs; }
  void ApplyReadOnMain(const std::string&, ZvReadLook) override { ++handOffs; }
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

// A 100-byte key prefix that almost matches everywhere in a 16 MiB reply.
const std::string& NearMissBody() {
  static const std::string body(16u << 20, 'a');
  return body;
}

// Baseline: one scan of the same body for a byte it does not hold.
void BM_ScanNearMiss16MiB(benchmark::State& state) {
  const std::string& body = NearMissBody();
  for (auto _ : state) {
    const char* data = body.data();
    benchmark::DoNotOptimize(data);
    benchmark::DoNotOptimize(std::memchr(data, 'b', body.size()));
  }
}

void BM_ReadKeyNearMiss16MiB(benchmark::State& state) {
  const std::string& body = NearMissBody();
  ZvReadSpec how;
  how.readKey = std::string(99, 'a') + "b{value}";
  for (auto _ : state) {
    auto r = ZvReadValue::ResolveReadValue(body, body, how);
    if (r.hasVal) state.SkipWithError("found a value that is not there");
    benchmark::DoNotOptimize(r);
  }
}

// A value of 30 KB made of "{v}" copies, as an "evt" value may be.
const std::string& PlaceholderValue() {
  static const std::string value = [] {
    std::string v;
    while (v.size() < 30000) v += "{v}";
    return v;
  }();
  return value;
}

// Baseline: the two copies of the value that the command holds.
void BM_CopyValueTwice(benchmark::State& state) {
  const std::string& value = PlaceholderValue();
  for (auto _ : state) {
    std::string out = "|";
    out += value;
    out += value;
    benchmark::DoNotOptimize(out);
  }
}

void BM_SubstValue30KB(benchmark::State& state) {
  const std::string& value = PlaceholderValue();
  for (auto _ : state) {
    std::string out = ZvReadValue::SubstValue("{value}|{v}", value);
    if (out.size() != 2 * value.size() + 1) state.SkipWithError("wrong size");
    benchmark::DoNotOptimize(out);
  }
}

// A project of `widgets` widgets on pages of 200, every fifth one polled once a minute, so that
// after the first frame no poll is due: an idle frame of the poller.
std::shared_ptr<const ZvProject> PolledProject(int widgets) {
  Json pages = Json::array();
  for (int p = 0; p * 200 < widgets; ++p) {
    Json list = Json::array();
    for (int i = p * 200; i < std::min(widgets, (p + 1) * 200); ++i) {
      Json w = {{"id", "w" + std::to_string(i)}, {"type", i % 5 ? "label" : "toggle"}};
      if (i % 5 == 0) w["bind"] = {{"enable", true}, {"source", "t1"}, {"pollCmd", "Q"}, {"pollMs", 60000}};
      list.push_back(std::move(w));
    }
    pages.push_back({{"id", "p" + std::to_string(p)}, {"widgets", list}});
  }
  Json root = {{"pages", pages},
               {"targets", Json::array({{{"id", "t1"}, {"proto", "udp"}, {"ip", "127.0.0.1"}, {"port", 9}}})}};
  std::string err;
  return ZvProject::FromJObject(root, &err);
}

void IdlePollTick(benchmark::State& state, int widgets) {
  auto host = std::make_shared<CountingHost>(PolledProject(widgets));
  ZvDeviceControl dc(host);
  dc.TickTogglePoll();  // first sight: lists the bound widgets and schedules them
  for (auto _ : state) dc.TickTogglePoll();
  if (host->handOffs != 0) state.SkipWithError("a poll was due");
}

// Baseline: the idle frame of a project of 10 widgets.
void BM_IdlePollTick10Widgets(benchmark::State& state) { IdlePollTick(state, 10); }
void BM_IdlePollTick10kWidgets(benchmark::State& state) { IdlePollTick(state, 10000); }

// A click's work item posted while 120 polls of a dead device (each holding its worker for
// 400 ms) keep trying to run: the time from the post to the start of the item.
void ClickLatency(benchmark::State& state, int polls, bool pollsQueue) {
  platform::WorkerPool pool;
  std::atomic<bool> stop{false};
  std::atomic<int> inFlight{0};
  std::thread poller([&] {
    while (!stop) {
      while (inFlight < polls) {
        ++inFlight;
        auto item = [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          --inFlight;
        };
        if (pollsQueue) {
          pool.Post(item);  // every poll an ordinary item: they fill the pool and its queue
        } else if (!pool.TryPost(item)) {
          --inFlight;
          break;  // no free worker of the share: the poll waits for its next due time
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(polls ? 500 : 0));
  for (auto _ : state) {
    std::mutex mu;
    std::condition_variable cv;
    bool started = false;
    std::chrono::steady_clock::time_point startedAt;
    const auto postedAt = std::chrono::steady_clock::now();
    pool.Post([&] {
      std::lock_guard lock(mu);
      startedAt = std::chrono::steady_clock::now();
      started = true;
      cv.notify_one();
    });
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return started; });
    state.SetIterationTime(std::chrono::duration<double>(startedAt - postedAt).count());
  }
  stop = true;
  poller.join();
  pool.Shutdown();
}

// Baseline: the same click on a pool with nothing else to do.
void BM_ClickOnIdlePool(benchmark::State& state) { ClickLatency(state, 0, false); }
void BM_ClickBesideDeadPolls(benchmark::State& state) { ClickLatency(state, 120, false); }
// For comparison: the same polls as ordinary items queue in front of the click.
void BM_ClickBehindQueuedPolls(benchmark::State& state) { ClickLatency(state, 120, true); }

BENCHMARK(BM_ScanReplyPerWidget);
BENCHMARK(BM_MatchReply500Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanBody16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadValue16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanNearMiss16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadKeyNearMiss16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyValueTwice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubstValue30KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdlePollTick10Widgets)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_IdlePollTick10kWidgets)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ClickOnIdlePool)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickBesideDeadPolls)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickBehindQueuedPolls)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Console output plus each measured benchmark as a ratio to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        _perIter[r.run_name.function_name] = r.real_accumulated_time / double(r.iterations);  // seconds
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("BM_MatchReply500Widgets", "BM_ScanReplyPerWidget");
    Ratio("BM_ReadValue16MiB", "BM_ScanBody16MiB");
    Ratio("BM_ReadKeyNearMiss16MiB", "BM_ScanNearMiss16MiB");
    Ratio("BM_SubstValue30KB", "BM_CopyValueTwice");
    Ratio("BM_IdlePollTick10kWidgets", "BM_IdlePollTick10Widgets");
    Ratio("BM_ClickBesideDeadPolls", "BM_ClickOnIdlePool");
    Ratio("BM_ClickBehindQueuedPolls", "BM_ClickOnIdlePool");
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
