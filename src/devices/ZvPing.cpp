// Reachability: ICMP datagram echo, the ping programs (argument vector, no shell), change log.
#include "devices/ZvPing.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "devices/ZvDeviceCore.h"
#include "devices/ZvDeviceHost.h"
#include "devices/detail/DevText.h"
#include "platform/net/NameResolver.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t MsLeft(SteadyClock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
}

// Closes the descriptor on every path.
class Fd {
 public:
  explicit Fd(int fd) : _fd(fd) {}
  ~Fd() {
    if (_fd >= 0) ::close(_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return _fd; }

 private:
  int _fd;
};

enum class RunResult { Exited0, ExitedOther, NotStarted, Failed };

thread_local ZvPingPrograms* tCurrentGroup = nullptr;
static_assert(sizeof(pid_t) <= sizeof(int), "process ids are kept as int");

}  // namespace

// Starting and reaping happen under the group's lock, so Stop never signals a reaped (and maybe
// reused) process id and never misses one that is starting.
struct ZvPingProgramsAccess {
  static std::unique_lock<std::mutex> Lock(ZvPingPrograms* g) {
    return g ? std::unique_lock<std::mutex>(g->_mu) : std::unique_lock<std::mutex>();
  }
  static bool Stopped(ZvPingPrograms* g) { return g && g->_stopped; }
  static void Add(ZvPingPrograms* g, pid_t pid) {
    if (g) g->_running.insert(pid);
  }
  static void Remove(ZvPingPrograms* g, pid_t pid) {
    if (g) g->_running.erase(pid);
  }
};

namespace {

// Starts the program with the argument vector (no shell), output to /dev/null, and waits at
// most waitMs; a program that overstays is killed.
RunResult RunProgram(const std::vector<std::string>& args, int64_t waitMs) {
  using Access = ZvPingProgramsAccess;
  ZvPingPrograms* group = ZvPingPrograms::Current();
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  // The pool thread's blocked signals and ignored dispositions must not reach the program.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = -1;
  {
    auto lock = Access::Lock(group);
    if (!Access::Stopped(group)) {
      rc = args[0].find('/') == std::string::npos
               ? ::posix_spawnp(&pid, args[0].c_str(), &files, &attr, argv.data(), environ)
               : ::posix_spawn(&pid, args[0].c_str(), &files, &attr, argv.data(), environ);
      if (rc == 0 && pid > 0) Access::Add(group, pid);
    }
  }
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (rc != 0 || pid <= 0) return RunResult::NotStarted;

  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(waitMs);
  int status = 0;
  int waitErr = 0;
  // One reap attempt; the id leaves the group as the process is reaped.
  auto reap = [&](int flags) {
    auto lock = Access::Lock(group);
    pid_t done = ::waitpid(pid, &status, flags);
    waitErr = done < 0 ? errno : 0;
    if (done == pid || (done < 0 && waitErr != EINTR)) Access::Remove(group, pid);
    return done;
  };
  for (;;) {
    pid_t done = reap(WNOHANG);
    if (done == pid) break;
    if (done < 0 && waitErr != EINTR) return RunResult::Failed;
    if (MsLeft(deadline) <= 0) {
      ::kill(pid, SIGKILL);
      while (reap(0) < 0 && waitErr == EINTR) {
      }
      return RunResult::Failed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? RunResult::Exited0 : RunResult::ExitedOther;
  return RunResult::Failed;  // ended by a signal
}

// Tries the programs in order; the first that could be started and waited for decides.
ZvPingAnswer RunPingPrograms(const std::vector<std::string>& programs, const std::string& host, int timeoutMs) {
  if (!ZvPing::IsSafeHostArg(host)) return ZvPingAnswer::Unavailable;
  // The program's own wait plus a second of grace for its start and name lookup.
  const int64_t waitMs = int64_t(ZvPing::WaitSeconds(timeoutMs)) * 1000 + 1000;
  for (const auto& program : programs) {
    switch (RunProgram(ZvPing::PingArgs(program, host, timeoutMs), waitMs)) {
      case RunResult::Exited0:
        return ZvPingAnswer::Reachable;
      case RunResult::ExitedOther:
        return ZvPingAnswer::Unreachable;
      case RunResult::NotStarted:
      case RunResult::Failed:
        break;
    }
  }
  return ZvPingAnswer::Unavailable;
}

uint16_t TickIdentifier() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
  return static_cast<uint16_t>(ms & 0xFFFF);
}

}  // namespace

ZvPingPrograms::Scope::Scope(ZvPingPrograms* group) : _previous(tCurrentGroup) { tCurrentGroup = group; }
ZvPingPrograms::Scope::~Scope() { tCurrentGroup = _previous; }

ZvPingPrograms* ZvPingPrograms::Current() { return tCurrentGroup; }

void ZvPingPrograms::Stop() {
  std::lock_guard lock(_mu);
  _stopped = true;
  for (int pid : _running) ::kill(pid_t(pid), SIGKILL);  // the waiting call reaps it
}

bool ZvPingPrograms::Stopped() const {
  std::lock_guard lock(_mu);
  return _stopped;
}

const ZvPingWays& ZvPingWays::Default() {
  static const ZvPingWays ways{&ZvPing::PingViaIcmp, &ZvPing::PingViaExec, &ZvPing::PingViaPlatform};
  return ways;
}

uint16_t ZvPing::IcmpCk(std::string_view bytes) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += (uint32_t(uint8_t(bytes[i])) << 8) | uint8_t(bytes[i + 1]);
  if (i < bytes.size()) sum += uint32_t(uint8_t(bytes[i])) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum & 0xFFFF);
}

std::string ZvPing::EchoRequest(uint16_t identifier) {
  std::string p(kEchoBytes, '\0');
  p[0] = 8;  // echo request; code 0
  p[4] = char(identifier >> 8);
  p[5] = char(identifier & 0xFF);
  p[7] = 1;  // sequence number
  for (size_t i = 8; i < kEchoBytes; ++i) p[i] = char(i);
  uint16_t ck = IcmpCk(p);
  p[2] = char(ck >> 8);
  p[3] = char(ck & 0xFF);
  return p;
}

bool ZvPing::IsSafeHostArg(std::string_view host) {
  if (host.empty() || host[0] == '-') return false;
  for (char c : host) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;  // blanks and control characters
  }
  // Unicode white space (for example U+3000) is refused as well.
  static constexpr std::string_view kWide[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\xA8",
                                               "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (auto w : kWide)
    if (host.find(w) != std::string_view::npos) return false;
  for (unsigned char c = 0x80; c <= 0x8A; ++c)  // U+2000..U+200A
    if (host.find(std::string{'\xE2', '\x80', char(c)}) != std::string_view::npos) return false;
  return true;
}

int ZvPing::WaitSeconds(int timeoutMs) { return std::max(1, int((int64_t(timeoutMs) + 999) / 1000)); }

std::vector<std::string> ZvPing::PingArgs(const std::string& program, const std::string& host, int timeoutMs) {
  return {program, "-c", "1", "-W", std::to_string(WaitSeconds(timeoutMs)), host};
}

ZvPingAnswer ZvPing::PingViaIcmp(const std::string& host, int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  in_addr addr{};
  platform::NameAnswer name = platform::NameResolver::Shared().Resolve(host, timeoutMs);
  switch (name.kind) {
    case platform::NameAnswer::Kind::Ipv4:
      if (::inet_pton(AF_INET, name.ipv4.c_str(), &addr) != 1) return ZvPingAnswer::Unavailable;
      break;
    case platform::NameAnswer::Kind::OnlyOther:
      return ZvPingAnswer::Unreachable;
    case platform::NameAnswer::Kind::Failed:
      return ZvPingAnswer::Unavailable;
  }
  Fd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (sock.Get() < 0) return ZvPingAnswer::Unavailable;  // not permitted here
  std::string request = EchoRequest(TickIdentifier());
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = addr;
  if (::sendto(sock.Get(), request.data(), request.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
      ssize_t(request.size()))
    return ZvPingAnswer::Unavailable;
  char reply[kReplyCap];
  for (;;) {
    int64_t left = MsLeft(deadline);
    if (left <= 0) return ZvPingAnswer::Unavailable;
    pollfd p{sock.Get(), POLLIN, 0};
    int ready = ::poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ZvPingAnswer::Unavailable;
    ssize_t n = ::recv(sock.Get(), reply, sizeof reply, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return ZvPingAnswer::Unavailable;
    return n > 7 && reply[0] == 0 ? ZvPingAnswer::Reachable : ZvPingAnswer::Unreachable;
  }
}

ZvPingAnswer ZvPing::PingViaExec(const std::string& host, int timeoutMs) {
#if defined(__ANDROID__)
  return RunPingPrograms({"/system/bin/ping", "/system/xbin/ping", "ping"}, host, timeoutMs);
#else
  (void)host;
  (void)timeoutMs;
  return ZvPingAnswer::Unavailable;
#endif
}

ZvPingAnswer ZvPing::PingViaPlatform(const std::string& host, int timeoutMs) {
  return RunPingPrograms({"ping"}, host, timeoutMs);
}

bool ZvPing::PingHost(ZvDeviceHost& host, const std::string& target, int timeoutMs, const ZvPingWays& ways) {
  if (target.empty()) return false;
  // After a stop the ways give no real answer: nothing is remembered or written.
  auto stopped = [] {
    ZvPingPrograms* group = ZvPingPrograms::Current();
    return group && group->Stopped();
  };
  if (stopped()) return false;
  const int t = std::max(kMinTimeoutMs, timeoutMs);
  struct Step {
    ZvPingWays::Way way;
    const char* name;
  };
  const Step steps[] = {{ways.icmp, "ICMP"}, {ways.exec, "系统ping"}, {ways.platform, "回退Ping"}};
  bool reachable = false;
  std::string name = "三条路都不可用";
  for (const auto& step : steps) {
    ZvPingAnswer answer = step.way ? step.way(target, t) : ZvPingAnswer::Unavailable;
    if (answer == ZvPingAnswer::Unavailable) continue;
    reachable = answer == ZvPingAnswer::Reachable;
    name = step.name;
    break;
  }
  if (stopped()) return false;
  auto& last = ZvDeviceCore::PingLast();
  bool previous = false;
  if (last.TryGet(target, &previous) && previous == reachable) return reachable;
  last.Set(target, reachable);
  host.DiagRun("Ping " + zv_devices_detail::EscapeControls(target) + " ⇒ " + (reachable ? "通" : "不通") + "（" + name +
               "）");
  return reachable;
}
