// JPEG pictures decoded straight into a reused texture; an interface so tests can stand in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gfx/Texture.h"

namespace platform {

struct JpegInfo {
  int width = 0;
  int height = 0;
};

enum class JpegStatus {
  Ok,
  // The decoder does not take a buffer longer than the picture; an exact copy may still decode.
  Refused,
  Failed,
};

// One decoder serves one thread at a time.
class JpegDecoder {
 public:
  virtual ~JpegDecoder() = default;
  // The picture's size from its header, without decoding it.
  virtual bool ReadHeader(std::span<const uint8_t> jpeg, JpegInfo* info, std::string* err) = 0;
  // Decodes the picture held in the first `length` bytes of `buffer` (which may be longer: a
  // recycled buffer) into `into`, resized only when its size differs. The header is read first:
  // a picture outside the limits fails before any pixel memory is taken. On failure the texture
  // may hold a partial picture.
  virtual JpegStatus Decode(std::span<const uint8_t> buffer, size_t length, Texture& into, std::string* err) = 0;
};

// The TurboJPEG decoder. Corrupt data that the library only warns about (a truncated picture)
// still decodes; only an error fails.
std::unique_ptr<JpegDecoder> MakeJpegDecoder(TextureLimits limits = {});

}  // namespace platform
