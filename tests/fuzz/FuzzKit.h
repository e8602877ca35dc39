// What the fuzz targets share: input fields, a scratch folder, a private loopback-only network
// and a scripted TCP peer that answers every connection with the current input.
#pragma once

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sys/PlatformLog.h"

namespace fuzzkit {

// The product's log lines would drown the fuzzer's own output; ZV_FUZZ_LOG=1 keeps them.
inline void QuietLogs() {
  const char* keep = std::getenv("ZV_FUZZ_LOG");
  if (!keep || std::string_view(keep) != "1") platform::SetLogSink([](platform::LogLevel, std::string_view) {});
}

inline std::string_view AsView(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Splits an input at the unit separator byte 0x1F into exactly n fields; the last field takes the
// rest (separators included), missing fields are empty. 0x1F is not valid JSON outside a string
// nor inside one, and no device protocol here gives it a meaning.
inline std::vector<std::string_view> Fields(std::string_view in, size_t n) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < n) {
    size_t at = in.find('\x1f');
    if (at == std::string_view::npos) break;
    out.push_back(in.substr(0, at));
    in.remove_prefix(at + 1);
  }
  out.push_back(in);
  out.resize(n);
  return out;
}

// Splits at every 0x1F.
inline std::vector<std::string_view> Pieces(std::string_view in) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t at = in.find('\x1f');
    out.push_back(in.substr(0, at));
    if (at == std::string_view::npos) return out;
    in.remove_prefix(at + 1);
  }
}

// The bytes repeated 2^exponent times, at most about maxBytes in all: large device replies from a
// small input, where a cost that grows faster than the reply shows as a slow or timed-out input.
inline std::string Repeated(std::string_view bytes, unsigned exponent, size_t maxBytes = size_t{64} << 10) {
  size_t times = size_t{1} << (exponent & 15);
  if (!bytes.empty()) times = std::max<size_t>(1, std::min(times, maxBytes / bytes.size()));
  std::string out;
  out.reserve(bytes.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(bytes);
  return out;
}

[[noreturn]] inline void Die(const char* what) {
  std::fprintf(stderr, "fuzz target: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

// An empty folder of this process, in memory where the machine has /dev/shm (so the fsyncs of
// atomic writes cost nothing), removed at exit.
inline const std::string& ScratchDir() {
  // Kept for the whole process (never destroyed), so the exit handler can still read it.
  static const std::string* dir = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("zv-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d, ec);
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(ScratchDir(), e);
    });
    return new std::string(d.string());
  }();
  return *dir;
}

// Removes everything inside a folder, keeping the folder.
inline void EmptyDir(const std::string& dir) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    std::filesystem::remove_all(it->path(), ec);
}

// Moves this process into a new user and network namespace whose only interface is loopback, so
// the targets that talk TCP can bind the product's fixed ports, and every worker process of a
// parallel run gets its own. Call before any thread starts.
inline void EnterPrivateNetwork() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) Die("unshare(user, net) failed; this target needs it");
  // The same ids inside as outside, so the worker processes of a forked run (which enter
  // namespaces of their own below this one) are mapped users there and may do so.
  auto write = [](const char* path, const std::string& text) {
    FILE* f = std::fopen(path, "w");
    if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) Die(path);
  };
  write("/proc/self/setgroups", "deny");
  write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
  write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) Die("socket");
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  if (::ioctl(s, SIOCGIFFLAGS, &ifr) != 0) Die("SIOCGIFFLAGS lo");
  ifr.ifr_flags |= IFF_UP;
  if (::ioctl(s, SIOCSIFFLAGS, &ifr) != 0) Die("SIOCSIFFLAGS lo");
  ::close(s);
}

// A TCP peer on 127.0.0.1:port. For each connection it optionally reads the request (up to the
// end of an HTTP header, or whatever arrives first otherwise), writes the current script in one
// go, closes its sending side and reads until the client closes, so the client never waits for a
// time-out: every read past the script sees the end of the stream.
class ScriptedPeer {
 public:
  enum class Start { Speak, ReadHttpRequest };

  ScriptedPeer(uint16_t port, Start start) : _start(start) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0) Die("socket");
    int one = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Die("bind");
    if (::listen(_listener, 16) != 0) Die("listen");
    _thread = std::thread([this] { Serve(); });
    _thread.detach();  // lives as long as the process
  }

  void SetScript(std::string_view script) {
    std::lock_guard<std::mutex> g(_lock);
    _script.assign(script);
  }

 private:
  void Serve() {
    for (;;) {
      int c = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      timeval tv{2, 0};  // a client that never closes cannot hold the peer
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      char buf[4096];
      if (_start == Start::ReadHttpRequest) {
        std::string request;
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
          ssize_t n = Recv(c, buf, sizeof buf);
          if (n <= 0) break;
          request.append(buf, static_cast<size_t>(n));
        }
      }
      std::string script;
      {
        std::lock_guard<std::mutex> g(_lock);
        script = _script;
      }
      size_t off = 0;
      while (off < script.size()) {
        ssize_t n = ::send(c, script.data() + off, script.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += static_cast<size_t>(n);
      }
      ::shutdown(c, SHUT_WR);
      while (Recv(c, buf, sizeof buf) > 0) {
      }
      ::close(c);
    }
  }

  // libFuzzer's alarm may land on this thread: an interrupted read is not the end of the stream.
  static ssize_t Recv(int fd, char* buf, size_t cap) {
    for (;;) {
      ssize_t n = ::recv(fd, buf, cap, 0);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  Start _start;
  int _listener = -1;
  std::mutex _lock;
  std::string _script;
  std::thread _thread;
};

}  // namespace fuzzkit
