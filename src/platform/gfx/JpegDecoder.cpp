// TurboJPEG behind the JpegDecoder interface: header first, then tjDecompress2 into the texture.
#include "platform/gfx/JpegDecoder.h"

#include <turbojpeg.h>

#include <QImage>
#include <QtGlobal>
#include <limits>

namespace platform {
namespace {

// QImage's 32-bit formats hold 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr int kPixelFormat = TJPF_BGRA;
#else
constexpr int kPixelFormat = TJPF_ARGB;
#endif

// Owns one TurboJPEG handle for its whole life and reuses it for each picture. Creating the handle
// can fail; ReadHeader tests for that, and Decode is covered because it goes through ReadHeader
// first.
class TurboJpegDecoder final : public JpegDecoder {
 public:
  explicit TurboJpegDecoder(TextureLimits limits) : _handle(tjInitDecompress()), _limits(limits) {}
  ~TurboJpegDecoder() override {
    if (_handle) tjDestroy(_handle);
  }
  // A copy would destroy the same handle twice.
  TurboJpegDecoder(const TurboJpegDecoder&) = delete;
  TurboJpegDecoder& operator=(const TurboJpegDecoder&) = delete;

  bool ReadHeader(std::span<const uint8_t> jpeg, JpegInfo* info, std::string* err) override {
    if (!_handle) return Fail(err, "JPEG decoder unavailable");
    if (jpeg.empty()) return Fail(err, "empty JPEG data");
    // unsigned long can be narrower than size_t (32 bits on 64-bit Windows), and the cast below
    // would then cut the length short.
    if (jpeg.size() > std::numeric_limits<unsigned long>::max()) return Fail(err, "JPEG data too long");
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    // The library returns non-zero for warnings too, so the error code decides: only a real error
    // stops here. The sizes start at 0, so a call that leaves them unset is caught by the check
    // that follows.
    if (tjDecompressHeader3(_handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h, &subsamp,
                            &colorspace) != 0 &&
        tjGetErrorCode(_handle) != TJERR_WARNING) {
      return Fail(err, std::string("JPEG header: ") + tjGetErrorStr2(_handle));
    }
    if (w <= 0 || h <= 0) return Fail(err, "JPEG header without a size");
    info->width = w;
    info->height = h;
    return true;
  }

  JpegStatus Decode(std::span<const uint8_t> buffer, size_t length, Texture& into, std::string* err) override {
    if (length > buffer.size()) {
      Fail(err, "JPEG length beyond its buffer");
      return JpegStatus::Failed;
    }
    // Bytes after the picture in a recycled buffer are cut off here. A length of 0 leaves an empty
    // span, which ReadHeader refuses.
    std::span<const uint8_t> jpeg = buffer.first(length);
    JpegInfo info;
    if (!ReadHeader(jpeg, &info, err)) return JpegStatus::Failed;
    // Tested here although EnsureSize takes the limits too: that one accepts an unchanged size
    // without looking at them. It also means a false from EnsureSize can only be a failed
    // allocation.
    if (!_limits.Allows(info.width, info.height)) {
      Fail(err, "JPEG too large: " + std::to_string(info.width) + "x" + std::to_string(info.height));
      return JpegStatus::Failed;
    }
    if (!into.EnsureSize(info.width, info.height, _limits)) {
      Fail(err, "out of memory for a " + std::to_string(info.width) + "x" + std::to_string(info.height) + " picture");
      return JpegStatus::Failed;
    }
    // Must follow EnsureSize, which may replace the QImage object. The call also bumps the version
    // and forgets the known opacity, even if decoding then fails.
    QImage& img = into.MutableImage();
    // The row stride comes from the image, and flags of 0 write the top row first, as QImage
    // stores it.
    if (tjDecompress2(_handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), img.bits(), info.width,
                      static_cast<int>(img.bytesPerLine()), info.height, kPixelFormat, 0) != 0 &&
        tjGetErrorCode(_handle) != TJERR_WARNING) {
      Fail(err, std::string("JPEG decode: ") + tjGetErrorStr2(_handle));
      return JpegStatus::Failed;
    }
    return JpegStatus::Ok;
  }

 private:
  // Returns false so that ReadHeader can report and leave in one statement; Decode ignores the
  // result and returns its own status.
  static bool Fail(std::string* err, std::string text) {
    if (err) *err = std::move(text);
    return false;
  }
  tjhandle _handle;
  TextureLimits _limits;
};

}  // namespace

std::unique_ptr<JpegDecoder> MakeJpegDecoder(TextureLimits limits) {
  return std::make_unique<TurboJpegDecoder>(limits);
}

}  // namespace platform
