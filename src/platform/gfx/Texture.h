// A picture in memory (premultiplied 32-bit), made from PNG/JPEG bytes, RGBA arrays or a fill colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"

class QImage;

namespace platform {

// Caps on a decoded picture, checked from the header before any pixel memory is taken.
struct TextureLimits {
  int maxSide = 8192;
  int64_t maxPixels = 64LL * 1024 * 1024;
  bool Allows(int w, int h) const {
    return w > 0 && h > 0 && w <= maxSide && h <= maxSide && int64_t(w) * h <= maxPixels;
  }
};

// Row order of caller-supplied pixel arrays.
enum class RowOrder { BottomUp, TopDown };

class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // PNG or JPEG bytes; nullptr and a reason when the data is bad or too large (checked on the
  // size the header declares). fitSide above 0: a picture longer than that on its longer side is
  // decoded scaled down to it, aspect kept (a JPEG decodes straight at the smaller size).
  static std::shared_ptr<Texture> Decode(std::string_view bytes, std::string* err, TextureLimits limits = {},
                                         int fitSide = 0);
  // Unpremultiplied RGBA bytes, 4 per pixel; BottomUp means the first row is the bottom one.
  static std::shared_ptr<Texture> FromRgba32(int w, int h, std::span<const uint8_t> rgba, std::string* err,
                                             RowOrder order = RowOrder::BottomUp, TextureLimits limits = {});
  // A picture cleared to one colour (also serves as a render target).
  static std::shared_ptr<Texture> Filled(int w, int h, Color color, std::string* err = nullptr,
                                         TextureLimits limits = {});
  // The shared 4x4 white picture that plain graphics draw with.
  static const std::shared_ptr<Texture>& White();

  int Width() const { return _w; }
  int Height() const { return _h; }
  uint64_t Id() const { return _id; }
  // Changes whenever the pixels change, so caches keyed by it stay correct.
  uint64_t Version() const { return _version; }

  // Makes the picture w by h (contents undefined) unless it already has that size, in which
  // case its pixel memory is kept as it is. False, and nothing changed, outside `limits` or out
  // of memory.
  bool EnsureSize(int w, int h, TextureLimits limits = {});
  // Trades pixels and sizes with `other` without copying (double-buffered pictures); both keep
  // their ids, both versions change.
  void SwapPixels(Texture& other);

  // Replaces all pixels; the size must match.
  bool SetPixelsRgba32(std::span<const uint8_t> rgba, RowOrder order = RowOrder::BottomUp);
  // Replaces the picture with a frame of any allowed size (a live picture: echo, video). A frame
  // of the size already held is written into the same buffer, so replacing a picture every frame
  // allocates nothing. On a refused size or array nothing changes.
  bool Replace(int w, int h, std::span<const uint8_t> rgba, std::string* err = nullptr,
               RowOrder order = RowOrder::BottomUp, TextureLimits limits = {});
  void Fill(Color color);
  // Every texel fully opaque (known from the last write, else found by one scan).
  bool IsOpaque() const;
  // Every texel the same (a fill), found by one scan after each write.
  bool IsUniform() const;
  // Unpremultiplied RGBA of one texel, (0, 0) the bottom-left one.
  Color PixelAt(int x, int y) const;

  // Platform side: the picture itself (top row first) and write access that bumps the version.
  const QImage& Image() const { return *_image; }
  QImage& MutableImage();

 private:
  explicit Texture(QImage image);
  enum class Opacity : uint8_t { Unknown, Opaque, Translucent };
  std::unique_ptr<QImage> _image;
  int _w = 0, _h = 0;
  uint64_t _id = 0;
  uint64_t _version = 1;
  mutable Opacity _opacity = Opacity::Unknown;
  mutable uint64_t _uniformVersion = 0;  // the version _uniform was found for, 0 for none
  mutable bool _uniform = false;
};

}  // namespace platform
