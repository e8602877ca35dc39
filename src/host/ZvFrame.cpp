// Frame codec of the editor link.
#include "host/ZvFrame.h"

#include <cstring>

// The length is big-endian and counts the payload without the header: 300 bytes give 00 00 01 2C,
// then the kind. Four bytes carry it, so n must fit into 32 bits.
std::string EncodeFrameHeader(size_t n, uint8_t kind) {
  std::string h(kFrameHeaderSize, '\0');
  h[0] = static_cast<char>((n >> 24) & 0xFF);
  h[1] = static_cast<char>((n >> 16) & 0xFF);
  h[2] = static_cast<char>((n >> 8) & 0xFF);
  h[3] = static_cast<char>(n & 0xFF);
  h[4] = static_cast<char>(kind);
  return h;
}

std::string EncodeFrame(uint8_t kind, std::string_view payload) {
  std::string f = EncodeFrameHeader(payload.size(), kind);
  f.append(payload);
  return f;
}

namespace {
constexpr size_t kShrinkAbove = size_t{4} << 20;
}

ZvFrameReader::ZvFrameReader(size_t maxPayload) : _maxPayload(maxPayload) {}

// Returns room for n bytes behind the unread data; they count only after Commit. The size of _buf
// is capacity, while _pos and _end bound the valid bytes.
char* ZvFrameReader::PrepareWrite(size_t n) {
  if (_pos > 0) {
    // Move the unconsumed tail to the front; views handed out before are void from here on.
    size_t live = _end - _pos;
    if (live > 0) std::memmove(_buf.data(), _buf.data() + _pos, live);
    _pos = 0;
    _end = live;
  }
  if (_end == 0 && _buf.size() > kShrinkAbove && n < kShrinkAbove) {
    // A large frame is done: give its memory back instead of keeping it for the whole connection.
    std::string().swap(_buf);
  }
  if (_buf.size() < _end + n) {
    // Doubling keeps repeated growth cheap: with 100000 bytes held and 100000 more wanted, 131072
    // becomes 262144.
    size_t cap = _buf.size() < 131072 ? 131072 : _buf.size();
    while (cap < _end + n) cap *= 2;
    _buf.resize(cap);
  }
  return _buf.data() + _end;
}

void ZvFrameReader::Commit(size_t got) { _end += got; }

void ZvFrameReader::Append(std::string_view bytes) {
  char* at = PrepareWrite(bytes.size());
  // An empty view may have a null data pointer, which memcpy must not get.
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  Commit(bytes.size());
}

ZvFrameReader::Result ZvFrameReader::Next(Frame* out) {
  size_t live = _end - _pos;
  if (live < kFrameHeaderSize) return Result::NeedMore;
  const auto* p = reinterpret_cast<const unsigned char*>(_buf.data() + _pos);
  uint64_t n = (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | uint64_t{p[3]};
  // Checked before waiting for the payload, so the buffer does not grow for a refused frame.
  // Nothing is consumed, and further calls give the same result.
  if (n > _maxPayload) return Result::TooLong;
  if (live < kFrameHeaderSize + n) return Result::NeedMore;
  out->kind = p[4];
  out->payload = std::string_view(_buf.data() + _pos + kFrameHeaderSize, static_cast<size_t>(n));
  _pos += kFrameHeaderSize + static_cast<size_t>(n);
  // Only the marks are reset; the bytes stay, so the payload just handed out is readable until the
  // next PrepareWrite.
  if (_pos == _end) _pos = _end = 0;
  return Result::Frame;
}
