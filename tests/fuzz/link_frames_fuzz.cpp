// Link frames: a received byte stream, cut at arbitrary read boundaries, through the frame reader
// (reads in place and appended copies), checked against a plain reading of the whole stream and
// for the memory it keeps.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzKit.h"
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

// Where each header within the limit ends in the stream, and the size of its frame (header
// included), in order.
std::vector<std::pair<size_t, size_t>> Headers(std::string_view s, size_t limit) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t at = 0;
  while (s.size() - at >= 5) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    size_t n = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    if (n > limit) break;
    out.emplace_back(at + 5, 5 + n);
    if (s.size() - at - 5 < n) break;
    at += 5 + n;
  }
  return out;
}

// The size of the incomplete frame at the end of the stream, 0 when there is none.
size_t PendingFrame(std::string_view s, size_t limit) {
  while (s.size() >= 5) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    if (n > limit) return 0;
    if (s.size() - 5 < n) return 5 + n;
    s.remove_prefix(5 + n);
  }
  return 0;
}

// The reader's buffer never holds more than the base size or the largest frame announced so far
// (header included); that is what a peer can make it take.
void CheckCapacity(const platform::FrameReader& reader, size_t largestFrame) {
  Check(reader.Capacity() <= std::max(platform::FrameReader::kBaseCapacity, largestFrame),
        "the buffer grew past the largest frame announced");
}

// Feeds the stream in reads cut by `cuts`, through the socket path (WriteRoom and Commit) or
// through Append, taking frames out after every read as the link does.
Reading Feed(std::string_view stream, size_t limit, Cuts cuts, bool inPlace) {
  platform::FrameReader reader(static_cast<uint32_t>(limit));
  Reading got;
  const auto heads = Headers(stream, limit);
  size_t seen = 0, largest = 0;
  for (size_t off = 0; off < stream.size() && !got.tooLong;) {
    size_t want = cuts.Next();
    size_t n = 0;
    if (inPlace) {
      std::span<char> room = reader.WriteRoom(want);
      if (room.empty()) Check(false, "WriteRoom gave no room");
      n = std::min(room.size(), stream.size() - off);
      std::memcpy(room.data(), stream.data() + off, n);
      reader.Commit(n);
    } else {
      n = std::min(want, stream.size() - off);
      reader.Append(stream.substr(off, n));
    }
    off += n;
    for (; seen < heads.size() && heads[seen].first <= off; ++seen) largest = std::max(largest, heads[seen].second);
    CheckCapacity(reader, largest);
    for (;;) {
      platform::FrameReader::Frame f;
      auto r = reader.Next(&f);
      if (r == platform::FrameReader::Result::TooLong) got.tooLong = true;
      if (r != platform::FrameReader::Result::Frame) break;
      got.frames.push_back({f.kind, std::string(f.payload)});
    }
  }
  if (got.tooLong) {
    platform::FrameReader::Frame f;
    Check(reader.Next(&f) == platform::FrameReader::Result::TooLong, "a refused stream went on");
  } else {
    got.rest = reader.Buffered();
    // Once a large frame is done the buffer goes back to a size an idle connection can keep.
    reader.WriteRoom(1);
    Check(reader.Capacity() <= std::max(platform::FrameReader::kKeepCapacity, PendingFrame(stream, limit)),
          "the buffer kept a large frame's size after it was done");
  }
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const size_t kLimits[] = {67108864, 0, 1, 4, 255, 4096};
  const size_t limit = kLimits[data[0] % (sizeof kLimits / sizeof kLimits[0])];
  const uint32_t seed = uint32_t{data[1]} << 8 | data[2];
  const std::string_view stream = fuzzkit::AsView(data + 3, size - 3);
  const Reading want = Reference(stream, limit);
  Check(Feed(stream, limit, Cuts{seed}, true) == want, "reads in place disagree with the plain reading");
  Check(Feed(stream, limit, Cuts{seed ^ 0x5a5au}, false) == want, "appended reads disagree with the plain reading");
  return 0;
}
