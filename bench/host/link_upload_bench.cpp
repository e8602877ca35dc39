// Uploading 200 MiB of assets over the editor link in 1 MiB chunks, against a raw loopback TCP
// transfer of the same bytes in the same run; the counter "ratio" is link time / raw time.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "host/ZvLink.h"
#include "host_link/FakeLinkHost.h"
#include "host_link/TestPeer.h"
#include "platform/net/Tcp.h"

namespace {

constexpr size_t kChunk = size_t{1} << 20;
constexpr int kAssets = 20;
constexpr int kChunksPerAsset = 10;  // 20 assets of 10 MiB: 200 MiB

using Clock = std::chrono::steady_clock;

platform::Socket Listen(int* port) {
  std::string err;
  platform::Socket l = platform::TcpListen(0, 16, &err);
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(l.Fd(), reinterpret_cast<sockaddr*>(&a), &n);
  *port = ntohs(a.sin_port);
  return l;
}

// The same bytes through a plain socket into a reader that only counts them.
double RawSeconds(const std::string& chunk) {
  int port = 0;
  platform::Socket l = Listen(&port);
  const size_t total = chunk.size() * kAssets * kChunksPerAsset;
  std::thread server([&] {
    std::string ip;
    platform::Socket s = platform::TcpAccept(l, &ip);
    std::string buf(65536, '\0');
    size_t got = 0;
    while (got < total) {
      size_t n = 0;
      std::string err;
      if (platform::RecvSome(s, buf.data(), buf.size(), -1, &n, &err) != platform::IoStatus::Ok) break;
      got += n;
    }
    platform::SendAll(s, "k", 1000, nullptr);
  });
  TestPeer c(port);
  auto t0 = Clock::now();
  for (int i = 0; i < kAssets * kChunksPerAsset; ++i) c.SendBytes(chunk);
  c.ClosedByPeer(60000);
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  server.join();
  return s;
}

double LinkSeconds(FakeLinkHost& host, const std::string& chunk) {
  int port = 0;
  ZvLink link(host);
  link.Start(Listen(&port));
  TestPeer c(port);
  auto t0 = Clock::now();
  for (int a = 0; a < kAssets; ++a) {
    c.Send({{"t", "asset.meta"}, {"hash", "bench" + std::to_string(a)}, {"total", chunk.size() * kChunksPerAsset}});
    for (int i = 0; i < kChunksPerAsset; ++i) c.SendRaw(chunk);
  }
  for (int a = 0; a < kAssets; ++a) c.Wait("asset.ok", 60000);
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  link.Stop();
  return s;
}

void BM_LinkUpload200MiB(benchmark::State& state) {
  FakeLinkHost host;
  std::string chunk(kChunk, '\0');
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 31 + 7);
  double raw = 0, linked = 0;
  for (auto _ : state) {
    double r = RawSeconds(chunk);
    double l = LinkSeconds(host, chunk);
    raw += r;
    linked += l;
    state.SetIterationTime(l);
  }
  const double mib = static_cast<double>(kAssets * kChunksPerAsset);
  state.counters["raw_MiBps"] = mib * static_cast<double>(state.iterations()) / raw;
  state.counters["link_MiBps"] = mib * static_cast<double>(state.iterations()) / linked;
  state.counters["ratio"] = linked / raw;
}

BENCHMARK(BM_LinkUpload200MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
