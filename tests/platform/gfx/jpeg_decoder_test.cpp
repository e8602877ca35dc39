// The TurboJPEG decoder: into a reused texture, header first, limits, warnings and errors.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/JpegDecoder.h"
#include "platform/gfx/Texture.h"
#include "support/JpegMaker.h"

namespace {

// Runs the decoder over JPEGs built in memory and inspects the texture it writes into. Tests that
// decode start from a 2x2 texture, so a width still at 2 afterwards shows that Decode never
// resized it. Spans made here borrow the string's memory, so the string must outlive the call.
// Decode takes the buffer and the picture's length separately, which lets a picture sit at the
// front of a larger buffer.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A baseline JPEG's header with its size fields replaced.
std::string WithSize(const std::string& jpeg, int w, int h) {
  std::string out = jpegmaker::WithSize(jpeg, w, h);
  // ADD_FAILURE records the failure without leaving the function, so the caller carries on with an
  // empty string.
  if (out.empty()) ADD_FAILURE() << "no SOF0 marker";
  return out;
}

TEST(JpegDecoder, DecodesIntoTheSameTextureAndReallocatesOnlyOnASizeChange) {
  auto dec = platform::MakeJpegDecoder();
  auto tex = platform::Texture::Filled(2, 2, platform::Color::Clear());
  const uint64_t id = tex->Id();
  // Both pictures share their dimensions, so the second decode has no reason to allocate.
  std::string a = jpegmaker::Make(320, 200, 80, 1), b = jpegmaker::Make(320, 200, 80, 2);
  std::string err;
  ASSERT_EQ(dec->Decode(Bytes(a), a.size(), *tex, &err), platform::JpegStatus::Ok) << err;
  EXPECT_EQ(tex->Width(), 320);
  EXPECT_EQ(tex->Height(), 200);
  // constBits() gives the address without detaching; a detaching call could copy shared pixels and
  // move the very address compared below.
  const uchar* pixels = tex->Image().constBits();
  const uint64_t version = tex->Version();
  ASSERT_EQ(dec->Decode(Bytes(b), b.size(), *tex, &err), platform::JpegStatus::Ok) << err;
  EXPECT_EQ(tex->Image().constBits(), pixels) << "same size: the pixel memory is reused";
  // New pixels show in the version while the id stays, so a holder can tell changed content from
  // another texture.
  EXPECT_NE(tex->Version(), version);
  EXPECT_EQ(tex->Id(), id);
  // Opaque in every corner.
  EXPECT_EQ(qAlpha(tex->Image().pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(tex->Image().pixel(319, 199)), 255);

  std::string c = jpegmaker::Make(64, 48, 80, 3);
  ASSERT_EQ(dec->Decode(Bytes(c), c.size(), *tex, &err), platform::JpegStatus::Ok) << err;
  EXPECT_EQ(tex->Width(), 64);
  EXPECT_EQ(tex->Height(), 48);
}

TEST(JpegDecoder, ColoursLandInQtsChannelOrder) {
  // Decoded pixels against Qt's own reading of the same picture.
  std::string jpeg = jpegmaker::Make(32, 32, 95, 5);
  auto dec = platform::MakeJpegDecoder();
  auto tex = platform::Texture::Filled(2, 2, platform::Color::Clear());
  std::string err;
  ASSERT_EQ(dec->Decode(Bytes(jpeg), jpeg.size(), *tex, &err), platform::JpegStatus::Ok) << err;
  // Qt's reader serves as the reference because its channel order is the one the texture's QImage
  // must follow.
  QImage ref = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPG");
  ASSERT_FALSE(ref.isNull());
  for (auto [x, y] : {std::pair{3, 3}, std::pair{20, 9}, std::pair{31, 31}}) {
    QRgb got = tex->Image().pixel(x, y), want = ref.pixel(x, y);
    // Three levels of slack cover rounding differences between decoders; swapped red and blue
    // would still show wherever the two differ by more.
    EXPECT_NEAR(qRed(got), qRed(want), 3) << x << "," << y;
    EXPECT_NEAR(qGreen(got), qGreen(want), 3);
    EXPECT_NEAR(qBlue(got), qBlue(want), 3);
  }
}

TEST(JpegDecoder, TakesOnlyTheGivenLengthOfALongerBuffer) {
  std::string jpeg = jpegmaker::Make(100, 80, 70, 4);
  // Filler follows the picture, as in a reused buffer, so the decoder has to respect the length it
  // is given. The copy below needs the JPEG to fit in these 65536 bytes.
  std::vector<uint8_t> pooled(65536, 0xAB);
  std::memcpy(pooled.data(), jpeg.data(), jpeg.size());
  auto dec = platform::MakeJpegDecoder();
  auto tex = platform::Texture::Filled(2, 2, platform::Color::Clear());
  std::string err;
  EXPECT_EQ(dec->Decode(pooled, jpeg.size(), *tex, &err), platform::JpegStatus::Ok) << err;
  // A length one past the buffer's end must be refused, not read.
  EXPECT_EQ(dec->Decode(pooled, pooled.size() + 1, *tex, &err), platform::JpegStatus::Failed);
}

TEST(JpegDecoder, BadPicturesFailAndTooLargeOnesFailBeforeAnyPixelMemory) {
  std::string good = jpegmaker::Make(64, 64, 70, 6);
  // At most 100 per side and 5000 pixels, both inclusive: 100 x 50 is exactly 5000 and passes. 101
  // x 10 breaks only the side limit, and 80 x 80 = 6400 breaks only the pixel limit.
  const platform::TextureLimits small{100, 5000};
  struct Case {
    const char* name;
    std::string bytes;
    platform::TextureLimits limits;
    platform::JpegStatus want;
    bool sizeRefused;
  };
  // WithSize rewrites only the header, so the compressed data still describes 64 x 64. The Ok case
  // at the limit therefore also shows that such a mismatch does not fail the decode.
  std::vector<Case> cases = {
      {"empty", "", {}, platform::JpegStatus::Failed, false},
      {"not a JPEG", std::string(2000, 'x'), {}, platform::JpegStatus::Failed, false},
      {"header only", good.substr(0, 20), {}, platform::JpegStatus::Failed, false},
      {"60000 x 60000", WithSize(good, 60000, 60000), {}, platform::JpegStatus::Failed, true},
      {"8193 wide", WithSize(good, 8193, 16), {}, platform::JpegStatus::Failed, true},
      {"a side at the limit", WithSize(good, 100, 50), small, platform::JpegStatus::Ok, false},
      {"a side past the limit", WithSize(good, 101, 10), small, platform::JpegStatus::Failed, true},
      {"too many pixels", WithSize(good, 80, 80), small, platform::JpegStatus::Failed, true},
      // Truncated after the header: the library only warns and fills the rest.
      {"truncated", good.substr(0, good.size() / 2), {}, platform::JpegStatus::Ok, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Limits are fixed when the decoder is made, so each case needs its own.
    auto dec = platform::MakeJpegDecoder(c.limits);
    auto tex = platform::Texture::Filled(2, 2, platform::Color::Clear());
    std::string err;
    EXPECT_EQ(dec->Decode(Bytes(c.bytes), c.bytes.size(), *tex, &err), c.want) << err;
    if (c.want == platform::JpegStatus::Failed) {
      EXPECT_FALSE(err.empty());
    }
    if (c.sizeRefused) {
      EXPECT_EQ(tex->Width(), 2) << "no pixel memory taken for a refused size";
    }
  }
}

TEST(JpegDecoder, ReadsTheHeaderAlone) {
  std::string jpeg = jpegmaker::Make(123, 45, 60, 7);
  auto dec = platform::MakeJpegDecoder();
  platform::JpegInfo info;
  std::string err;
  ASSERT_TRUE(dec->ReadHeader(Bytes(jpeg), &info, &err)) << err;
  EXPECT_EQ(info.width, 123);
  EXPECT_EQ(info.height, 45);
  // Seven bytes that are no JPEG make ReadHeader return false, on a decoder that has just
  // succeeded.
  EXPECT_FALSE(dec->ReadHeader(Bytes(std::string("garbage")), &info, &err));
}

}  // namespace
