// The background appender: one thread takes everything queued at once and appends it file by file.
#include "platform/sys/BackgroundAppender.h"

#include <algorithm>
#include <utility>

#include "platform/sys/Files.h"
#include "platform/sys/PlatformLog.h"

namespace platform {

BackgroundAppender::BackgroundAppender() : _thread([this] { Loop(); }) {}

BackgroundAppender::~BackgroundAppender() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  _thread.join();
}

BackgroundAppender& BackgroundAppender::Shared() {
  static BackgroundAppender appender;
  return appender;
}

void BackgroundAppender::Append(std::string path, std::string text, int64_t maxBytes) {
  {
    std::lock_guard lock(_mutex);
    if (_queuedBytes + text.size() > kQueueCapBytes) {
      ++_dropped;
      return;
    }
    _queuedBytes += text.size();
    _queue.push_back({std::move(path), std::move(text), maxBytes});
  }
  _wake.notify_one();
}

void BackgroundAppender::Flush() {
  std::unique_lock lock(_mutex);
  _progress.wait(lock, [&] { return _queue.empty() && !_busy; });
}

void BackgroundAppender::Loop() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [&] { return _stop || !_queue.empty(); });
    if (_queue.empty()) return;  // stopping, and everything is written
    std::deque<Item> batch;
    batch.swap(_queue);
    // The batch counts against the cap until it is written: what is held never passes the cap.
    const size_t batchBytes = _queuedBytes;
    const uint64_t dropped = std::exchange(_dropped, 0);
    _busy = true;
    lock.unlock();

    try {
      WriteBatch(batch);
      if (dropped > 0)
        PlatformLog(LogLevel::Warning,
                    "background append: " + std::to_string(dropped) + " texts dropped while the disk fell behind");
    } catch (...) {
      PlatformLog(LogLevel::Error, "background append: a write failed");
    }

    batch.clear();
    lock.lock();
    _queuedBytes -= batchBytes;
    _busy = false;
    _progress.notify_all();
  }
}

// One append per run of texts for the same file. The size limit is applied as if each text were
// appended alone: past it the file is deleted (with what this batch had for it so far) first.
void BackgroundAppender::WriteBatch(std::deque<Item>& batch) {
  std::string path, buffer;
  int64_t size = 0;
  auto write = [&] {
    if (!buffer.empty()) AppendFile(path, buffer);
    buffer.clear();
  };
  for (Item& item : batch) {
    if (item.path != path) {
      write();
      path = item.path;
      size = std::max<int64_t>(FileSize(path), 0);
    }
    if (item.maxBytes > 0 && size > item.maxBytes) {
      buffer.clear();
      RemoveFile(path);
      size = 0;
    }
    size += static_cast<int64_t>(item.text.size());
    buffer += item.text;
  }
  write();
}

}  // namespace platform
