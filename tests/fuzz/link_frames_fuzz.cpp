// Link frames: a received byte stream, cut at arbitrary read boundaries, through both frame
// readers, each checked against a plain reading of the whole stream.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzKit.h"
#include "host/ZvFrame.h"
#include "platform/net/FrameCodec.h"

namespace {

struct Frame {
  uint8_t kind;
  std::string payload;
  bool operator==(const Frame&) const = default;
};

struct Reading {
  std::vector<Frame> frames;
  bool tooLong = false;
  size_t rest = 0;  // bytes after the last whole frame (not counted once too long)
  bool operator==(const Reading&) const = default;
};

Reading Reference(std::string_view s, size_t limit) {
  Reading r;
  while (s.size() >= 5) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    if (n > limit) {
      r.tooLong = true;
      return r;
    }
    if (s.size() - 5 < n) break;
    r.frames.push_back({p[4], std::string(s.substr(5, n))});
    s.remove_prefix(5 + n);
  }
  r.rest = s.size();
  return r;
}

// Read sizes from a small generator seeded by the input, so the same input cuts the same way.
struct Cuts {
  uint32_t state;
  size_t Next() {
    state = state * 1103515245u + 12345u;
    uint32_t r = state >> 16;
    switch (r & 3) {
      case 0:
        return 1 + (r >> 2) % 4;
      case 1:
        return 1 + (r >> 2) % 64;
      case 2:
        return 1 + (r >> 2) % 4096;
      default:
        return 65536;
    }
  }
};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "link_frames: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const size_t kLimits[] = {67108864, 0, 1, 4, 255, 4096};
  const size_t limit = kLimits[data[0] % (sizeof kLimits / sizeof kLimits[0])];
  const uint32_t seed = uint32_t{data[1]} << 8 | data[2];
  const std::string_view stream = fuzzkit::AsView(data + 3, size - 3);
  const Reading want = Reference(stream, limit);

  {  // The link's reader, filled in place as the socket reads would.
    ZvFrameReader reader(limit);
    Cuts cuts{seed};
    Reading got;
    for (size_t off = 0; off < stream.size() && !got.tooLong;) {
      size_t room = cuts.Next();
      size_t n = std::min(room, stream.size() - off);
      char* at = reader.PrepareWrite(room);
      std::memcpy(at, stream.data() + off, n);
      reader.Commit(n);
      off += n;
      for (;;) {
        ZvFrameReader::Frame f;
        auto r = reader.Next(&f);
        if (r == ZvFrameReader::Result::TooLong) got.tooLong = true;
        if (r != ZvFrameReader::Result::Frame) break;
        got.frames.push_back({f.kind, std::string(f.payload)});
      }
    }
    if (!got.tooLong) got.rest = reader.Buffered();
    Check(got == want, "ZvFrameReader disagrees with the plain reading");
  }

  {  // The splitter of the agent and echo channels.
    platform::FrameSplitter splitter(static_cast<uint32_t>(limit));
    Cuts cuts{seed ^ 0x5a5au};
    Reading got;
    for (size_t off = 0; off < stream.size() && !got.tooLong;) {
      size_t n = std::min(cuts.Next(), stream.size() - off);
      splitter.Append(stream.data() + off, n);
      off += n;
      for (;;) {
        uint8_t kind = 0;
        std::string payload;
        uint32_t length = 0;
        auto r = splitter.Next(&kind, &payload, &length);
        if (r == platform::FrameSplitter::Result::TooLong) {
          got.tooLong = true;
          Check(length > limit, "splitter refused a length within the limit");
        }
        if (r != platform::FrameSplitter::Result::Frame) break;
        Check(length == payload.size(), "splitter length differs from its payload");
        got.frames.push_back({kind, std::move(payload)});
      }
    }
    if (!got.tooLong) got.rest = splitter.Buffered();
    Check(got == want, "FrameSplitter disagrees with the plain reading");
  }
  return 0;
}
