// The asset upload of one link peer: single-frame and chunked uploads into the assets folder.
#include "host/ZvAssetUpload.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/sys/Files.h"

namespace {

// Writers of the same final file (two peers uploading one hash) take turns.
std::mutex& LockFor(const std::string& path) {
  static std::array<std::mutex, 16> locks;
  return locks[std::hash<std::string>{}(path) % locks.size()];
}

}  // namespace

ZvAssetUpload::ZvAssetUpload() = default;
ZvAssetUpload::~ZvAssetUpload() = default;

void ZvAssetUpload::Reset() {
  _hash.clear();
  _ext = "png";
  _w = _h = 0;
  _total = _got = 0;
}

bool ZvAssetUpload::ClosePending(const ZvAssetStore& store, bool ok, std::string* err) {
  bool fine = true;
  if (_file) {
    _file->close();
    _file.reset();
  }
  if (!_tmp.empty() && platform::FileExists(_tmp)) {
    std::error_code ec;
    if (ok) {
      std::lock_guard<std::mutex> g(LockFor(_path));
      std::filesystem::rename(_tmp, _path, ec);
    } else {
      std::filesystem::remove(_tmp, ec);
    }
    if (ec) {
      fine = false;
      if (err) *err = ec.message();
      store.logWarning("资源收尾失败: " + ec.message());
      if (ok) std::filesystem::remove(_tmp, ec);  // never leave the partial file behind
    }
  } else if (ok) {
    fine = false;
    if (err) *err = "临时文件不存在";
    store.logWarning("资源收尾失败: 临时文件不存在");
  }
  _tmp.clear();
  return fine;
}

void ZvAssetUpload::Abandon(const ZvAssetStore& store) {
  ClosePending(store, false, nullptr);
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
  _path = platform::JoinPath(dir, hash + "." + e);
  _tmp = _path + "." + std::to_string(_conn) + ".part";
  // Created empty and owner-only first, then appended to, so no other user ever sees its bytes.
  if (!platform::EnsureDir(dir, &err) || !platform::AtomicWriteFile(_tmp, "", &err)) {
    store.logWarning("资源接收失败（打不开临时文件）: " + err);
    _tmp.clear();
    Reset();
    return;
  }
  _file = std::make_unique<std::ofstream>(_tmp, std::ios::binary | std::ios::app);
  if (!*_file) {
    store.logWarning("资源接收失败（打不开临时文件）: " + _tmp);
    _file.reset();
    std::error_code ec;
    std::filesystem::remove(_tmp, ec);
    _tmp.clear();
    Reset();
  }
}

std::optional<ZvAssetDone> ZvAssetUpload::Binary(const ZvAssetStore& store, std::string_view bytes) {
  if (_hash.empty() || bytes.empty()) return std::nullopt;
  ZvAssetDone done;
  done.hash = _hash;
  done.w = _w;
  done.h = _h;

  if (_file) {
    _file->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!*_file) {
      store.logWarning("资源写入失败: " + _tmp);
      Abandon(store);
      return std::nullopt;
    }
    _got += static_cast<int64_t>(bytes.size());
    if (_got < _total) return std::nullopt;
    _file->flush();
    if (!*_file) {
      store.logWarning("资源写入失败: " + _tmp);
      Abandon(store);
      return std::nullopt;
    }
    std::string err;
    bool ok = ClosePending(store, true, &err);
    done.size = _got;
    done.ok = ok;
    done.err = err;
    if (ok) store.logLine("资源入库: " + _hash + " (" + std::to_string(_got) + " 字节，分片)");
    Abandon(store);
    return done;
  }

  std::string dir = store.assetsDir();
  std::string err;
  std::string path = platform::JoinPath(dir, _hash + "." + _ext);
  bool ok = platform::EnsureDir(dir, &err);
  if (ok) {
    std::lock_guard<std::mutex> g(LockFor(path));
    ok = platform::AtomicWriteFile(path, bytes, &err);
  }
  done.size = static_cast<int64_t>(bytes.size());
  done.ok = ok;
  if (ok) {
    store.logLine("资源入库: " + _hash + " (" + std::to_string(bytes.size()) + " 字节)");
  } else {
    done.err = err;
    store.logWarning("资源落盘失败: " + err);
  }
  Reset();
  return done;
}
