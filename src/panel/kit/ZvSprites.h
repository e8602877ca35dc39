// Pictures of project assets, decoded once per hash and cached; failures remembered until the file changes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class Sprite;
}
struct ZvProject;

class ZvSprites {
 public:
  // Largest picture decoded for a widget: 4096 pixels per side and 16 million pixels in all.
  static constexpr int kMaxSide = 4096;
  static constexpr int64_t kMaxPixels = 16LL * 1024 * 1024;
  // Largest asset file read for a picture.
  static constexpr size_t kMaxFileBytes = 64u * 1024 * 1024;

  // The picture of an asset: the file assetsDir / hash + "." + ext, where ext is the asset entry's
  // extension or "png". None for an empty hash, an empty assetsDir (no run host), a hash or
  // extension that is not a plain file-name part, a missing file (silently) and a file that does not
  // decode or is too large (one warning; not tried again until the file changes or Clear runs).
  std::shared_ptr<platform::Sprite> SpriteOf(const std::string& assetsDir, const ZvProject* proj,
                                             std::string_view hash);
  // A project was applied: every picture and every remembered failure is dropped.
  void Clear();
  // The file of that hash was written again: a remembered failure is dropped.
  void ForgetFailure(std::string_view hash);
  // How many decodes were attempted (tests check that a failure is not retried every frame).
  int DecodeAttempts() const { return _decodeAttempts; }

  // assetsDir / hash + "." + ext, or "" when a part is not a plain file-name part.
  static std::string AssetPath(const std::string& assetsDir, const ZvProject* proj, std::string_view hash);

 private:
  struct Failure {
    int64_t size = -1;
    int64_t mtime = 0;
  };
  std::map<std::string, std::shared_ptr<platform::Sprite>, std::less<>> _sprites;
  std::map<std::string, Failure, std::less<>> _failed;
  int _decodeAttempts = 0;
};
