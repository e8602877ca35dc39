// Writes whole files on a thread of its own, keyed by path, so that no caller waits on the disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// Each write replaces its file atomically and owner-only (AtomicWriteFile), after creating the
// file's folder when it is missing. Writes are coalesced per path: content queued for a path whose
// write has not started yet replaces the content waiting there, so the latest content wins and an
// older one is never written after a newer one. Paths are written in the order they were queued.
class BackgroundWriter {
 public:
  // Called on the writer's thread when the write is done: ok, or the reason it failed. A callback
  // whose content was replaced before its write started is dropped with it.
  using Done = std::function<void(bool ok, const std::string& err)>;

  BackgroundWriter();
  // Writes what is still queued, then ends the thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Queues the content for the path; returns at once. Any thread.
  void Write(std::string path, std::string content, Done done = {});
  // Waits until the content queued for the path before this call is on disk (or failed). Any
  // thread but the writer's own (a Done callback).
  void Flush(const std::string& path);
  // The same for every path.
  void FlushAll();

  // The process-wide writer. It outlives everything that is destroyed before static destruction.
  static BackgroundWriter& Shared();

 private:
  struct Pending {
    uint64_t order = 0;  // when the path was first queued, for the writing order
    std::string content;
    Done done;
  };

  void Loop();

  std::mutex _mutex;
  std::condition_variable _wake;      // the thread: work queued or stop
  std::condition_variable _progress;  // flushers: a write ended
  std::map<std::string, Pending> _pending;
  std::string _busyPath;  // the path being written, empty when idle
  bool _busy = false;
  bool _stop = false;
  uint64_t _nextOrder = 0;
  std::thread _thread;
};

}  // namespace platform
