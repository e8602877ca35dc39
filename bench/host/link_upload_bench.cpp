// Uploading 200 MiB of new assets over the editor link in 1 MiB chunks, against a raw loopback
// receiver in the same run that writes the same bytes into the same number of files on the same
// disk and flushes each to disk; the counter "ratio" is raw time / link time (throughput ratio,
// higher is better).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "host/FakeLinkHost.h"
#include "host/TestPeer.h"
#include "host/ZvLink.h"
#include "platform/net/Tcp.h"
#include "platform/sys/Files.h"

namespace {

constexpr size_t kChunk = size_t{1} << 20;
constexpr int kAssets = 20;
constexpr int kChunksPerAsset = 10;  // 20 assets of 10 MiB: 200 MiB
constexpr size_t kAssetBytes = kChunk * kChunksPerAsset;

using Clock = std::chrono::steady_clock;

// The least a receiver that stores the assets durably does: receive, write, flush each file to
// disk. No framing, no temporary name, no rename.
double RawSeconds(const std::string& chunk, const std::string& dir, int round) {
  std::string err;
  platform::Socket l = platform::TcpListen(0, 16, &err);
  int port = l.LocalPort();
  std::atomic<bool> fine{true};
  std::thread server([&] {
    std::string ip;
    platform::Socket s = platform::TcpAccept(l, &ip);
    std::string buf(65536, '\0');
    for (int a = 0; a < kAssets && fine; ++a) {
      platform::ReplacingFile f;
      std::string path = platform::JoinPath(dir, "raw" + std::to_string(round) + "_" + std::to_string(a));
      if (!f.Open(path, &err)) fine = false;
      size_t got = 0;
      while (fine && got < kAssetBytes) {
        size_t n = 0;
        size_t want = std::min(buf.size(), kAssetBytes - got);
        if (platform::RecvSome(s, buf.data(), want, -1, &n, &err) != platform::IoStatus::Ok ||
            !f.Write(std::string_view(buf.data(), n), &err)) {
          fine = false;
        }
        got += n;
      }
      if (fine && !f.Commit(path, &err)) fine = false;  // one flush to disk, then the same name
    }
    platform::SendAll(s, "k", 1000, nullptr);
  });
  TestPeer c(port);
  auto t0 = Clock::now();
  for (int i = 0; i < kAssets * kChunksPerAsset; ++i) c.SendBytes(chunk);
  c.ClosedByPeer(60000);
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  server.join();
  return fine ? s : 0;
}

double LinkSeconds(FakeLinkHost& host, const std::string& chunk, int round) {
  std::string err;
  platform::Socket l = platform::TcpListen(0, 16, &err);
  int port = l.LocalPort();
  ZvLink link(host);
  link.Start(std::move(l));
  TestPeer c(port);
  auto t0 = Clock::now();
  for (int a = 0; a < kAssets; ++a) {
    // New hashes each round: the files are new, as in a first upload of a project.
    c.Send({{"t", "asset.meta"},
            {"hash", "bench" + std::to_string(round) + "_" + std::to_string(a)},
            {"total", kAssetBytes}});
    for (int i = 0; i < kChunksPerAsset; ++i) c.SendRaw(chunk);
  }
  int ok = 0;
  for (int a = 0; a < kAssets; ++a) ok += c.Wait("asset.ok", 60000) ? 1 : 0;
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  link.Stop();
  return ok == kAssets ? s : 0;
}

void EmptyFolder(const std::string& dir) {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
}

void BM_LinkUpload200MiB(benchmark::State& state) {
  FakeLinkHost host;
  std::string chunk(kChunk, '\0');
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31 + 7);
  double raw = 0, linked = 0;
  int round = 0;
  for (auto _ : state) {
    double r = RawSeconds(chunk, host.assetsDir, round);
    EmptyFolder(host.assetsDir);
    double l = LinkSeconds(host, chunk, round);
    EmptyFolder(host.assetsDir);
    ++round;
    if (r <= 0 || l <= 0) {
      state.SkipWithError("a transfer failed");
      return;
    }
    raw += r;
    linked += l;
    state.SetIterationTime(l);
  }
  const double mib = static_cast<double>(kAssets * kChunksPerAsset);
  state.counters["raw_MiBps"] = mib * static_cast<double>(state.iterations()) / raw;
  state.counters["link_MiBps"] = mib * static_cast<double>(state.iterations()) / linked;
  state.counters["ratio"] = raw / linked;
}

BENCHMARK(BM_LinkUpload200MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
