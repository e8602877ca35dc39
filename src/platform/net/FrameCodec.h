// Length-prefixed frames shared by the editor link, the agent channel and the echo channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/Socket.h"
#include "platform/net/Tcp.h"

namespace platform {

// A frame: payload length N as 4 bytes big-endian (unsigned), one kind byte, N payload bytes.
inline constexpr size_t kFrameHeaderSize = 5;

struct FrameHeader {
  uint32_t length = 0;
  uint8_t kind = 0;
};

std::string EncodeFrameHeader(uint32_t length, uint8_t kind);
// A whole frame: header and payload (at most 4 GiB - 1 bytes).
std::string EncodeFrame(uint8_t kind, std::string_view payload);
// Reads the kFrameHeaderSize bytes at `header`.
FrameHeader DecodeFrameHeader(const char* header);

// Writes one whole frame within `timeoutMs` overall (< 0: no limit). The caller serialises
// senders of one socket so that frames never interleave. Payloads above 4 GiB - 1 are refused.
IoStatus SendFrame(Socket& sock, uint8_t kind, std::string_view payload, int timeoutMs, std::string* err);

// Incremental decoder over one receive buffer. Reads go straight into its tail (WriteRoom, then
// Commit), so a read costs no extra copy; Next hands out whole frames as views that stay valid
// until the next WriteRoom or Append.
//
// The buffer holds the frame being assembled and what was read past it. It grows to that frame's
// length and no further, is never filled before the read, and returns to its base size once a
// frame larger than kKeepCapacity is done, so an idle connection keeps little memory.
class FrameReader {
 public:
  enum class Result { Frame, NeedMore, TooLong };
  struct Frame {
    uint8_t kind = 0;
    std::string_view payload;
  };

  static constexpr size_t kBaseCapacity = 131072;
  // Up to this size the buffer stays as it is between frames (a stream of 1 MiB chunks reuses it).
  static constexpr size_t kKeepCapacity = (size_t{1} << 20) + 65536;

  explicit FrameReader(uint32_t maxPayload);

  // Room for the next read: never empty, at most `want` bytes. Frames handed out before are
  // void from here on.
  std::span<char> WriteRoom(size_t want);
  // `got` bytes were written at the start of the last room.
  void Commit(size_t got);
  // Copies bytes in (tests, and callers that read elsewhere).
  void Append(std::string_view bytes);

  // Next whole frame, NeedMore while the next one is incomplete, TooLong when its announced length
  // exceeds the limit (the stream cannot be followed after that; every later call says so again).
  Result Next(Frame* out);

  // The header of the next frame once its 5 bytes are in, whatever its length (so a caller can
  // tell why Next said TooLong); false before that.
  bool FrontHeader(FrameHeader* out) const;

  // Bytes received and not yet handed out.
  size_t Buffered() const { return _end - _pos; }
  size_t Capacity() const { return _cap; }

 private:
  // The full length (header included) of the frame at the front, or 0 while its header is
  // incomplete or its length is refused.
  size_t FrontFrameSize() const;
  void Reallocate(size_t cap);

  std::unique_ptr<char[]> _buf;
  size_t _cap = 0;
  size_t _pos = 0;  // start of the first byte not yet handed out
  size_t _end = 0;  // end of the valid bytes
  uint32_t _maxPayload;
};

}  // namespace platform
