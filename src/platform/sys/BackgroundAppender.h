// Appends lines to files on a thread of its own, in the order they were given, so that no caller
// (the UI thread above all) waits on the disk.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class BackgroundAppender {
 public:
  // Text queued or being written, over all files, is kept below this; past it further text is
  // dropped (and the count logged once the appender has caught up) rather than held in memory.
  static constexpr size_t kQueueCapBytes = size_t{1} << 20;

  BackgroundAppender();
  // Writes what is still queued, then ends the thread.
  ~BackgroundAppender();
  BackgroundAppender(const BackgroundAppender&) = delete;
  BackgroundAppender& operator=(const BackgroundAppender&) = delete;

  // Queues the text to be appended to the file (created owner-only when missing); returns at once.
  // A file already larger than maxBytes when its turn comes is deleted first (0: no limit). Any
  // thread.
  void Append(std::string path, std::string text, int64_t maxBytes = 0);
  // Waits until everything queued before this call is written (or failed). Any thread.
  void Flush();

  // The process-wide appender. It outlives everything that is destroyed before static destruction.
  static BackgroundAppender& Shared();

 private:
  struct Item {
    std::string path, text;
    int64_t maxBytes = 0;
  };

  void Loop();
  static void WriteBatch(std::deque<Item>& batch);

  std::mutex _mutex;
  std::condition_variable _wake;      // the thread: work queued or stop
  std::condition_variable _progress;  // flushers: a batch ended
  std::deque<Item> _queue;
  size_t _queuedBytes = 0;
  uint64_t _dropped = 0;
  bool _busy = false;
  bool _stop = false;
  std::thread _thread;
};

}  // namespace platform
