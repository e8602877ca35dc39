// Starts one Python fake from tests/fakes as a child process and collects its output lines; the
// fakes print "PORT <n>" once they listen, then one line per thing they saw.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#ifndef ZV_FAKES_DIR
#error "ZV_FAKES_DIR must name tests/fakes"
#endif

class FakeProcess {
 public:
  // script: a file in tests/fakes. Ready() is false (and Port() 0) when it printed no "PORT "
  // line in time; the deadline is generous, since Python starts slowly on a loaded machine.
  FakeProcess(const std::string& script, std::vector<std::string> args, int startTimeoutMs = 60000) {
    std::vector<std::string> argv{"python3", "-u", std::string(ZV_FAKES_DIR) + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    if (posix_spawnp(&_pid, "python3", &fa, nullptr, cargv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    _fd = fds[0];
    _reader = std::thread([this] { ReadLoop(); });
    std::string first;
    if (WaitLine("PORT ", startTimeoutMs, &first)) _port = std::atoi(first.c_str() + 5);
  }
  ~FakeProcess() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      int st = 0;
      waitpid(_pid, &st, 0);
    }
    if (_reader.joinable()) _reader.join();
    if (_fd >= 0) close(_fd);
  }
  FakeProcess(const FakeProcess&) = delete;
  FakeProcess& operator=(const FakeProcess&) = delete;

  bool Ready() const { return _port > 0; }
  int Port() const { return _port; }

  // Waits up to timeoutMs for the next line not yet taken that starts with prefix; *line gets
  // the whole line.
  bool WaitLine(const std::string& prefix, int timeoutMs, std::string* line) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(_mu);
    for (;;) {
      for (size_t i = _taken; i < _lines.size(); ++i) {
        if (_lines[i].rfind(prefix, 0) != 0) continue;
        if (line) *line = _lines[i];
        _taken = i + 1;
        return true;
      }
      if (_eof || std::chrono::steady_clock::now() >= deadline) return false;
      _cv.wait_until(lock, deadline);
    }
  }

  // Lines received so far that start with prefix (taken or not).
  std::vector<std::string> Lines(const std::string& prefix) {
    std::lock_guard lock(_mu);
    std::vector<std::string> out;
    for (auto& l : _lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

 private:
  void ReadLoop() {
    std::string pending;
    char buf[4096];
    for (;;) {
      ssize_t n = read(_fd, buf, sizeof buf);
      if (n <= 0) break;
      pending.append(buf, size_t(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::lock_guard lock(_mu);
        _lines.push_back(pending.substr(0, nl));
        pending.erase(0, nl + 1);
        _cv.notify_all();
      }
    }
    std::lock_guard lock(_mu);
    _eof = true;
    _cv.notify_all();
  }

  pid_t _pid = -1;
  int _fd = -1;
  int _port = 0;
  std::thread _reader;
  std::mutex _mu;
  std::condition_variable _cv;
  std::vector<std::string> _lines;
  size_t _taken = 0;
  bool _eof = false;
};
