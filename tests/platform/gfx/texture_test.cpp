// Texture decoding with size caps, pixel orientation, sprites and the bounded tint cache.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <string>
#include <vector>

#include "platform/gfx/GuiRuntime.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/TintCache.h"

using namespace platform;

namespace {
// Encodes a w x h picture, red in its top-left texel, blue elsewhere.
std::string Encoded(int w, int h, const char* format) {
  QImage img(w, h, QImage::Format_ARGB32);
  // qRgb sets alpha to 255, so the picture is opaque throughout.
  img.fill(qRgb(0, 0, 255));
  img.setPixel(0, 0, qRgb(255, 0, 0));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, format, 100);
  return bytes.toStdString();
}
}  // namespace

TEST(TextureTest, DecodesPngAndJpegAndRefusesBadOrOversizedData) {
  struct Case {
    const char* name;
    std::string bytes;
    TextureLimits limits;
    bool ok;
    // A fragment looked for in the error message, checked only when the case is meant to fail.
    const char* errPart;
  };
  // A PNG's signature and IHDR chunk take 33 bytes, so the 40-byte cut leaves the size readable
  // and the failure comes later. The two cap cases each break one limit: 32 x 4 is only 128 pixels
  // but wider than 16, while 12 x 12 is 144 pixels with both sides under 100.
  const Case cases[] = {
      {"png", Encoded(8, 4, "PNG"), {}, true, ""},
      {"jpeg", Encoded(16, 16, "JPEG"), {}, true, ""},
      {"empty", "", {}, false, "empty"},
      {"garbage", std::string(64, 'x'), {}, false, "header"},
      {"truncated png", Encoded(8, 4, "PNG").substr(0, 40), {}, false, ""},
      {"wider than the side cap", Encoded(32, 4, "PNG"), {16, 1 << 20}, false, "too large"},
      {"more pixels than the cap", Encoded(12, 12, "PNG"), {100, 100}, false, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    auto t = Texture::Decode(c.bytes, &err, c.limits);
    EXPECT_EQ(t != nullptr, c.ok) << err;
    if (!c.ok) {
      EXPECT_NE(err.find(c.errPart), std::string::npos) << err;
    }
  }
  // The error pointer may be null.
  auto png = Texture::Decode(Encoded(8, 4, "PNG"), nullptr);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Width(), 8);
  EXPECT_EQ(png->Height(), 4);
  // The file's top-left texel is (0, height-1) with y up.
  EXPECT_EQ(png->PixelAt(0, 3), Color(1, 0, 0, 1));
  // The bottom-left texel must be blue; a picture left upside down would have red here.
  EXPECT_EQ(png->PixelAt(0, 0), Color(0, 0, 1, 1));
}

TEST(TextureTest, RgbaArraysHonourRowOrderAndSize) {
  // Two rows: first row red, second row green.
  std::vector<uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 128, 0, 255, 0, 128};
  // The same 16 bytes are read both ways: BottomUp puts the first row at y 0, TopDown at y 1.
  auto bottomUp = Texture::FromRgba32(2, 2, px, nullptr, RowOrder::BottomUp);
  auto topDown = Texture::FromRgba32(2, 2, px, nullptr, RowOrder::TopDown);
  ASSERT_TRUE(bottomUp && topDown);
  EXPECT_EQ(bottomUp->PixelAt(1, 0), Color(1, 0, 0, 1));
  EXPECT_EQ(topDown->PixelAt(1, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(bottomUp->PixelAt(0, 1), Color::FromRgba8(0, 255, 0, 128));  // unpremultiplied back
  std::string err;
  // 3 x 2 needs 24 bytes and px has 16, so the size check must compare against the array.
  EXPECT_FALSE(Texture::FromRgba32(3, 2, px, &err));
  EXPECT_FALSE(Texture::FromRgba32(0, 0, {}, &err));
  // 20000 x 10 is only 200000 pixels; the long side is what gets it refused.
  EXPECT_FALSE(Texture::Filled(20000, 10, Color::White(), &err));

  uint64_t v = bottomUp->Version();
  // The red row, at y 0 until now, moves to y 1, and the version rises so that caches such as
  // TintCache notice.
  EXPECT_TRUE(bottomUp->SetPixelsRgba32(px, RowOrder::TopDown));
  EXPECT_GT(bottomUp->Version(), v);
  EXPECT_EQ(bottomUp->PixelAt(1, 1), Color(1, 0, 0, 1));
  EXPECT_FALSE(bottomUp->SetPixelsRgba32(std::vector<uint8_t>(4)));
}

TEST(TextureTest, ReplacedFramesReuseTheBufferAndTellTheirOpacity) {
  auto frame = [](int w, int h, uint8_t alpha) {
    // The size_t cast makes the whole product unsigned and wide, so a large frame does not
    // overflow int.
    std::vector<uint8_t> px(size_t(w) * h * 4, 200);
    // Alpha is the fourth byte of each texel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = alpha;
    return px;
  };
  auto tex = Texture::FromRgba32(64, 32, frame(64, 32, 255), nullptr);
  ASSERT_TRUE(tex);
  EXPECT_TRUE(tex->IsOpaque());
  const uchar* buffer = tex->Image().constBits();
  uint64_t v = tex->Version();
  ASSERT_TRUE(tex->Replace(64, 32, frame(64, 32, 128)));
  EXPECT_EQ(tex->Image().constBits(), buffer);
  EXPECT_GT(tex->Version(), v);
  // The buffer is the same but the opacity answer must not be: the earlier true may not survive
  // the new pixels.
  EXPECT_FALSE(tex->IsOpaque());
  // Only alpha is compared. Premultiplied at alpha 128, a colour of 200 is held as 100 and divides
  // back to 199, so it would not match exactly.
  EXPECT_EQ(tex->PixelAt(3, 3).a, Color::FromRgba8(0, 0, 0, 128).a);
  // Another size takes a new buffer; refused frames change nothing.
  ASSERT_TRUE(tex->Replace(16, 8, frame(16, 8, 255)));
  EXPECT_EQ(tex->Width(), 16);
  EXPECT_EQ(tex->Height(), 8);
  EXPECT_TRUE(tex->IsOpaque());
  std::string err;
  EXPECT_FALSE(tex->Replace(0, 0, {}, &err));
  // An 8 x 8 frame brings 256 bytes where 16 x 8 needs 512. The 9000 x 1 frame below has the right
  // length and is refused for its side.
  EXPECT_FALSE(tex->Replace(16, 8, frame(8, 8, 255), &err));
  EXPECT_FALSE(tex->Replace(9000, 1, frame(9000, 1, 255), &err));
  EXPECT_EQ(tex->Width(), 16);
  EXPECT_EQ(tex->PixelAt(0, 0), Color::FromRgba8(200, 200, 200, 255));
  // Written elsewhere, opacity is found again by looking.
  tex->MutableImage().setPixel(0, 0, qRgba(0, 0, 0, 0));
  EXPECT_FALSE(tex->IsOpaque());
  tex->Fill(Color(1, 0, 0, 1));
  EXPECT_TRUE(tex->IsOpaque());
  // Opacity goes with the pixels when two pictures trade them.
  auto other = Texture::Filled(2, 2, Color(0, 0, 0, 0.5f));
  // Before the swap tex is opaque red and other is half transparent, so both answers have to
  // change over.
  tex->SwapPixels(*other);
  EXPECT_FALSE(tex->IsOpaque());
  EXPECT_TRUE(other->IsOpaque());
}

TEST(TextureTest, SpritesClipTheirRectangleAndBorders) {
  auto tex = Texture::Filled(16, 8, Color::White());
  // The rectangle spans x 4 to 44 and y -2 to 4; cut to the 16 x 8 texture it becomes 4 to 16 and
  // 0 to 4. The border of 30 comes down to 4, the clipped height, and -1 comes up to 0.
  auto s = Sprite::Create(tex, Rect(4, -2, 40, 6), {0, 1}, 50, Borders{2, 30, 3, -1});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->TextureRect(), Rect(4, 0, 12, 4));
  EXPECT_EQ(s->Border(), (Borders{2, 4, 3, 0}));
  EXPECT_EQ(s->PixelsPerUnit(), 50);
  EXPECT_FALSE(Sprite::Create(nullptr, Rect(0, 0, 1, 1)));
  // Starting at x 20 on a texture 16 wide, nothing is left after clipping, so creation fails
  // instead of giving an empty sprite.
  EXPECT_FALSE(Sprite::Create(tex, Rect(20, 0, 4, 4)));
  EXPECT_EQ(Sprite::Whole(tex)->Size(), Vec2(16, 8));
}

TEST(TextureTest, TintCacheMultipliesAndStaysWithinItsBounds) {
  // The bounds are entries, then bytes. With pictures of 64 bytes the count of 3 is reached first.
  TintCache cache(3, 1 << 20);
  auto tex = Texture::Filled(4, 4, Color(1, 0.5f, 1, 1));
  // Each returned picture is read before the next Get, since a full cache drops entries.
  const QImage& red = cache.Get(*tex, Color(1, 0, 0, 1));
  EXPECT_EQ(QColor(red.pixel(0, 0)), QColor(255, 0, 0));
  const QImage& half = cache.Get(*tex, Color(0.5f, 1, 1, 0.2f));  // alpha is not the cache's job
  QRgb p = half.pixel(1, 1);
  // The tint halves red from 1 to 0.5, while green is already 0.5 in the texture and is multiplied
  // by 1; both land near 128.
  EXPECT_NEAR(qRed(p), 128, 1);
  EXPECT_NEAR(qGreen(p), 128, 1);
  EXPECT_EQ(qAlpha(p), 255);
  // With the two above this makes twelve different tints, yet only three entries may remain.
  for (int i = 0; i < 10; ++i) cache.Get(*tex, Color(i / 10.0f, 0, 0, 1));
  EXPECT_EQ(cache.Count(), 3u);
  // Changed pixels are a new entry, not a stale one.
  tex->Fill(Color(0, 1, 0, 1));
  EXPECT_EQ(QColor(cache.Get(*tex, Color(1, 1, 0, 1)).pixel(0, 0)), QColor(0, 255, 0));

  TintCache small(100, 100);  // one 4x4 picture is 64 bytes
  small.Get(*tex, Color(1, 0, 0));
  // Two pictures would take 128 bytes, over the limit of 100, so the first one has to go.
  small.Get(*tex, Color(0, 0, 1));
  EXPECT_EQ(small.Count(), 1u);
  EXPECT_LE(small.Bytes(), 100u);
}

TEST(TextureTest, DecodesScaledToFitItsLongerSideKeepingTheAspect) {
  struct Case {
    const char* name;
    std::string bytes;
    int fitSide;
    int w, h;
  };
  // 301 x 7 fitted to 100 gives a height of 7 * 100 / 301 = 2.33, rounded to 2. 1000 x 1 fitted to
  // 10 would round to 0 and is held at 1. Pictures are never enlarged, and a fit of 0 turns
  // scaling off.
  const Case cases[] = {
      {"wide png", Encoded(300, 100, "PNG"), 150, 150, 50},
      {"tall jpeg", Encoded(100, 300, "JPEG"), 60, 20, 60},
      {"odd ratio rounds", Encoded(301, 7, "PNG"), 100, 100, 2},
      {"a thin line keeps one texel", Encoded(1000, 1, "PNG"), 10, 10, 1},
      {"smaller than the fit stays", Encoded(40, 30, "PNG"), 64, 40, 30},
      {"no fit", Encoded(300, 100, "PNG"), 0, 300, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    auto t = Texture::Decode(c.bytes, &err, {}, c.fitSide);
    ASSERT_TRUE(t) << err;
    EXPECT_EQ(t->Width(), c.w);
    EXPECT_EQ(t->Height(), c.h);
  }
  // The caps still apply to the size the header declares, whatever the fit.
  std::string err;
  // Fitted to 8 the picture would be well within the cap of 16, but its declared width of 32 is
  // what counts.
  EXPECT_FALSE(Texture::Decode(Encoded(32, 4, "PNG"), &err, {16, 1 << 20}, 8));
  EXPECT_NE(err.find("too large"), std::string::npos) << err;
}
