// WAV decoding: every sample layout, bad headers, truncated data, the 30-second cut, resampling.
#include "platform/audio/WavDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using platform::WavDecoder;

namespace {

// Low byte first whatever the host's order, as RIFF wants: 0x1234 becomes 34 12.
void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v & 0xff));
  s.push_back(char(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}

// A WAV file with the given format fields and raw data bytes. extSub != 0 writes a 40-byte
// extensible fmt chunk whose SubFormat starts with that tag.
std::string Wav(uint16_t tag, int channels, uint32_t rate, int bits, const std::string& data, uint16_t extSub = 0,
                uint32_t dataSizeField = 0xffffffff) {
  std::string fmt;
  Put16(fmt, tag);
  Put16(fmt, uint16_t(channels));
  Put32(fmt, rate);
  // Bytes per second, then bytes per frame: 44100 Hz 16-bit stereo gives 176400 and 4.
  Put32(fmt, rate * channels * bits / 8);
  Put16(fmt, uint16_t(channels * bits / 8));
  Put16(fmt, uint16_t(bits));
  if (extSub) {
    // 22 is the count of extension bytes after this field: 2 + 4 + 2 + 14. With the 16 plain bytes
    // and the field itself the chunk comes to 40.
    Put16(fmt, 22);
    Put16(fmt, uint16_t(bits));
    Put32(fmt, 3);
    Put16(fmt, extSub);
    // The explicit length is needed because the literal holds zero bytes; without it the string
    // would end at the first one.
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
  }
  std::string out = "RIFF";
  // The overall RIFF size stays 0, so the decoding tests also show that the reader does not depend
  // on it.
  Put32(out, 0);
  out += "WAVE";
  out += "fmt ";
  Put32(out, uint32_t(fmt.size()));
  out += fmt;
  out += "LIST";  // a chunk the reader must skip (odd size, so a pad byte follows)
  Put32(out, 3);
  out += "abc";
  out.push_back('\0');
  out += "data";
  // 0xffffffff stands for the true size of data. Any other value is written as given, which lets a
  // header claim 100 bytes over 5.
  Put32(out, dataSizeField == 0xffffffff ? uint32_t(data.size()) : dataSizeField);
  out += data;
  return out;
}

// Takes ints so that values such as 0x80 can be written plainly; where char is signed, a brace
// list of char would reject them as narrowing.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(char(b));
  return s;
}

// Copies the host's own bytes, so the files come out right only on a little-endian machine. NaN
// passes through unchanged.
std::string Float32(std::initializer_list<float> v) {
  std::string s;
  for (float f : v) {
    char b[4];
    std::memcpy(b, &f, 4);
    s.append(b, 4);
  }
  return s;
}

std::string Float64(std::initializer_list<double> v) {
  std::string s;
  for (double d : v) {
    char b[8];
    std::memcpy(b, &d, 8);
    s.append(b, 8);
  }
  return s;
}

}  // namespace

struct LayoutCase {
  const char* name;
  std::string file;
  std::vector<float> samples;  // expected, interleaved
  // Channels in the decoded clip, which can be fewer than in the file: six become two.
  int channels;
};

TEST(WavDecoder, DecodesEverySampleLayout) {
  const float nan = std::nanf("");
  // Integers scale to -1 up to just under 1. 8-bit is unsigned around 128, so 0 gives -1 and 255
  // gives 127/128; wider ones are signed and low byte first, so 00 40 is 16384/32768 = 0.5. Floats
  // are clamped, 2.0 to 1.0, and NaN becomes 0. Tag 65534 takes its kind from the subformat; with
  // no extension, 32 bits are read as float.
  const std::vector<LayoutCase> cases = {
      {"pcm8", Wav(1, 1, 8000, 8, Bytes({128, 0, 255})), {0.0f, -1.0f, 127 / 128.0f}, 1},
      {"pcm16 stereo", Wav(1, 2, 44100, 16, Bytes({0x00, 0x80, 0xff, 0x7f})), {-1.0f, 32767 / 32768.0f}, 2},
      {"pcm24", Wav(1, 1, 8000, 24, Bytes({0x00, 0x00, 0x80, 0x00, 0x00, 0x40})), {-1.0f, 0.5f}, 1},
      {"pcm32", Wav(1, 1, 8000, 32, Bytes({0, 0, 0, 0x40})), {0.5f}, 1},
      {"float32 with nan", Wav(3, 1, 8000, 32, Float32({0.25f, nan, 2.0f})), {0.25f, 0.0f, 1.0f}, 1},
      {"float64", Wav(3, 1, 8000, 64, Float64({-0.75, 0.125})), {-0.75f, 0.125f}, 1},
      {"extensible float by subformat", Wav(65534, 1, 8000, 32, Float32({0.5f}), 3), {0.5f}, 1},
      {"extensible integer by subformat", Wav(65534, 1, 8000, 32, Bytes({0, 0, 0, 0x40}), 1), {0.5f}, 1},
      {"extensible pcm16 by subformat", Wav(65534, 1, 8000, 16, Bytes({0x00, 0x40}), 1), {0.5f}, 1},
      {"short extensible 32 is float", Wav(65534, 1, 8000, 32, Float32({-0.5f})), {-0.5f}, 1},
      {"six channels keep two",
       Wav(1, 6, 48000, 16, Bytes({0, 0x40, 0, 0xc0, 1, 1, 1, 1, 1, 1, 1, 1})),
       {0.5f, -0.5f},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WavDecoder::IsWav(c.file) || c.file.size() < 44);
    auto r = WavDecoder::Decode(c.file + std::string(c.file.size() < 44 ? 44 - c.file.size() : 0, '\0'));
    if (c.file.size() < 44) continue;
    ASSERT_TRUE(r.clip);
    EXPECT_EQ(r.clip->channels, c.channels);
    // Must stop the test on a mismatch, since the loop below indexes the clip by the expected
    // count.
    ASSERT_EQ(r.clip->samples.size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_FLOAT_EQ(r.clip->samples[i], c.samples[i]) << i;
    // The name counts frames, not samples: the stereo case has two samples but is "zv_1".
    EXPECT_EQ(r.clip->name, "zv_" + std::to_string(r.clip->frames));
  }
}

TEST(WavDecoder, RefusesWhatItCannotRead) {
  std::string pcm = Bytes({0, 0, 0, 0, 0, 0, 0, 0});
  // Each row spoils one thing in an otherwise readable file, so a refusal points at that field
  // alone.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"12-bit integer", Wav(1, 1, 8000, 12, pcm)},
      {"adpcm tag 2", Wav(2, 1, 8000, 16, pcm)},
      {"float of 16 bits", Wav(3, 1, 8000, 16, pcm)},
      {"extensible with an unknown subformat", Wav(65534, 1, 8000, 16, pcm, 7)},
      {"no channels", Wav(1, 0, 8000, 16, pcm)},
      {"rate zero", Wav(1, 1, 0, 16, pcm)},
  };
  for (const auto& [name, file] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WavDecoder::Decode(file).clip);
  }
  std::string wav = Wav(1, 1, 8000, 16, pcm);
  // One byte short of the 44 that IsWav asks for, with the start of the header intact.
  EXPECT_FALSE(WavDecoder::IsWav(wav.substr(0, 43)));
  std::string notRiff = wav;
  notRiff[0] = 'X';
  EXPECT_FALSE(WavDecoder::IsWav(notRiff));
  // 64 bytes, so it is the signature that fails and not the length.
  EXPECT_FALSE(WavDecoder::IsWav(std::string("ID3\x03") + std::string(60, '\0')));
}

TEST(WavDecoder, DataLongerThanTheFileKeepsOnlyWholeFrames) {
  // Claims 100 bytes, holds 5: two whole 16-bit stereo frames... one whole frame and one byte.
  auto r = WavDecoder::Decode(Wav(1, 2, 8000, 16, Bytes({0, 0x40, 0, 0xc0, 7}), 0, 100));
  ASSERT_TRUE(r.clip);
  EXPECT_EQ(r.clip->frames, 1);
  EXPECT_FLOAT_EQ(r.clip->samples[0], 0.5f);
  EXPECT_FLOAT_EQ(r.clip->samples[1], -0.5f);
}

TEST(WavDecoder, CutsAtThirtySecondsAndReportsTheLength) {
  // The low rate keeps the data small: at one byte a frame, 60 s is 60000 bytes, of which 30000
  // frames are kept. cutFromSeconds reports the length before the cut and is negative when nothing
  // was cut.
  const uint32_t rate = 1000;
  auto r = WavDecoder::Decode(Wav(1, 1, rate, 8, std::string(60 * rate, char(128))));
  ASSERT_TRUE(r.clip);
  EXPECT_EQ(r.clip->frames, 30 * int(rate));
  EXPECT_DOUBLE_EQ(r.cutFromSeconds, 60.0);
  auto shortOne = WavDecoder::Decode(Wav(1, 1, rate, 8, std::string(rate, char(128))));
  EXPECT_LT(shortOne.cutFromSeconds, 0);
}

TEST(WavDecoder, ResamplesAbove48kKeepingTheEnds) {
  std::string data;
  // One second of a sawtooth from -1000 to 999. The last sample is 95999 % 2000 - 1000 = 999,
  // while taking every second sample would end on 998, so the check on the last value tells the
  // two apart.
  for (int i = 0; i < 96000; ++i) {
    int16_t v = int16_t(i % 2000 - 1000);
    data.push_back(char(v & 0xff));
    data.push_back(char((v >> 8) & 0xff));
  }
  auto r = WavDecoder::Decode(Wav(1, 1, 96000, 16, data));
  ASSERT_TRUE(r.clip);
  EXPECT_EQ(r.clip->rate, 48000);
  EXPECT_EQ(r.clip->frames, 48000);
  EXPECT_FLOAT_EQ(r.clip->samples.front(), -1000 / 32768.0f);
  EXPECT_FLOAT_EQ(r.clip->samples.back(), ((95999 % 2000) - 1000) / 32768.0f);
  // 441 stereo frames of 4 bytes. At or below 48 kHz both rate and frame count stay as they are.
  auto keep = WavDecoder::Decode(Wav(1, 2, 44100, 16, std::string(4 * 441, '\0')));
  ASSERT_TRUE(keep.clip);
  EXPECT_EQ(keep.clip->rate, 44100);
  EXPECT_EQ(keep.clip->frames, 441);
}

// Decoding from a file, which reads only what it needs, gives what decoding the whole file in
// memory gives, for every layout and for chunks in any order.
TEST(WavDecoder, FileAndMemoryDecodeAlike) {
  std::string fmtLast = "RIFF";  // "data" before "fmt ", and a second "data" that counts
  Put32(fmtLast, 0);
  fmtLast += "WAVEdata";
  Put32(fmtLast, 2);
  fmtLast += Bytes({0, 0x40});
  fmtLast += "data";
  Put32(fmtLast, 4);
  fmtLast += Bytes({0, 0xc0, 0, 0x20});
  const std::string plain = Wav(1, 1, 8000, 16, "");
  // Skips the 12 bytes up to "WAVE", then takes the 8-byte chunk header and its 16-byte body.
  fmtLast += plain.substr(12, 8 + 16);  // the "fmt " chunk of a plain 16-bit mono file

  const float nan = std::nanf("");
  // Files that fail to decode are listed too, since both ways must also agree on refusing.
  const std::vector<std::pair<const char*, std::string>> files = {
      {"pcm8", Wav(1, 1, 8000, 8, Bytes({128, 0, 255}))},
      {"pcm24", Wav(1, 1, 8000, 24, Bytes({0x00, 0x00, 0x80, 0x00, 0x00, 0x40}))},
      {"float32", Wav(3, 1, 8000, 32, Float32({0.25f, nan, 2.0f}))},
      {"float64", Wav(3, 1, 8000, 64, Float64({-0.75, 0.125}))},
      {"extensible", Wav(65534, 1, 8000, 32, Float32({0.5f}), 3)},
      {"six channels", Wav(1, 6, 48000, 16, Bytes({0, 0x40, 0, 0xc0, 1, 1, 1, 1, 1, 1, 1, 1}))},
      {"data longer than the file", Wav(1, 2, 8000, 16, Bytes({0, 0x40, 0, 0xc0, 7}), 0, 100)},
      {"cut at thirty seconds", Wav(1, 1, 1000, 8, std::string(60 * 1000, char(100)))},
      {"resampled", Wav(1, 2, 96000, 16, std::string(4 * 9600, char(3)))},
      {"fmt after data", fmtLast},
      {"12-bit", Wav(1, 1, 8000, 12, Bytes({0, 0, 0, 0}))},
      {"no channels", Wav(1, 0, 8000, 16, Bytes({0, 0}))},
      {"short", Wav(1, 1, 8000, 16, "").substr(0, 43)},
      {"not riff", std::string("ID3\x03") + std::string(60, '\0')},
  };
  const std::string path = testing::TempDir() + "/zv_wav_file_test.wav";
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // DecodeFile opens it. Truncating keeps a longer earlier case from leaving its tail behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const auto memory = WavDecoder::Decode(bytes);
    const auto file = WavDecoder::DecodeFile(path, 1 << 20);
    using Status = platform::WavFileResult::Status;
    // The expected status comes from the in-memory result, so this test checks agreement only; the
    // right values are pinned by the tests above.
    const Status want = !WavDecoder::IsWav(bytes) ? Status::NotWav
                        : memory.clip             ? Status::Decoded
                                                  : Status::DecodeFailed;
    EXPECT_EQ(file.status, want);
    ASSERT_EQ(bool(file.decoded.clip), bool(memory.clip));
    EXPECT_EQ(file.decoded.cutFromSeconds, memory.cutFromSeconds);
    if (!memory.clip) continue;
    EXPECT_EQ(file.decoded.clip->frames, memory.clip->frames);
    EXPECT_EQ(file.decoded.clip->channels, memory.clip->channels);
    EXPECT_EQ(file.decoded.clip->rate, memory.clip->rate);
    // Exact equality works even for the NaN case, because it decodes to 0; a NaN left in would not
    // equal itself.
    EXPECT_EQ(file.decoded.clip->samples, memory.clip->samples);
  }
  // Agreement alone would not show which data chunk was used. The second gives -0.5 and 0.25, the
  // first would give a single 0.5.
  EXPECT_EQ(WavDecoder::Decode(fmtLast).clip->samples, (std::vector<float>{-0.5f, 0.25f}));
  EXPECT_EQ(WavDecoder::DecodeFile(path + ".none", 1 << 20).status, platform::WavFileResult::Status::Missing);
  // A directory exists but is no readable file, and it reports Missing just as an absent path
  // does.
  EXPECT_EQ(WavDecoder::DecodeFile(testing::TempDir(), 1 << 20).status, platform::WavFileResult::Status::Missing);
  std::remove(path.c_str());
}
