// Length-prefixed frames shared by the editor link, the agent channel and the echo channel.
#pragma once

#include <cstddef>
#include <cstdint>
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
// Reads the kFrameHeaderSize bytes at `header`.
FrameHeader DecodeFrameHeader(const char* header);

// Writes one whole frame within `timeoutMs` overall (< 0: no limit). The caller serialises
// senders of one socket so that frames never interleave. Payloads above 4 GiB - 1 are refused.
IoStatus SendFrame(Socket& sock, uint8_t kind, std::string_view payload, int timeoutMs, std::string* err);

// Cuts a received byte stream into frames: Append what each read returned, then call Next until
// it asks for more. A header announcing more than `maxLength` stops the splitter for good.
class FrameSplitter {
 public:
  enum class Result { Frame, NeedMore, TooLong };

  explicit FrameSplitter(uint32_t maxLength) : _maxLength(maxLength) {}
  void Append(const char* data, size_t n);
  // Frame: `kind` and `payload` hold the next frame. TooLong: `length` holds the refused length.
  Result Next(uint8_t* kind, std::string* payload, uint32_t* length = nullptr);
  // Bytes received and not yet handed out.
  size_t Buffered() const { return _buf.size() - _pos; }

 private:
  uint32_t _maxLength;
  std::string _buf;
  size_t _pos = 0;  // start of the first frame not yet handed out
  bool _failed = false;
  uint32_t _failedLength = 0;
};

}  // namespace platform
