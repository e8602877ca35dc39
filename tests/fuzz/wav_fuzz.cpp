// WAV files: any bytes through the decoder of the click sounds; a clip it gives must be whole
// (samples for every frame and channel, all within -1..1, at most 48 kHz and 30 seconds).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "platform/audio/WavDecoder.h"

using platform::WavDecoder;

namespace {
void Fail(const char* what) {
  std::fprintf(stderr, "wav: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzzkit::AsView(data, size);
  const platform::WavDecodeResult r = WavDecoder::Decode(bytes);
  if (!r.clip) {
    if (r.cutFromSeconds >= 0) Fail("a cut length without a clip");
    return 0;
  }
  const platform::AudioClip& c = *r.clip;
  if (!WavDecoder::IsWav(bytes)) Fail("a clip from bytes IsWav refuses");
  if (c.channels < 1 || c.channels > 2) Fail("channel count out of range");
  if (c.rate < 1 || c.rate > WavDecoder::kMaxRate) Fail("rate out of range");
  if (c.frames < 1 || int64_t(c.frames) > int64_t(c.rate) * WavDecoder::kMaxSeconds) Fail("frame count out of range");
  if (c.samples.size() != size_t(c.frames) * size_t(c.channels)) Fail("samples do not match frames x channels");
  if (c.name != "zv_" + std::to_string(c.frames)) Fail("clip name does not name its frame count");
  for (float s : c.samples)
    if (!(s >= -1.0f && s <= 1.0f)) Fail("a sample outside -1..1");
  if (r.cutFromSeconds >= 0 && !(r.cutFromSeconds > WavDecoder::kMaxSeconds)) Fail("a cut of a clip within 30 s");
  return 0;
}
