// The background file writer: one thread, one pending content per path, oldest path first.
#include "platform/sys/BackgroundWriter.h"

#include <utility>

#include "platform/sys/Files.h"
#include "platform/sys/PlatformLog.h"

namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

BackgroundWriter::BackgroundWriter() : _thread([this] { Loop(); }) {}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  _thread.join();
}

BackgroundWriter& BackgroundWriter::Shared() {
  static BackgroundWriter writer;
  return writer;
}

void BackgroundWriter::Write(std::string path, std::string content, Done done) {
  {
    std::lock_guard lock(_mutex);
    auto [it, fresh] = _pending.try_emplace(std::move(path));
    if (fresh) it->second.order = _nextOrder++;
    it->second.content = std::move(content);
    it->second.done = std::move(done);
  }
  _wake.notify_one();
}

void BackgroundWriter::Flush(const std::string& path) {
  std::unique_lock lock(_mutex);
  _progress.wait(lock, [&] { return !_pending.count(path) && !(_busy && _busyPath == path); });
}

void BackgroundWriter::FlushAll() {
  std::unique_lock lock(_mutex);
  _progress.wait(lock, [&] { return _pending.empty() && !_busy; });
}

void BackgroundWriter::Loop() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [&] { return _stop || !_pending.empty(); });
    if (_pending.empty()) return;  // stopping, and everything is written
    auto next = _pending.begin();
    for (auto it = _pending.begin(); it != _pending.end(); ++it)
      if (it->second.order < next->second.order) next = it;
    const std::string path = next->first;
    Pending work = std::move(next->second);
    _pending.erase(next);
    _busyPath = path;
    _busy = true;
    lock.unlock();

    std::string err;
    const bool ok = EnsureDir(FolderOf(path), &err) && AtomicWriteFile(path, work.content, &err);
    if (work.done) {
      try {
        work.done(ok, err);
      } catch (...) {
        PlatformLog(LogLevel::Error, "background write: a completion callback threw");
      }
    }

    lock.lock();
    _busy = false;
    _busyPath.clear();
    _progress.notify_all();
  }
}

}  // namespace platform
