// The asset upload of one link peer: "asset.meta" announces an asset, raw frames carry its bytes.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Reply owed to the peer after the last raw frame of an asset ("asset.ok").
struct ZvAssetDone {
  std::string hash;
  int w = 0;
  int h = 0;
  int64_t size = 0;
  bool ok = true;
  std::string err;
};

// Where assets go and how the upload reports; shared by every peer's upload.
struct ZvAssetStore {
  std::function<std::string()> assetsDir;
  std::function<void(const std::string&)> logLine;
  std::function<void(const std::string&)> logWarning;
};

// Per peer: idle -> announced (single frame when total <= 0, else a ".part" file is open) -> idle
// after the completing raw frame, a failure, a refused announcement or the connection's end.
class ZvAssetUpload {
 public:
  ZvAssetUpload();
  ~ZvAssetUpload();
  ZvAssetUpload(const ZvAssetUpload&) = delete;
  ZvAssetUpload& operator=(const ZvAssetUpload&) = delete;

  // Each connection writes its chunks under its own temporary name ending in ".part".
  void SetConnection(int conn) { _conn = conn; }

  // "asset.meta": abandons any unfinished upload, then announces the next one. A hash or extension
  // that is not a plain file-name part leaves the upload idle, so the raw frames that follow are
  // dropped. An empty extension means "png".
  void Meta(const ZvAssetStore& store, const std::string& hash, const std::string& ext, int w, int h, int64_t total);
  // One raw frame; gives the reply when it completes the asset.
  std::optional<ZvAssetDone> Binary(const ZvAssetStore& store, std::string_view bytes);
  // Closes and deletes an unfinished ".part" file (connection end).
  void Abandon(const ZvAssetStore& store);

  bool Pending() const { return !_hash.empty(); }
  bool Chunked() const { return _file != nullptr; }
  const std::string& TempPath() const { return _tmp; }

 private:
  // Closes the ".part" file; with ok it replaces the final file, else it is deleted.
  bool ClosePending(const ZvAssetStore& store, bool ok, std::string* err);
  void Reset();

  int _conn = 0;
  std::string _hash;
  std::string _ext = "png";
  int _w = 0;
  int _h = 0;
  int64_t _total = 0;
  int64_t _got = 0;
  std::unique_ptr<std::ofstream> _file;
  std::string _path;
  std::string _tmp;
};
