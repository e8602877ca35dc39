// WAV files to float sample clips.
#include "platform/audio/WavDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform {
namespace {

// Turns WAV data, from memory or from a file, into a clip of float samples. Walk locates the
// chunks, IsWavIn checks that the needed ones are there, PlanOf reads the format and settles how
// many frames to keep, and DecodePlan converts and, above 48 kHz, resamples them. The first three
// are templates over a source with Size and Read, so Decode and DecodeFile apply the same rules. A
// view returned by FileSource points into its buffer and must be used up before the next Read.
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 65534;
constexpr size_t kFmtBytesUsed = 40;  // up to the SubFormat of the extensible layout

// The whole file in memory.
class MemorySource {
 public:
  explicit MemorySource(std::string_view bytes) : _b(bytes) {}
  size_t Size() const { return _b.size(); }
  // n bytes from off, fewer at the end of the file; none past it.
  std::string_view Read(size_t off, size_t n) { return off >= _b.size() ? std::string_view() : _b.substr(off, n); }

 private:
  // Not a copy: the caller's bytes must outlive the source and the views it returns.
  std::string_view _b;
};

// A file read on demand: the chunk headers through a small block buffer, the samples in one read.
class FileSource {
 public:
  FileSource(int fd, size_t size) : _fd(fd), _size(size) {}
  size_t Size() const { return _size; }
  // Read returns a short view both on an error and when the file ends early; this tells them
  // apart. The error is kept once set, so one check after several reads is enough.
  bool Failed() const { return _errno != 0; }
  int Errno() const { return _errno; }

  // Serves the range from the buffered block when it lies wholly inside, otherwise refills the
  // block starting at off. Reading 4 bytes at 0 fetches up to 64 KiB, so nearby chunk headers need
  // no further disk access. A request larger than a block grows the buffer to fit.
  std::string_view Read(size_t off, size_t n) {
    if (off >= _size) return {};
    // Clamping n to the bytes left also keeps off + n below from overflowing.
    n = std::min(n, _size - off);
    if (off >= _blockAt && off + n <= _blockAt + _block.size())
      return std::string_view(_block).substr(off - _blockAt, n);
    _block.resize(std::max(n, kBlock));
    size_t got = 0;
    // pread may deliver less than asked, so it repeats until the block is full or the known size
    // is reached. An interrupted call is retried; a result of 0 means the file got shorter, which
    // ends the loop without an error.
    while (got < _block.size() && off + got < _size) {
      const ssize_t r = ::pread(_fd, _block.data() + got, _block.size() - got, off_t(off + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        if (r < 0) _errno = errno;
        break;
      }
      got += size_t(r);
    }
    _block.resize(got);
    _blockAt = off;
    return std::string_view(_block).substr(0, std::min(n, got));
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  int _fd;
  size_t _size;
  std::string _block;
  size_t _blockAt = 0;
  int _errno = 0;
};

uint16_t U16Of(std::string_view b, size_t o) { return WavDecoder::U16(b, o); }
uint32_t U32Of(std::string_view b, size_t o) { return WavDecoder::U32(b, o); }

// Offsets point at the chunk contents, past the 8-byte header, and sizes are already limited to
// what the source holds.
struct Chunks {
  size_t fmtStart = 0, fmtSize = 0;
  size_t dataStart = 0, dataSize = 0;
  bool haveFmt = false, haveData = false;
};

template <class Source>
Chunks Walk(Source& src) {
  Chunks c;
  // The chunks start after "RIFF", the 4-byte total size and "WAVE".
  size_t pos = 12;
  while (pos + 8 <= src.Size()) {
    const std::string_view head = src.Read(pos, 8);
    if (head.size() < 8) break;
    const std::string_view id = head.substr(0, 4);
    // Read as signed on purpose: a size of 2 GiB or more, such as 0xFFFFFFFF, turns negative and
    // is then taken as "up to the end", like a size that exceeds the bytes left.
    int64_t size = int32_t(U32Of(head, 4));
    const size_t start = pos + 8;
    const size_t remain = src.Size() - start;
    if (size < 0 || uint64_t(size) > remain) size = int64_t(remain);
    // If an id occurs twice, the later chunk replaces the earlier one.
    if (id == "fmt ") {
      c.fmtStart = start;
      c.fmtSize = size_t(size);
      c.haveFmt = true;
    } else if (id == "data") {
      c.dataStart = start;
      c.dataSize = size_t(size);
      c.haveData = true;
    }
    // Chunks are padded to even length: one of 5 bytes starting at 20 is followed by the next at
    // 26. The header alone moves pos by 8, so empty chunks cannot stall the loop.
    pos = start + size_t(size) + (size % 2 == 1 ? 1 : 0);
  }
  return c;
}

template <class Source>
bool IsWavIn(Source& src, Chunks* chunks) {
  // 44 bytes is the 12-byte file header, a format chunk of 8 + 16 and the 8-byte data header.
  if (src.Size() < 44 || src.Read(0, 4) != "RIFF" || src.Read(8, 4) != "WAVE") return false;
  *chunks = Walk(src);
  return chunks->haveFmt && chunks->fmtSize >= 16 && chunks->haveData && chunks->dataSize > 0;
}

enum class SampleKind { Int, Float, Refused };

// How samples are stored. For the extensible format the SubFormat GUID (whose first two bytes
// repeat the plain tag) decides between integers and floats; without it the width decides.
SampleKind KindOf(std::string_view fmt, size_t fmtSize, uint16_t tag, int bits) {
  if (tag == kTagPcm)
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? SampleKind::Int : SampleKind::Refused;
  if (tag == kTagFloat) return (bits == 32 || bits == 64) ? SampleKind::Float : SampleKind::Refused;
  if (tag != kTagExtensible) return SampleKind::Refused;
  if (fmtSize >= 40) {
    // The size test above covers offset 24. If the bytes could not be read, U16Of yields 0, which
    // ends up as Refused.
    const uint16_t sub = U16Of(fmt, 24);
    if (sub == kTagPcm)
      return (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? SampleKind::Int : SampleKind::Refused;
    if (sub == kTagFloat) return (bits == 32 || bits == 64) ? SampleKind::Float : SampleKind::Refused;
    return SampleKind::Refused;
  }
  // Here 32 bits means float, whereas under the plain PCM tag the same width means integers.
  if (bits == 32) return SampleKind::Float;
  if (bits == 8 || bits == 16 || bits == 24) return SampleKind::Int;
  return SampleKind::Refused;
}

// The caller guarantees bytesPer bytes at `at` and a width that KindOf accepted. Values are
// assembled byte by byte from little-endian data, so neither the host's byte order nor alignment
// matters.
float ReadSample(std::string_view b, size_t at, int bytesPer, SampleKind kind) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  double v = 0;
  if (kind == SampleKind::Float) {
    if (bytesPer == 4) {
      uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      float f;
      std::memcpy(&f, &u, 4);
      v = f;
    } else {
      uint64_t u = 0;
      for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
      double d;
      std::memcpy(&d, &u, 8);
      v = d;
    }
    // std::clamp lets NaN through, so it is made silence first; infinities are clamped to -1 or 1.
    if (std::isnan(v)) v = 0;
  } else {
    switch (bytesPer) {
      case 1:
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
        // 0.992.
        v = (int(p[0]) - 128) / 128.0;
        break;
      case 2:
        v = int16_t(uint16_t(p[0] | p[1] << 8)) / 32768.0;
        break;
      case 3: {
        // The three bytes go to the top of the word, and the shift back down extends the sign: FF
        // FF FF becomes 0xFFFFFF00, then -1.
        int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        v = s / 8388608.0;
        break;
      }
      default:
        v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) / 2147483648.0;
        break;
    }
  }
  return float(std::clamp(v, -1.0, 1.0));
}

// The format of a WAV whose chunks are known, and the frames kept (at most 30 seconds' worth).
struct Plan {
  int channels = 0;
  int outChannels = 0;
  int64_t rate = 0;
  int bytesPer = 0;
  SampleKind kind = SampleKind::Refused;
  int64_t frames = 0;
  double cutFromSeconds = -1;
  // Counts all channels in the file, not just those kept, because the samples are interleaved. 30
  // seconds of 16-bit stereo at 48 kHz take 1440000 * 2 * 2 = 5760000 bytes.
  size_t SampleBytes() const { return size_t(frames) * size_t(channels) * size_t(bytesPer); }
};

template <class Source>
std::optional<Plan> PlanOf(Source& src, const Chunks& c) {
  const std::string_view fmt = src.Read(c.fmtStart, std::min(c.fmtSize, kFmtBytesUsed));
  const uint16_t tag = U16Of(fmt, 0);
  Plan p;
  p.channels = U16Of(fmt, 2);
  p.rate = U32Of(fmt, 4);
  const int bits = U16Of(fmt, 14);
  // A format chunk that came back short reads as zeros and is refused here. The upper rate limit
  // bounds the kept frames at 30000000, which fits the clip's int.
  if (p.channels == 0 || p.rate < 1 || p.rate > 1000000 || bits == 0) return std::nullopt;
  p.outChannels = std::min(p.channels, 2);
  p.bytesPer = bits / 8;
  if (p.bytesPer == 0) return std::nullopt;
  p.kind = KindOf(fmt, c.fmtSize, tag, bits);
  if (p.kind == SampleKind::Refused || bits % 8 != 0) return std::nullopt;
  // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo give 250 frames.
  p.frames = int64_t(c.dataSize) / (int64_t(p.channels) * p.bytesPer);
  if (p.frames < 1) return std::nullopt;
  const int64_t maxFrames = p.rate * WavDecoder::kMaxSeconds;
  if (p.frames > maxFrames) {
    // The full length is recorded before the cut. At 44100 Hz, 1764000 frames report 40 seconds
    // and are reduced to 1323000; exactly 30 seconds is not a cut.
    p.cutFromSeconds = double(p.frames) / double(p.rate);
    p.frames = maxFrames;
  }
  return p;
}

// The clip from the kept frames; `data` starts at the first sample.
WavDecodeResult DecodePlan(const Plan& p, std::string_view data) {
  WavDecodeResult out;
  out.cutFromSeconds = p.cutFromSeconds;
  int64_t frames = p.frames;
  const int outChannels = p.outChannels;
  std::vector<float> s(size_t(frames) * outChannels);
  for (int64_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < outChannels; ++ch) {
      // Steps over the file's own channel count, so channels past the second are skipped, not
      // mixed in. In 16-bit six-channel data, frame 2, channel 1 lies at 2 * (2 * 6 + 1) = 26.
      const size_t at = size_t(p.bytesPer) * size_t(f * p.channels + ch);
      // Samples missing from short data become silence.
      s[size_t(f) * outChannels + ch] =
          at + p.bytesPer <= data.size() ? ReadSample(data, at, p.bytesPer, p.kind) : 0.0f;
    }
  }

  int outRate = int(p.rate);
  if (p.rate > WavDecoder::kMaxRate) {
    // At 96 kHz, 960 frames become 480. A single frame would become 0, and the result then carries
    // no clip.
    const int64_t newFrames = frames * WavDecoder::kMaxRate / p.rate;
    if (newFrames < 1) return {};
    std::vector<float> r(size_t(newFrames) * outChannels);
    const double div = newFrames > 1 ? double(newFrames - 1) : 1.0;
    for (int64_t i = 0; i < newFrames; ++i) {
      // Linear interpolation that maps the first and last frames onto each other: for 960 to 480
      // frames, i = 479 lands on 959. A single output frame uses a divisor of 1 and takes frame 0.
      const double pos = double(i) * double(frames - 1) / div;
      const int64_t i0 = int64_t(std::floor(pos));
      const double t = std::clamp(pos - double(i0), 0.0, 1.0);
      const int64_t i1 = std::min(i0 + 1, frames - 1);
      for (int ch = 0; ch < outChannels; ++ch) {
        const float a = s[size_t(i0) * outChannels + ch];
        const float z = s[size_t(i1) * outChannels + ch];
        r[size_t(i) * outChannels + ch] = float(a + (z - a) * t);
      }
    }
    s.swap(r);
    frames = newFrames;
    outRate = WavDecoder::kMaxRate;
  }

  AudioClip clip;
  clip.frames = int(frames);
  clip.channels = outChannels;
  clip.rate = outRate;
  // Uses the count after cutting and resampling, so clips of equal length share a name.
  clip.name = "zv_" + std::to_string(frames);
  clip.samples = std::move(s);
  out.clip = std::move(clip);
  return out;
}

std::string ErrnoText(int code) { return std::strerror(code); }

}  // namespace

// Little-endian; a field that does not fit in the bytes reads as 0 instead of failing. The uint8_t
// casts keep bytes from 0x80 up from being sign-extended where char is signed.
uint16_t WavDecoder::U16(std::string_view b, size_t o) {
  if (o + 2 > b.size()) return 0;
  return uint16_t(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8);
}

uint32_t WavDecoder::U32(std::string_view b, size_t o) {
  if (o + 4 > b.size()) return 0;
  return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 |
         uint32_t(uint8_t(b[o + 3])) << 24;
}

// Looks at the container only: Decode may still return no clip when the sample format is refused.
bool WavDecoder::IsWav(std::string_view b) {
  MemorySource src(b);
  Chunks c;
  return IsWavIn(src, &c);
}

WavDecodeResult WavDecoder::Decode(std::string_view b) {
  MemorySource src(b);
  Chunks c;
  if (!IsWavIn(src, &c)) return {};
  const std::optional<Plan> plan = PlanOf(src, c);
  if (!plan) return {};
  return DecodePlan(*plan, src.Read(c.dataStart, plan->SampleBytes()));
}

WavFileResult WavDecoder::DecodeFile(const std::string& path, size_t maxSampleBytes) {
  WavFileResult out;
  // Non-blocking open so that a FIFO in place of the file cannot hang the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Saved at once, since later library calls may change errno.
    const int code = errno;
    out.status =
        (code == ENOENT || code == ENOTDIR) ? WavFileResult::Status::Missing : WavFileResult::Status::ReadFailed;
    out.error = ErrnoText(code);
    return out;
  }
  struct stat st {};
  // Opening a directory read-only succeeds, so it is caught here and, like a FIFO or device,
  // counts as Missing.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    out.status = WavFileResult::Status::Missing;
    return out;
  }
  FileSource src(fd, size_t(st.st_size));
  Chunks c;
  const bool wav = IsWavIn(src, &c);
  // Checked before `wav`, because a read error also makes the format test fail and would otherwise
  // be reported as NotWav.
  if (src.Failed()) {
    out.status = WavFileResult::Status::ReadFailed;
    out.error = ErrnoText(src.Errno());
  } else if (!wav) {
    out.status = WavFileResult::Status::NotWav;
  } else if (const std::optional<Plan> plan = PlanOf(src, c); !plan) {
    out.status = src.Failed() ? WavFileResult::Status::ReadFailed : WavFileResult::Status::DecodeFailed;
    if (src.Failed()) out.error = ErrnoText(src.Errno());
  } else if (plan->SampleBytes() > maxSampleBytes) {
    // The limit applies to the stored bytes of the kept frames, not to the file size, and is
    // tested before those bytes are read.
    out.status = WavFileResult::Status::ReadFailed;
    out.error =
        "文件过大（前 " + std::to_string(kMaxSeconds) + " 秒有 " + std::to_string(plan->SampleBytes()) + " 字节）";
  } else {
    // Only the samples of the frames kept are read.
    const std::string_view data = src.Read(c.dataStart, plan->SampleBytes());
    if (src.Failed()) {
      out.status = WavFileResult::Status::ReadFailed;
      out.error = ErrnoText(src.Errno());
    } else {
      out.decoded = DecodePlan(*plan, data);
      // A plan can still yield no clip when resampling leaves no frames, so Decoded guarantees
      // that the clip is present.
      out.status = out.decoded.clip ? WavFileResult::Status::Decoded : WavFileResult::Status::DecodeFailed;
    }
  }
  ::close(fd);
  return out;
}

}  // namespace platform
