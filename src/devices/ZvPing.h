// Reachability of a host: an unprivileged ICMP echo first, then the ping programs in turn.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ZvDeviceHost;

// What one way of asking gave; only Unavailable passes the question on to the next way.
enum class ZvPingAnswer { Reachable, Unreachable, Unavailable };

// The three ways, in the order PingHost asks them (tests put their own in).
struct ZvPingWays {
  using Way = ZvPingAnswer (*)(const std::string& host, int timeoutMs);
  Way icmp;
  Way exec;
  Way platform;
  static const ZvPingWays& Default();
};

// The ping programs started on behalf of one owner (the device control of a host). Stop kills
// those still running and refuses new ones, so a host that stops leaves no program behind and
// its pool items end soon.
class ZvPingPrograms {
 public:
  // While it lives, ping programs started on this thread belong to the group (nullptr: none).
  class Scope {
   public:
    explicit Scope(ZvPingPrograms* group);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ZvPingPrograms* _previous;
  };

  void Stop();
  bool Stopped() const;
  // The group of the calling thread, or nullptr.
  static ZvPingPrograms* Current();

 private:
  friend struct ZvPingProgramsAccess;
  mutable std::mutex _mu;  // held while a program of the group is started or reaped
  std::set<int> _running;  // process ids
  bool _stopped = false;
};

class ZvPing {
 public:
  static constexpr int kMinTimeoutMs = 200;
  static constexpr size_t kEchoBytes = 40;
  static constexpr size_t kReplyCap = 128;

  // Reachable or not; only a change of a host's result (and its first one) is written to
  // "run.txt" through host.DiagRun. Runs on pool threads, several at once.
  static bool PingHost(ZvDeviceHost& host, const std::string& target, int timeoutMs,
                       const ZvPingWays& ways = ZvPingWays::Default());

  // One echo over an ICMP datagram socket (no privilege needed where the system allows it).
  static ZvPingAnswer PingViaIcmp(const std::string& host, int timeoutMs);
  // The ping program of the Android runtime: unavailable on every other platform.
  static ZvPingAnswer PingViaExec(const std::string& host, int timeoutMs);
  // The platform's own ping: here the system "ping" program with one echo and a time-out,
  // started with an argument vector and killed when it overstays.
  static ZvPingAnswer PingViaPlatform(const std::string& host, int timeoutMs);

  // Internet checksum (RFC 1071) of the bytes.
  static uint16_t IcmpCk(std::string_view bytes);
  // The 40-byte echo request with the identifier, sequence 1 and the checksum in place.
  static std::string EchoRequest(uint16_t identifier);
  // True when the text may go to a ping program as its host argument: not empty, no white
  // space, no leading "-".
  static bool IsSafeHostArg(std::string_view host);
  // The whole seconds the ping program waits for its echo: max(1, ceil(timeoutMs / 1000)).
  static int WaitSeconds(int timeoutMs);
  // The argument vector of the ping program: program, -c, 1, -W, seconds, host.
  static std::vector<std::string> PingArgs(const std::string& program, const std::string& host, int timeoutMs);
};
