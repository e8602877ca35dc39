// Frame header encoding, whole-frame sends and the incremental frame reader.
#include "platform/net/FrameCodec.h"

#include <algorithm>
#include <cstring>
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

std::string EncodeFrame(uint8_t kind, std::string_view payload) {
  std::string frame = EncodeFrameHeader(static_cast<uint32_t>(payload.size()), kind);
  frame.append(payload);
  return frame;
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

FrameReader::FrameReader(uint32_t maxPayload) : _maxPayload(maxPayload) {}

size_t FrameReader::FrontFrameSize() const {
  if (_end - _pos < kFrameHeaderSize) return 0;
  FrameHeader h = DecodeFrameHeader(_buf.get() + _pos);
  if (h.length > _maxPayload) return 0;
  return kFrameHeaderSize + size_t{h.length};
}

bool FrameReader::FrontHeader(FrameHeader* out) const {
  if (_end - _pos < kFrameHeaderSize) return false;
  *out = DecodeFrameHeader(_buf.get() + _pos);
  return true;
}

void FrameReader::Reallocate(size_t cap) {
  // Uninitialised on purpose: pages of a large frame's buffer are touched only by what is read.
  std::unique_ptr<char[]> fresh(new char[cap]);
  size_t live = _end - _pos;
  if (live > 0) std::memcpy(fresh.get(), _buf.get() + _pos, live);
  _buf = std::move(fresh);
  _cap = cap;
  _pos = 0;
  _end = live;
}

std::span<char> FrameReader::WriteRoom(size_t want) {
  want = std::max<size_t>(want, 1);
  size_t live = _end - _pos;
  if (_pos > 0) {
    if (live > 0) std::memmove(_buf.get(), _buf.get() + _pos, live);
    _pos = 0;
    _end = live;
  }
  size_t need = std::max(kBaseCapacity, FrontFrameSize());
  // A caller that did not take the whole frames out first still gets room.
  if (need <= live) need = live + std::min(want, kBaseCapacity);
  if (_cap < need || (_cap > kKeepCapacity && _cap > need)) Reallocate(need);
  return {_buf.get() + _end, std::min(want, _cap - _end)};
}

void FrameReader::Commit(size_t got) { _end += std::min(got, _cap - _end); }

void FrameReader::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    std::span<char> room = WriteRoom(bytes.size());
    std::memcpy(room.data(), bytes.data(), room.size());
    Commit(room.size());
    bytes.remove_prefix(room.size());
  }
}

FrameReader::Result FrameReader::Next(Frame* out) {
  size_t live = _end - _pos;
  if (live < kFrameHeaderSize) return Result::NeedMore;
  FrameHeader h = DecodeFrameHeader(_buf.get() + _pos);
  if (h.length > _maxPayload) return Result::TooLong;
  if (live - kFrameHeaderSize < h.length) return Result::NeedMore;
  out->kind = h.kind;
  out->payload = std::string_view(_buf.get() + _pos + kFrameHeaderSize, h.length);
  _pos += kFrameHeaderSize + size_t{h.length};
  return Result::Frame;
}

}  // namespace platform
