// The asset upload of one link peer: "asset.meta" announces an asset, raw frames carry its bytes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/sys/Files.h"

// Reply owed to the peer after the last raw frame of an asset ("asset.ok").
struct ZvAssetDone {
  std::string hash;
  int w = 0;
  int h = 0;
  int64_t size = 0;
  bool ok = true;
  std::string err;
};

using ZvAssetReply = std::function<void(const ZvAssetDone&)>;

// Where assets go and how the upload reports; shared by every peer's upload.
struct ZvAssetStore {
  std::function<std::string()> assetsDir;
  std::function<void(const std::string&)> logLine;
  std::function<void(const std::string&)> logWarning;
  // Bytes free on the disk of a folder (-1: unknown); platform::FreeDiskBytes when unset.
  std::function<int64_t(const std::string&)> freeBytes;
};

// Per peer: idle -> announced (single frame when total <= 0, else a ".part" file is open) -> idle
// after the completing raw frame, a failure, a refused announcement or the connection's end.
//
// The peer's reader only receives: the bytes go to the upload's own writer thread through a
// bounded queue, so receiving the next chunk overlaps writing the last one. The writer makes each
// asset durable (one flush of the file, the rename, one flush of the folder) and then calls its
// reply, in the order of the assets.
class ZvAssetUpload {
 public:
  // An announced total must leave this much of the disk free.
  static constexpr int64_t kDiskReserve = int64_t{64} << 20;
  // Bytes handed to the writer and not yet written; the reader waits beyond this.
  static constexpr size_t kMaxBuffered = size_t{32} << 20;

  ZvAssetUpload();
  ~ZvAssetUpload();
  ZvAssetUpload(const ZvAssetUpload&) = delete;
  ZvAssetUpload& operator=(const ZvAssetUpload&) = delete;

  // Each connection writes under its own temporary names ending in ".part".
  void SetConnection(int conn) { _conn = conn; }

  // "asset.meta": abandons any unfinished upload, then announces the next one. A hash or extension
  // that is not a plain file-name part, or a total the disk cannot take, leaves the upload idle, so
  // the raw frames that follow are dropped. An empty extension means "png".
  void Meta(const ZvAssetStore& store, const std::string& hash, const std::string& ext, int w, int h, int64_t total);
  // One raw frame. When it completes the asset, `reply` is called on the writer thread once the
  // asset is stored (or its storing failed); a chunked upload whose writing failed gets no reply.
  void Binary(const ZvAssetStore& store, std::string_view bytes, ZvAssetReply reply);
  // Waits until everything handed over so far is written and its replies are made.
  void Flush();
  // Abandons an unfinished upload, waits for the writer and ends it (connection end).
  void Close();

  bool Pending() const { return !_hash.empty(); }

  // Whether a chunked upload of `total` bytes fits on a disk with `freeBytes` free (-1: unknown).
  static bool TotalFits(int64_t total, int64_t freeBytes);
  // At start-up: deletes ".part" files that no upload of this process wrote.
  static int RemoveStaleParts(const std::string& assetsDir, int64_t beforeUtcMs);

 private:
  enum class JobKind { Write, Finish, Discard, Reply };
  struct Job {
    JobKind kind = JobKind::Write;
    platform::ReplacingFile file;  // Write: the file to continue, when a new asset starts
    bool startsFile = false;
    std::string bytes;
    std::string finalPath;
    bool chunked = false;
    ZvAssetDone done;
    ZvAssetReply reply;
    std::string warning;  // Reply: logged first
  };

  void Push(const ZvAssetStore& store, Job job);
  void WriterLoop();
  void Run(Job& job);
  // Drops the announced asset; a chunked one's ".part" file is deleted.
  void Abandon(const ZvAssetStore& store);
  void Reset();
  std::string TempFor(const std::string& path) const;

  // Reader-thread state of the announced asset.
  int _conn = 0;
  std::string _hash;
  std::string _ext = "png";
  int _w = 0;
  int _h = 0;
  int64_t _total = 0;
  int64_t _got = 0;
  bool _chunked = false;
  std::string _path;

  // The writer thread and its queue.
  std::mutex _lock;
  std::condition_variable _workCv;   // the writer waits for jobs
  std::condition_variable _spaceCv;  // the reader waits for room or for the writer to be idle
  std::deque<Job> _jobs;
  size_t _buffered = 0;
  bool _busy = false;
  bool _stop = false;
  std::thread _writer;
  const ZvAssetStore* _store = nullptr;  // the link's, which outlives every peer

  // Writer-thread state of the file being written.
  platform::ReplacingFile _file;
  bool _failed = false;
  std::string _failErr;
};
