// Decodes and builds textures with size caps checked before allocation.
#include "platform/gfx/Texture.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <atomic>
#include <cstring>
#include <utility>

namespace platform {
namespace {
std::atomic<uint64_t> gNextId{1};

void SetErr(std::string* err, std::string text) {
  if (err) *err = std::move(text);
}

void CopyRgba(QImage& img, std::span<const uint8_t> rgba, RowOrder order) {
  const int w = img.width(), h = img.height();
  for (int row = 0; row < h; ++row) {
    const uint8_t* src = rgba.data() + size_t(row) * w * 4;
    int dstRow = order == RowOrder::BottomUp ? h - 1 - row : row;
    auto* dst = reinterpret_cast<QRgb*>(img.scanLine(dstRow));
    for (int x = 0; x < w; ++x) {
      dst[x] = qPremultiply(qRgba(src[0], src[1], src[2], src[3]));
      src += 4;
    }
  }
}
}  // namespace

Texture::Texture(QImage image)
    : _image(std::make_unique<QImage>(std::move(image))),
      _w(_image->width()),
      _h(_image->height()),
      _id(gNextId.fetch_add(1)) {}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, std::string* err, TextureLimits limits) {
  if (bytes.empty()) {
    SetErr(err, "empty image data");
    return nullptr;
  }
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
  if (!limits.Allows(size.width(), size.height())) {
    SetErr(err, "image too large: " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    return nullptr;
  }
  QImage img;
  if (!reader.read(&img) || img.isNull()) {
    SetErr(err, "image decode failed: " + reader.errorString().toStdString());
    return nullptr;
  }
  if (!limits.Allows(img.width(), img.height())) {
    SetErr(err, "image too large after decode");
    return nullptr;
  }
  img.convertTo(QImage::Format_ARGB32_Premultiplied);
  return std::shared_ptr<Texture>(new Texture(std::move(img)));
}

std::shared_ptr<Texture> Texture::FromRgba32(int w, int h, std::span<const uint8_t> rgba, std::string* err,
                                             RowOrder order, TextureLimits limits) {
  if (!limits.Allows(w, h)) {
    SetErr(err, "texture size not allowed: " + std::to_string(w) + "x" + std::to_string(h));
    return nullptr;
  }
  if (rgba.size() != size_t(w) * size_t(h) * 4) {
    SetErr(err, "pixel array size does not match " + std::to_string(w) + "x" + std::to_string(h));
    return nullptr;
  }
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) {
    SetErr(err, "out of memory for texture");
    return nullptr;
  }
  CopyRgba(img, rgba, order);
  return std::shared_ptr<Texture>(new Texture(std::move(img)));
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
  static const std::shared_ptr<Texture> white = Filled(4, 4, Color::White());
  return white;
}

bool Texture::SetPixelsRgba32(std::span<const uint8_t> rgba, RowOrder order) {
  if (rgba.size() != size_t(_w) * size_t(_h) * 4) return false;
  CopyRgba(MutableImage(), rgba, order);
  return true;
}

bool Texture::EnsureSize(int w, int h, TextureLimits limits) {
  if (w == _w && h == _h) return true;
  if (!limits.Allows(w, h)) return false;
  auto img = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  if (img->isNull()) return false;
  _image = std::move(img);
  _w = w;
  _h = h;
  ++_version;
  return true;
}

void Texture::SwapPixels(Texture& other) {
  if (&other == this) return;
  std::swap(_image, other._image);
  std::swap(_w, other._w);
  std::swap(_h, other._h);
  ++_version;
  ++other._version;
}

void Texture::Fill(Color color) { MutableImage().fill(qPremultiply(color.ToArgb32())); }

Color Texture::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= _w || y >= _h) return Color::Clear();
  QRgb p = qUnpremultiply(_image->pixel(x, _h - 1 - y));
  return Color::FromRgba8(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)), uint8_t(qAlpha(p)));
}

QImage& Texture::MutableImage() {
  ++_version;
  return *_image;
}

}  // namespace platform
