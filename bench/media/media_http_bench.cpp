// ZvHttp.Get of a Vexlo state reply from a loopback server, against a raw loopback exchange of
// the same request and reply bytes (connect, send, read to the close) measured in the same run
// against the same server; the counter "ratio" is ZvHttp time / raw time (cost, lower is better).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "StateServer.h"
#include "media/stream/ZvHttp.h"
#include "platform/net/Tcp.h"

namespace {

using Clock = std::chrono::steady_clock;

// The least an exchange of the same bytes does: connect, send the request, read to the close.
bool RawExchange(int port, const std::string& request, size_t replySize) {
  auto connected = platform::TcpConnect("127.0.0.1", port, 2000);
  if (!connected) return false;
  platform::Socket s = std::move(connected).Value();
  std::string err;
  if (platform::SendAll(s, request, 2000, &err) != platform::IoStatus::Ok) return false;
  char buf[16384];
  size_t total = 0;
  for (;;) {
    size_t n = 0;
    auto st = platform::RecvSome(s, buf, sizeof buf, 2000, &n, &err);
    if (st != platform::IoStatus::Ok) return st == platform::IoStatus::Closed && total == replySize;
    total += n;
  }
}

void BM_ZvHttpGetState(benchmark::State& state) {
  StateServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  const std::string url = "http://" + host + "/api/pad/state?win=1";
  // The request ZvHttp.Get writes.
  const std::string request =
      "GET /api/pad/state?win=1 HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: ZelvanePad\r\nConnection: close\r\n\r\n";
  constexpr int kPerRound = 50;
  double raw = 0, http = 0;
  for (auto _ : state) {
    double r = 0, h = 0;
    for (int i = 0; i < kPerRound; ++i) {
      auto t0 = Clock::now();
      bool rawOk = RawExchange(server.Port(), request, server.Reply().size());
      auto t1 = Clock::now();
      auto body = ZvHttp::Get(url, 6000);
      auto t2 = Clock::now();
      if (!rawOk || !body || *body != kStateBody) {
        state.SkipWithError("an exchange failed");
        return;
      }
      r += std::chrono::duration<double>(t1 - t0).count();
      h += std::chrono::duration<double>(t2 - t1).count();
    }
    raw += r;
    http += h;
    state.SetIterationTime(h);
  }
  const double n = double(state.iterations()) * kPerRound;
  state.counters["raw_us"] = raw / n * 1e6;
  state.counters["zvhttp_us"] = http / n * 1e6;
  state.counters["ratio"] = http / raw;
}

BENCHMARK(BM_ZvHttpGetState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
