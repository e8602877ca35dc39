// The asset upload of one link peer: single-frame and chunked uploads into the assets folder,
// written by the upload's own writer thread.
#include "host/ZvAssetUpload.h"

ZvAssetUpload::ZvAssetUpload() = default;

ZvAssetUpload::~ZvAssetUpload() {
  if (_writer.joinable() && _writer.get_id() == std::this_thread::get_id()) {
    _writer.detach();  // never the case while the peer's reader runs; a join here would deadlock
    return;
  }
  Close();
}

bool ZvAssetUpload::TotalFits(int64_t total, int64_t freeBytes) {
  return freeBytes < 0 || total <= freeBytes - kDiskReserve;
}

int ZvAssetUpload::RemoveStaleParts(const std::string& assetsDir, int64_t beforeUtcMs) {
  return platform::RemoveFilesModifiedBefore(assetsDir, ".part", beforeUtcMs);
}

std::string ZvAssetUpload::TempFor(const std::string& path) const {
  return path + "." + std::to_string(_conn) + ".part";
}

void ZvAssetUpload::Reset() {
  _hash.clear();
  _ext = "png";
  _w = _h = 0;
  _total = _got = 0;
  _chunked = false;
  _path.clear();
}

void ZvAssetUpload::Abandon(const ZvAssetStore& store) {
  if (_chunked) {
    Job j;
    j.kind = JobKind::Discard;
    Push(store, std::move(j));
  }
  Reset();
}

void ZvAssetUpload::Meta(const ZvAssetStore& store, const std::string& hash, const std::string& ext, int w, int h,
                         int64_t total) {
  Abandon(store);
  std::string e = ext.empty() ? "png" : ext;
  if (hash.empty()) return;
  if (!platform::IsPlainFileName(hash) || !platform::IsPlainFileName(e) || !platform::IsPlainFileName(hash + "." + e)) {
    return;  // ignored; the raw frames that follow find no pending upload and are dropped
  }
  _hash = hash;
  _ext = e;
  _w = w;
  _h = h;
  _total = total;
  _got = 0;
  if (total <= 0) return;

  std::string dir = store.assetsDir();
  std::string err;
  if (!platform::EnsureDir(dir, &err)) {
    store.logWarning("资源接收失败（打不开临时文件）: " + err);
    Reset();
    return;
  }
  int64_t free = store.freeBytes ? store.freeBytes(dir) : platform::FreeDiskBytes(dir);
  if (!TotalFits(total, free)) {
    store.logWarning("资源过大，磁盘空间不足（已拒绝）: " + hash + " (" + std::to_string(total) + " 字节，可用 " +
                     std::to_string(free) + " 字节)");
    Reset();
    return;
  }
  _path = platform::JoinPath(dir, hash + "." + e);
  platform::ReplacingFile file;
  if (!file.Open(TempFor(_path), &err)) {
    store.logWarning("资源接收失败（打不开临时文件）: " + err);
    Reset();
    return;
  }
  Job j;
  j.startsFile = true;
  j.file = std::move(file);
  j.chunked = true;
  Push(store, std::move(j));
  _chunked = true;
}

void ZvAssetUpload::Binary(const ZvAssetStore& store, std::string_view bytes, ZvAssetReply reply) {
  if (_hash.empty() || bytes.empty()) return;
  ZvAssetDone done;
  done.hash = _hash;
  done.w = _w;
  done.h = _h;

  if (_chunked) {
    Job data;
    data.bytes.assign(bytes);
    data.chunked = true;
    Push(store, std::move(data));
    _got += static_cast<int64_t>(bytes.size());
    if (_got < _total) return;
    Job finish;
    finish.kind = JobKind::Finish;
    finish.chunked = true;
    finish.finalPath = _path;
    done.size = _got;
    finish.done = std::move(done);
    finish.reply = std::move(reply);
    Push(store, std::move(finish));
    Reset();
    return;
  }

  std::string dir = store.assetsDir();
  std::string path = platform::JoinPath(dir, _hash + "." + _ext);
  std::string err;
  platform::ReplacingFile file;
  done.size = static_cast<int64_t>(bytes.size());
  if (!platform::EnsureDir(dir, &err) || !file.Open(TempFor(path), &err)) {
    // The reply still follows, after those of the assets before it.
    Job r;
    r.kind = JobKind::Reply;
    r.warning = "资源落盘失败: " + err;
    done.ok = false;
    done.err = err;
    r.done = std::move(done);
    r.reply = std::move(reply);
    Push(store, std::move(r));
    Reset();
    return;
  }
  Job data;
  data.startsFile = true;
  data.file = std::move(file);
  data.bytes.assign(bytes);
  Push(store, std::move(data));
  Job finish;
  finish.kind = JobKind::Finish;
  finish.finalPath = path;
  finish.done = std::move(done);
  finish.reply = std::move(reply);
  Push(store, std::move(finish));
  Reset();
}

void ZvAssetUpload::Push(const ZvAssetStore& store, Job job) {
  std::unique_lock<std::mutex> g(_lock);
  if (!_writer.joinable()) {
    _store = &store;
    _stop = false;
    _writer = std::thread([this] { WriterLoop(); });
  }
  const size_t n = job.bytes.size();
  // One job of any size may always go; beyond the bound the reader waits, and so does its peer.
  _spaceCv.wait(g, [&] { return _buffered == 0 || _buffered + n <= kMaxBuffered; });
  _buffered += n;
  _jobs.push_back(std::move(job));
  g.unlock();
  _workCv.notify_one();
}

void ZvAssetUpload::Flush() {
  std::unique_lock<std::mutex> g(_lock);
  _spaceCv.wait(g, [&] { return _jobs.empty() && !_busy; });
}

void ZvAssetUpload::Close() {
  if (_store) Abandon(*_store);
  Reset();
  {
    std::lock_guard<std::mutex> g(_lock);
    _stop = true;
  }
  _workCv.notify_one();
  if (_writer.joinable()) _writer.join();
  _file.Discard();
}

void ZvAssetUpload::WriterLoop() {
  std::unique_lock<std::mutex> g(_lock);
  for (;;) {
    _workCv.wait(g, [&] { return !_jobs.empty() || _stop; });
    if (_jobs.empty()) return;
    Job job = std::move(_jobs.front());
    _jobs.pop_front();
    _busy = true;
    g.unlock();
    const size_t n = job.bytes.size();
    Run(job);
    job = Job();  // the reply and its peer are let go outside the lock
    g.lock();
    _busy = false;
    _buffered -= n;
    _spaceCv.notify_all();
  }
}

void ZvAssetUpload::Run(Job& job) {
  const ZvAssetStore& store = *_store;
  std::string err;
  switch (job.kind) {
    case JobKind::Write:
      if (job.startsFile) {
        _file = std::move(job.file);
        _failed = false;
        _failErr.clear();
      }
      if (job.bytes.empty() || _failed || !_file.IsOpen()) return;
      if (!_file.Write(job.bytes, &err)) {
        _failed = true;
        _failErr = err;
        _file.Discard();
        if (job.chunked) store.logWarning("资源写入失败: " + err);
      }
      return;
    case JobKind::Finish: {
      ZvAssetDone& done = job.done;
      bool wrote = !_failed && _file.IsOpen();
      if (job.chunked) {
        if (!wrote) break;  // the failure was logged; no reply
        if (!_file.Commit(job.finalPath, &err)) {
          store.logWarning("资源收尾失败: " + err);
          done.ok = false;
          done.err = err;
        } else {
          store.logLine("资源入库: " + done.hash + " (" + std::to_string(done.size) + " 字节，分片)");
        }
      } else {
        if (!wrote) err = _failErr;
        if (!wrote || !_file.Commit(job.finalPath, &err)) {
          store.logWarning("资源落盘失败: " + err);
          done.ok = false;
          done.err = err;
        } else {
          store.logLine("资源入库: " + done.hash + " (" + std::to_string(done.size) + " 字节)");
        }
      }
      if (job.reply) job.reply(done);
      break;
    }
    case JobKind::Discard:
      break;
    case JobKind::Reply:
      if (!job.warning.empty()) store.logWarning(job.warning);
      if (job.reply) job.reply(job.done);
      return;
  }
  _file.Discard();
  _failed = false;
  _failErr.clear();
}
