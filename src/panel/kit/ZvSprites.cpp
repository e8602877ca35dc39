// Pictures of project assets, decoded once per hash and cached; failures remembered until the file changes.
#include "panel/kit/ZvSprites.h"

#include <filesystem>
#include <system_error>

#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/sys/Files.h"

namespace {

// Turns an asset hash into a picture: SpriteOf looks in the cache, builds the path, stamps the
// file, and only then reads and decodes it. A success goes into the sprite map, a failure into the
// failure map with the file's size and time, so a hash is in at most one of them. The maps have no
// lock, so calls must not overlap between threads.
struct Stamp {
  int64_t size = -1;
  int64_t mtime = 0;
};

// A size of -1 means the file could not be examined. If only the time fails, mtime stays 0 and the
// size alone tells versions apart.
Stamp StampOf(const std::string& path) {
  std::error_code ec;
  Stamp s;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return s;
  s.size = static_cast<int64_t>(size);
  const auto t = std::filesystem::last_write_time(path, ec);
  if (!ec) s.mtime = static_cast<int64_t>(t.time_since_epoch().count());
  return s;
}

}  // namespace

std::string ZvSprites::AssetPath(const std::string& assetsDir, const ZvProject* proj, std::string_view hash) {
  if (assetsDir.empty() || !platform::IsPlainFileName(hash)) return {};
  std::string ext = "png";
  // Without a project, an entry or an extension, "png" stands: hash "ab12" gives "ab12.png", and
  // with an entry saying "jpg" it gives "ab12.jpg".
  if (proj) {
    const auto it = proj->assets.find(std::string(hash));
    if (it != proj->assets.end() && !it->second.ext.empty()) ext = it->second.ext;
  }
  if (!platform::IsPlainFileName(ext)) return {};
  return platform::JoinPath(assetsDir, std::string(hash) + "." + ext);
}

std::shared_ptr<platform::Sprite> ZvSprites::SpriteOf(const std::string& assetsDir, const ZvProject* proj,
                                                      std::string_view hash) {
  if (hash.empty()) return nullptr;
  // A cached picture is returned without looking at the disk, so a rewritten file shows only after
  // Clear.
  if (const auto it = _sprites.find(hash); it != _sprites.end()) return it->second;
  const std::string path = AssetPath(assetsDir, proj, hash);
  if (path.empty()) return nullptr;
  // Stamped before reading: if the file changes during the read, a failure is stored with the old
  // stamp and the next call tries again.
  const Stamp stamp = StampOf(path);
  if (stamp.size < 0) return nullptr;  // not uploaded (yet): silent, tried again next time
  if (const auto it = _failed.find(hash); it != _failed.end()) {
    if (it->second.size == stamp.size && it->second.mtime == stamp.mtime) return nullptr;
    _failed.erase(it);
  }
  ++_decodeAttempts;
  std::string err;
  std::shared_ptr<platform::Sprite> sprite;
  if (const auto bytes = platform::ReadFile(path, &err, kMaxFileBytes)) {
    platform::TextureLimits limits;
    limits.maxSide = kMaxSide;
    limits.maxPixels = kMaxPixels;
    if (auto tex = platform::Texture::Decode(*bytes, &err, limits)) {
      // Decoding can succeed and still give no sprite; that counts as a failure like a read or
      // decode error.
      sprite = platform::Sprite::Whole(std::move(tex), 100.0f);
      if (!sprite) err = "empty picture";
    }
  }
  if (!sprite) {
    _failed[std::string(hash)] = Failure{stamp.size, stamp.mtime};
    ZvLog::W("资源加载失败 " + std::string(hash) + ": " + err);
    return nullptr;
  }
  _sprites.emplace(std::string(hash), sprite);
  return sprite;
}

void ZvSprites::Clear() {
  _sprites.clear();
  _failed.clear();
}

void ZvSprites::ForgetFailure(std::string_view hash) {
  if (const auto it = _failed.find(hash); it != _failed.end()) _failed.erase(it);
}
