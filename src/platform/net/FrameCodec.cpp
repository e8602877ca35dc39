// Frame header encoding, whole-frame sends and the incremental frame splitter.
#include "platform/net/FrameCodec.h"

#include <limits>

#include "platform/net/detail/TcpIo.h"
#include "platform/net/detail/Wait.h"

namespace platform {

std::string EncodeFrameHeader(uint32_t length, uint8_t kind) {
  std::string header(kFrameHeaderSize, '\0');
  header[0] = static_cast<char>((length >> 24) & 0xff);
  header[1] = static_cast<char>((length >> 16) & 0xff);
  header[2] = static_cast<char>((length >> 8) & 0xff);
  header[3] = static_cast<char>(length & 0xff);
  header[4] = static_cast<char>(kind);
  return header;
}

FrameHeader DecodeFrameHeader(const char* header) {
  const auto* b = reinterpret_cast<const unsigned char*>(header);
  FrameHeader h;
  h.length = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  h.kind = b[4];
  return h;
}

IoStatus SendFrame(Socket& sock, uint8_t kind, std::string_view payload, int timeoutMs, std::string* err) {
  if (payload.size() > std::numeric_limits<uint32_t>::max()) {
    if (err) *err = "frame too long";
    return IoStatus::Error;
  }
  detail::Deadline deadline(timeoutMs);
  std::string header = EncodeFrameHeader(static_cast<uint32_t>(payload.size()), kind);
  IoStatus status = detail::SendAllUntil(sock, header, deadline, err);
  if (status != IoStatus::Ok || payload.empty()) return status;
  return detail::SendAllUntil(sock, payload, deadline, err);
}

void FrameSplitter::Append(const char* data, size_t n) {
  if (_failed || n == 0) return;
  // Drop what was handed out before growing, so the buffer holds at most one partial frame
  // plus the latest read.
  if (_pos > 0 && (_pos == _buf.size() || _pos >= _buf.size() / 2)) {
    _buf.erase(0, _pos);
    _pos = 0;
  }
  _buf.append(data, n);
}

FrameSplitter::Result FrameSplitter::Next(uint8_t* kind, std::string* payload, uint32_t* length) {
  if (_failed) {
    if (length) *length = _failedLength;
    return Result::TooLong;
  }
  if (Buffered() < kFrameHeaderSize) return Result::NeedMore;
  FrameHeader h = DecodeFrameHeader(_buf.data() + _pos);
  if (h.length > _maxLength) {
    _failed = true;
    _failedLength = h.length;
    _buf.clear();
    _pos = 0;
    if (length) *length = h.length;
    return Result::TooLong;
  }
  if (Buffered() - kFrameHeaderSize < h.length) return Result::NeedMore;
  if (kind) *kind = h.kind;
  if (length) *length = h.length;
  if (payload) payload->assign(_buf, _pos + kFrameHeaderSize, h.length);
  _pos += kFrameHeaderSize + h.length;
  return Result::Frame;
}

}  // namespace platform
