// The echo's frame path on 1920 x 1080 pictures made in the run:
// - BM_FramePath: rent, slot, take, decode into the reused texture, return, hand-over, against a
//   raw TurboJPEG decode of the same bytes into a reused buffer; "ratio" = path fps / raw fps.
// - BM_UiThreadShare: two views at 30 fps under a driven 60 Hz loop, the UI thread's work per
//   frame when it decodes itself against when it takes pictures decoded by the stream's worker.
// - BM_StreamLatency: pictures streamed at 30 or 60 fps (one or two streams) from a loopback
//   sender, from the last byte read to the picture in the view's texture at a 60 Hz frame step;
//   p50, p95, p99 in ms.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "EchoBenchKit.h"
#include "echo/stream/ZvEchoFrames.h"
#include "echo/stream/ZvEchoMessages.h"
#include "echo/stream/ZvEchoStream.h"
#include "model/ZvLog.h"
#include "platform/gfx/JpegDecoder.h"
#include "platform/gfx/Texture.h"
#include "platform/net/FrameCodec.h"
#include "platform/net/Tcp.h"

namespace {

using namespace echobench;

// The frame step's whole path on one thread, as the network thread, the decoding thread and
// the UI thread do it in turn.
struct PathRig {
  std::shared_ptr<ZvEchoFrames> frames = std::make_shared<ZvEchoFrames>(platform::MakeJpegDecoder());
  uint64_t gen = frames->NewGeneration();
  std::shared_ptr<platform::Texture> back = platform::Texture::Filled(2, 2, platform::Color::Clear());
  std::shared_ptr<platform::Texture> view = platform::Texture::Filled(2, 2, platform::Color::Clear());

  bool Run(const std::string& jpeg) {
    ZvJpegBuffer b = frames->Rent(jpeg.size());
    std::memcpy(b.data.get(), jpeg.data(), jpeg.size());
    frames->Put(gen, std::move(b), jpeg.size(), 0);
    ZvEchoFrames::StepInfo info;
    if (frames->DecodeStep(*back, &info) != ZvEchoFrames::Step::Decoded) return false;
    frames->Publish(*back, info);
    return frames->TakePicture(*view, nullptr);
  }
};

void BM_FramePath(benchmark::State& state) {
  const auto& pics = Pictures();
  tjhandle raw = tjInitDecompress();
  std::vector<uint8_t> rawOut(size_t(kW) * kH * 4);
  PathRig rig;
  double rawSec = 0, pathSec = 0;
  size_t n = 0;
  bool ok = true;
  for (auto _ : state) {
    const std::string& jpeg = pics[n++ % pics.size()];
    auto t0 = Clock::now();
    ok &= tjDecompress2(raw, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), rawOut.data(), kW, 0, kH,
                        TJPF_BGRA, 0) == 0;
    auto t1 = Clock::now();
    ok &= rig.Run(jpeg);
    auto t2 = Clock::now();
    rawSec += Seconds(t0, t1);
    pathSec += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t1, t2));
  }
  tjDestroy(raw);
  if (!ok) state.SkipWithError("a decode failed");
  state.counters["raw_fps"] = double(n) / rawSec;
  state.counters["path_fps"] = double(n) / pathSec;
  state.counters["ratio"] = rawSec / pathSec;
}
BENCHMARK(BM_FramePath)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// Two streams whose pictures land in the same frame every other frame (30 fps each at 60 Hz):
// the UI thread's own work in the frames where they land, as p50, p99, max and the share of
// those frames that need more than a whole 60 Hz frame for it alone. Arg 0: the UI thread decodes (the frame step
// decodes the newest frame itself); arg 1: the stream's worker decodes and the frame step takes the picture.
void BM_UiThreadShare(benchmark::State& state) {
  const bool worker = state.range(0) == 1;
  const auto& pics = Pictures();
  PathRig views[2];
  std::vector<double> uiMs;  // frames in which both pictures arrive
  size_t tick = 0;
  for (auto _ : state) {
    const bool arrives = tick % 2 == 0;
    double ms = 0;
    for (PathRig& v : views) {
      if (arrives) {
        const std::string& jpeg = pics[tick % pics.size()];
        ZvJpegBuffer b = v.frames->Rent(jpeg.size());
        std::memcpy(b.data.get(), jpeg.data(), jpeg.size());
        v.frames->Put(v.gen, std::move(b), jpeg.size(), 0);
        if (worker) {  // done off the UI thread before the frame step looks
          ZvEchoFrames::StepInfo info;
          if (v.frames->DecodeStep(*v.back, &info) == ZvEchoFrames::Step::Decoded) v.frames->Publish(*v.back, info);
        }
      }
      auto t0 = Clock::now();
      if (worker) {
        v.frames->TakePicture(*v.view, nullptr);
      } else {
        ZvEchoFrames::StepInfo info;
        v.frames->DecodeStep(*v.view, &info);
      }
      ms += Seconds(t0, Clock::now()) * 1000.0;
    }
    if (arrives) uiMs.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
    ++tick;
  }
  state.counters["p50_ms"] = Percentile(uiMs, 50);
  state.counters["p99_ms"] = Percentile(uiMs, 99);
  state.counters["max_ms"] = *std::max_element(uiMs.begin(), uiMs.end());
  state.counters["over_16.7ms"] =
      double(std::count_if(uiMs.begin(), uiMs.end(), [](double m) { return m > 16.7; })) / double(uiMs.size());
}
BENCHMARK(BM_UiThreadShare)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

// Args: fps, number of streams.
void BM_StreamLatency(benchmark::State& state) {
  const double fps = double(state.range(0));
  const int streams = int(state.range(1));
  const double seconds = 4.0;
  ZvLog::Verbose = false;
  std::vector<double> latencyMs;
  uint64_t shown = 0, received = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Sender>> senders;
    std::vector<std::unique_ptr<ZvEchoStream>> echo;
    std::vector<std::shared_ptr<platform::Texture>> views;
    for (int s = 0; s < streams; ++s) {
      senders.push_back(std::make_unique<Sender>(fps, seconds));
      echo.push_back(std::make_unique<ZvEchoStream>());
      views.push_back(platform::Texture::Filled(2, 2, platform::Color::Clear()));
      echo.back()->SetSource("127.0.0.1", senders.back()->Port(), 0);
      echo.back()->StartStream(ZvEchoMessages::Subscribe({60, kW, int(fps), "bench"}));
    }
    // The driven 60 Hz frame loop.
    auto start = Clock::now();
    for (int tick = 0;; ++tick) {
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tick * kTickSec)));
      for (int s = 0; s < streams; ++s) {
        double lastByteAt = 0;
        if (echo[size_t(s)]->TakePicture(*views[size_t(s)], &lastByteAt)) {
          latencyMs.push_back((ZvEchoStream::SteadySeconds() - lastByteAt) * 1000.0);
          ++shown;
        }
      }
      bool done = std::all_of(senders.begin(), senders.end(), [](auto& s) { return s->Done(); });
      if ((done && Seconds(start, Clock::now()) > seconds + 0.2) || Seconds(start, Clock::now()) > seconds + 5) break;
    }
    for (auto& e : echo) received += uint64_t(e->StatRx());
    state.SetIterationTime(Seconds(start, Clock::now()));
  }
  ZvLog::Verbose = true;
  state.counters["p50_ms"] = Percentile(latencyMs, 50);
  state.counters["p95_ms"] = Percentile(latencyMs, 95);
  state.counters["p99_ms"] = Percentile(latencyMs, 99);
  state.counters["shown"] = double(shown);
  state.counters["received"] = double(received);
}
BENCHMARK(BM_StreamLatency)
    ->Args({30, 1})
    ->Args({60, 1})
    ->Args({30, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
