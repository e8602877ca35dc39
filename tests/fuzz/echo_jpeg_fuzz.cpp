// Echo frames: any bytes through the TurboJPEG decoder the echo view uses, header first, then the
// picture into a reused texture; a picture it takes must be within its limits.
//
// Input: tail byte n (the last n % 16 bytes lie past the picture, as in a recycled buffer), then
// the buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "FuzzKit.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/JpegDecoder.h"
#include "platform/gfx/Texture.h"

namespace {
platform::TextureLimits Limits() {
  platform::TextureLimits l;
  l.maxSide = 4096;
  l.maxPixels = 16LL * 1024 * 1024;
  return l;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  platform::EnsureGuiRuntime(platform::GuiMode::Headless);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const auto decoder = platform::MakeJpegDecoder(Limits());
  static const auto texture = platform::Texture::Filled(1, 1, platform::Color::White());
  const std::span<const uint8_t> buffer(data + 1, size - 1);
  const size_t tail = std::min<size_t>(data[0] % 16, buffer.size());
  const size_t length = buffer.size() - tail;
  std::string err;
  platform::JpegInfo info;
  const bool header = decoder->ReadHeader(buffer.first(length), &info, &err);
  if (decoder->Decode(buffer, length, *texture, &err) == platform::JpegStatus::Ok) {
    if (!header) {
      std::fprintf(stderr, "echo_jpeg: decoded a picture whose header did not read\n");
      std::abort();
    }
    if (!Limits().Allows(texture->Width(), texture->Height())) {
      std::fprintf(stderr, "echo_jpeg: a %dx%d picture past the limits\n", texture->Width(), texture->Height());
      std::abort();
    }
  }
  return 0;
}
