// Frame codec of the editor link: 4-byte big-endian payload length, one kind byte, the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ZvFrameKind {
inline constexpr uint8_t kJson = 1;
inline constexpr uint8_t kRaw = 2;
}  // namespace ZvFrameKind

inline constexpr size_t kFrameHeaderSize = 5;

// The 5 header bytes of a frame with a payload of n bytes.
std::string EncodeFrameHeader(size_t n, uint8_t kind);
// A whole frame: header and payload.
std::string EncodeFrame(uint8_t kind, std::string_view payload);

// Incremental decoder over one growing receive buffer. Bytes are written straight into its tail
// (PrepareWrite / Commit) so a read costs no extra copy; Next hands out whole frames as views that
// stay valid until the next PrepareWrite.
class ZvFrameReader {
 public:
  enum class Result { Frame, NeedMore, TooLong };
  struct Frame {
    uint8_t kind = 0;
    std::string_view payload;
  };

  explicit ZvFrameReader(size_t maxPayload);

  // Room for at least n more bytes at the tail; consumed frames are dropped from the front first.
  char* PrepareWrite(size_t n);
  void Commit(size_t got);
  void Append(std::string_view bytes);

  // Next whole frame, NeedMore while the next one is incomplete, TooLong when its announced length
  // exceeds the limit (the stream cannot be resynchronised after that).
  Result Next(Frame* out);

  size_t Buffered() const { return _end - _pos; }

 private:
  std::string _buf;
  size_t _pos = 0;  // start of the first unconsumed byte
  size_t _end = 0;  // end of the valid bytes
  size_t _maxPayload;
};
