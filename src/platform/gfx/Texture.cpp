// Decodes and builds textures with size caps checked before allocation.
#include "platform/gfx/Texture.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {
// Turns encoded bytes, RGBA arrays or a single colour into premultiplied 32-bit pictures held in a
// QImage. The factories check sizes against the limits before allocating, then wrap the finished
// image in a Texture with its own id. Later writes go through MutableImage, which bumps the
// version and forgets the known opacity; a writer that knows the opacity sets it again afterwards.
// IsOpaque and IsUniform scan only when their cached answer is out of date. Rows are stored top
// first, while PixelAt counts from the bottom.
std::atomic<uint64_t> gNextId{1};

void SetErr(std::string* err, std::string text) {
  if (err) *err = std::move(text);
}

// An allowed size and an RGBA array of exactly that many texels.
bool RgbaFits(int w, int h, std::span<const uint8_t> rgba, std::string* err, const TextureLimits& limits) {
  // Comes before the length test because it guarantees positive sides; a negative one would turn
  // into a huge size_t in the product. A 2x2 picture then needs exactly 16 bytes.
  if (!limits.Allows(w, h)) {
    SetErr(err, "texture size not allowed: " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  if (rgba.size() != size_t(w) * size_t(h) * 4) {
    SetErr(err, "pixel array size does not match " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  return true;
}

// Writes RGBA bytes premultiplied into the picture; true when every texel was opaque. A row of
// opaque texels (all of a decoded camera or video frame) is only reordered, in a loop the
// compiler vectorises; other rows are multiplied.
bool CopyRgba(QImage& img, std::span<const uint8_t> rgba, RowOrder order) {
  const int w = img.width(), h = img.height();
  bool allOpaque = true;
  for (int row = 0; row < h; ++row) {
    const uint8_t* src = rgba.data() + size_t(row) * w * 4;
    int dstRow = order == RowOrder::BottomUp ? h - 1 - row : row;
    auto* dst = reinterpret_cast<QRgb*>(img.scanLine(dstRow));
    // Collects the AND of the row's pixels: the top byte stays 0xFF only if each alpha in the row
    // is 255.
    uint32_t alpha = 0xFF000000u;
    int x = 0;
#if defined(__SSE2__)
    const __m128i agMask = _mm_set1_epi32(int(0xFF00FF00u)), lowByte = _mm_set1_epi32(0xFF);
    __m128i alphas = _mm_set1_epi32(-1);
    // Four pixels per step: alpha and green stay in place while red and blue trade places. Bytes
    // 11 22 33 FF load as 0xFF332211 and are stored as 0xFF112233. With a width of 6 this loop
    // does 4 pixels and the scalar loop the last 2.
    for (; x + 4 <= w; x += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(x) * 4));
      alphas = _mm_and_si128(alphas, v);
      const __m128i rb =
          _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), lowByte), _mm_slli_epi32(_mm_and_si128(v, lowByte), 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_and_si128(v, agMask), rb));
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), alphas);
    // Folds the four lanes into the scalar mask. In a row narrower than 4 the lanes are still all
    // ones and change nothing.
    alpha &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    for (; x < w; ++x) {
      uint32_t v;
      std::memcpy(&v, src + size_t(x) * 4, 4);  // 0xAABBGGRR
      alpha &= v;
      dst[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
    if ((alpha & 0xFF000000u) == 0xFF000000u) continue;
    allOpaque = false;
    // The row already holds reordered but unmultiplied colours, so this second pass works in
    // place, and it must run only once per row.
    for (int x = 0; x < w; ++x) dst[x] = qPremultiply(dst[x]);
  }
  return allOpaque;
}
}  // namespace

// The sizes are read through _image, not the moved-from parameter. This works because _image is
// declared before _w and _h and is therefore initialised first.
Texture::Texture(QImage image)
    : _image(std::make_unique<QImage>(std::move(image))),
      _w(_image->width()),
      _h(_image->height()),
      _id(gNextId.fetch_add(1)) {}

// Defined here because the header only forward-declares QImage, and unique_ptr needs the complete
// type to delete it.
Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, std::string* err, TextureLimits limits, int fitSide) {
  if (bytes.empty()) {
    SetErr(err, "empty image data");
    return nullptr;
  }
  // Wraps the caller's bytes without copying; they need to stay alive only until this function
  // returns.
  QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  QSize size = reader.size();
  if (!size.isValid()) {
    SetErr(err, "unreadable image header: " + reader.errorString().toStdString());
    return nullptr;
  }
  // Applies to the declared size even when fitSide would shrink the picture below the limit.
  if (!limits.Allows(size.width(), size.height())) {
    SetErr(err, "image too large: " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    return nullptr;
  }
  if (fitSide > 0 && std::max(size.width(), size.height()) > fitSide) {
    // One factor for both sides keeps the aspect: 4000x3000 with fitSide 1000 gives 0.25 and
    // 1000x750. The clamp keeps a thin side from vanishing: 4000x1 would round to a height of 0
    // and gets 1.
    const double k = double(fitSide) / std::max(size.width(), size.height());
    reader.setScaledSize(QSize(std::clamp(int(size.width() * k + 0.5), 1, fitSide),
                               std::clamp(int(size.height() * k + 0.5), 1, fitSide)));
  }
  QImage img;
  if (!reader.read(&img) || img.isNull()) {
    SetErr(err, "image decode failed: " + reader.errorString().toStdString());
    return nullptr;
  }
  // The decoded size is what gets stored, so it is tested as well as the header's claim.
  if (!limits.Allows(img.width(), img.height())) {
    SetErr(err, "image too large after decode");
    return nullptr;
  }
  // The scans and PixelAt read pixels as premultiplied 32-bit words, so whatever format the reader
  // produced is converted here.
  img.convertTo(QImage::Format_ARGB32_Premultiplied);
  return std::shared_ptr<Texture>(new Texture(std::move(img)));
}

std::shared_ptr<Texture> Texture::FromRgba32(int w, int h, std::span<const uint8_t> rgba, std::string* err,
                                             RowOrder order, TextureLimits limits) {
  if (!RgbaFits(w, h, rgba, err, limits)) return nullptr;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) {
    SetErr(err, "out of memory for texture");
    return nullptr;
  }
  const bool opaque = CopyRgba(img, rgba, order);
  auto tex = std::shared_ptr<Texture>(new Texture(std::move(img)));
  tex->_opacity = opaque ? Opacity::Opaque : Opacity::Translucent;
  return tex;
}

std::shared_ptr<Texture> Texture::Filled(int w, int h, Color color, std::string* err, TextureLimits limits) {
  if (!limits.Allows(w, h)) {
    SetErr(err, "texture size not allowed: " + std::to_string(w) + "x" + std::to_string(h));
    return nullptr;
  }
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) {
    SetErr(err, "out of memory for texture");
    return nullptr;
  }
  auto tex = std::shared_ptr<Texture>(new Texture(std::move(img)));
  tex->Fill(color);
  return tex;
}

const std::shared_ptr<Texture>& Texture::White() {
  // Created on first use and shared by all callers, so writing to this texture would change it for
  // each of them.
  static const std::shared_ptr<Texture> white = Filled(4, 4, Color::White());
  return white;
}

bool Texture::SetPixelsRgba32(std::span<const uint8_t> rgba, RowOrder order) {
  if (rgba.size() != size_t(_w) * size_t(_h) * 4) return false;
  // MutableImage resets the opacity to Unknown, so the result of the copy has to be stored after
  // this call.
  const bool opaque = CopyRgba(MutableImage(), rgba, order);
  _opacity = opaque ? Opacity::Opaque : Opacity::Translucent;
  return true;
}

bool Texture::Replace(int w, int h, std::span<const uint8_t> rgba, std::string* err, RowOrder order,
                      TextureLimits limits) {
  if (!RgbaFits(w, h, rgba, err, limits)) return false;
  if (w != _w || h != _h) {
    // The new image is allocated before the old one is given up, so running out of memory leaves
    // the current picture intact.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) {
      SetErr(err, "out of memory for texture");
      return false;
    }
    *_image = std::move(img);
    _w = w;
    _h = h;
  }
  return SetPixelsRgba32(rgba, order);
}

void Texture::Fill(Color color) {
  // The fill value is a raw stored pixel and must be premultiplied: red at alpha 0.5 is 0x80FF0000
  // and is written as 0x80800000.
  MutableImage().fill(qPremultiply(color.ToArgb32()));
  // Judged on the rounded byte, as stored: an alpha of 0.999 becomes 255 and counts as opaque.
  _opacity = Color::ToByte(color.a) == 255 ? Opacity::Opaque : Opacity::Translucent;
}

bool Texture::IsOpaque() const {
  if (_opacity == Opacity::Unknown) {
    bool opaque = true;
    for (int y = 0; y < _h && opaque; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(_image->constScanLine(y));
      for (int x = 0; x < _w; ++x)
        if (qAlpha(line[x]) != 255) {
          opaque = false;
          break;
        }
    }
    _opacity = opaque ? Opacity::Opaque : Opacity::Translucent;
  }
  return _opacity == Opacity::Opaque;
}
bool Texture::EnsureSize(int w, int h, TextureLimits limits) {
  if (w == _w && h == _h) return true;
  if (!limits.Allows(w, h)) return false;
  // Replaces the QImage object itself, so a reference taken earlier from Image() or MutableImage()
  // is invalid after a resize.
  auto img = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  if (img->isNull()) return false;
  _image = std::move(img);
  _w = w;
  _h = h;
  ++_version;
  _opacity = Opacity::Unknown;
  return true;
}

void Texture::SwapPixels(Texture& other) {
  if (&other == this) return;
  std::swap(_image, other._image);
  std::swap(_w, other._w);
  std::swap(_h, other._h);
  std::swap(_opacity, other._opacity);  // opacity belongs to the pixels
  // The new versions also outdate both cached IsUniform answers, which are not swapped.
  ++_version;
  ++other._version;
}

Color Texture::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= _w || y >= _h) return Color::Clear();
  // Stored rows run top down: in a picture 10 high, y = 0 reads row 9. Dividing the alpha back out
  // is rounded, so faint pixels may not return the exact colour written.
  QRgb p = qUnpremultiply(_image->pixel(x, _h - 1 - y));
  return Color::FromRgba8(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)), uint8_t(qAlpha(p)));
}

bool Texture::IsUniform() const {
  if (_uniformVersion != _version) {
    // Compares stored words, so fully transparent pixels count as equal whatever colour they were
    // given: premultiplying turned them all into 0.
    const QRgb first = reinterpret_cast<const QRgb*>(_image->constScanLine(0))[0];
    bool same = true;
    for (int y = 0; y < _h && same; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(_image->constScanLine(y));
      same = std::all_of(line, line + _w, [first](QRgb p) { return p == first; });
    }
    _uniform = same;
    _uniformVersion = _version;
  }
  return _uniform;
}

QImage& Texture::MutableImage() {
  // The bump happens when the reference is handed out, not when pixels are written. Call this
  // again for each round of writes; a write through a kept reference goes unnoticed by the caches.
  ++_version;
  _opacity = Opacity::Unknown;
  return *_image;
}

}  // namespace platform
