// Generated rounded pictures: sizes, nine-slice borders, texel shapes and cache keys.
#include "panel/kit/ZvFont.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/ZvRoundMask.h"
#include "panel/kit/ZvToast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiText.h"
#include "support/UiTestSupport.h"

namespace {

// One input for BuildPixels with the picture it must give. Sides and sliceBorder are in texels;
// ppu is 100 times the texels per design unit.
struct BuildCase {
  float radius, border;
  bool solid;
  int side;
  float ppu, sliceBorder;
  const char* name;
};

TEST(ZvRound, BuildSizesAndNames) {
  // The side is 2 * (max(radius, border) + 2) units and the slice border max(radius, border) + 1,
  // both times the scale. Radius 8 at 4x gives 20 * 4 = 80 and 9 * 4 = 36; a border of 64 at 2x
  // gives 132 * 2 = 264 and 65 * 2 = 130.
  const BuildCase cases[] = {
      {8, 0, true, 80, 400, 36, "ZvRoundFill_8"},  // default widget radius: side 20, 4x
      {0, 0, true, 16, 400, 4, "ZvRoundFill_0"},   // plain square, a 1-unit border
      {-3, 0, true, 16, 400, 4, "ZvRoundFill_0"},  // negative radius counts as 0
      {8.5f, 0, true, 84, 400, 38, "ZvRoundFill_8.5"},
      {100, 0, true, 408, 200, 202, "ZvRoundFill_100"},    // side 204: 2x
      {150, 0, true, 304, 100, 151, "ZvRoundFill_150"},    // side 304: 1x
      {8, 0.2f, false, 80, 400, 36, "ZvRoundRing_8_0.5"},  // border raised to 0.5
      {8, 100, false, 264, 200, 130, "ZvRoundRing_8_64"},  // border capped at 64
      {6, 1.5f, false, 64, 400, 28, "ZvRoundRing_6_1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvRoundImage img = ZvRound::BuildPixels(c.radius, c.border, c.solid);
    EXPECT_EQ(std::make_pair(img.width, img.height), std::make_pair(c.side, c.side));
    EXPECT_EQ(img.rgba.size(), size_t(c.side) * c.side * 4);
    EXPECT_FLOAT_EQ(img.pixelsPerUnit, c.ppu);
    EXPECT_FLOAT_EQ(img.border, c.sliceBorder);
    EXPECT_EQ(img.name, c.name);
  }
}

TEST(ZvRound, HugeRadiusIsCappedAndKeepsItsLogicalSize) {
  // When the side hits the cap, pixelsPerUnit has to shrink along with the texel count; otherwise
  // the sprite would be drawn smaller than asked.
  ZvRoundImage img = ZvRound::BuildPixels(20000, 0, true);  // side 40004 design pixels
  EXPECT_EQ(img.width, ZvRound::kMaxTexSide);
  EXPECT_EQ(img.height, ZvRound::kMaxTexSide);
  EXPECT_NEAR(img.LogicalWidth(), 40004, 0.5);
  // Border is in texels, so * 100 / pixelsPerUnit turns it back into units: for radius 8 that is
  // 36 * 100 / 400 = 9.
  EXPECT_NEAR(img.border * 100 / img.pixelsPerUnit, 20001, 0.5);  // the corner stays 20001 units
  EXPECT_EQ(img.AlphaAt(0, 0), 0);
  EXPECT_EQ(img.AlphaAt(512, 512), 255);
  EXPECT_EQ(img.AlphaAt(0, 512), 255);
  ZvRoundImage arc = ZvRound::ArcPixels(50000, 4, 0, 90);
  EXPECT_EQ(arc.width, ZvRound::kMaxTexSide);
}

TEST(ZvRound, FillAndRingTexels) {
  ZvRoundImage fill = ZvRound::BuildPixels(8, 0, true);  // 80 texels, 4 per unit, corner centre at 8 texels in
  struct Probe {
    int x, y, alpha;
  };
  // Three outer corners are clear, while the centre and the middles of two edges are solid, so the
  // shape reaches the picture's edge. Texel (3, 3) lies about 10 units from the corner arc's
  // centre, beyond the radius of 8.
  for (Probe p : {Probe{0, 0, 0}, Probe{79, 79, 0}, Probe{79, 0, 0}, Probe{40, 40, 255}, Probe{0, 40, 255},
                  Probe{40, 79, 255}, Probe{3, 3, 0}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(fill.AlphaAt(p.x, p.y), p.alpha);
  }
  // Along the diagonal the edge crosses half coverage 8 units from the corner arc's centre (-2, -2).
  int firstHalf = -1;
  for (int k = 0; k < 40 && firstHalf < 0; ++k)
    if (fill.AlphaAt(k, k) >= 128) firstHalf = k;
  // Stops here if no texel reached half coverage, since -1 would give a meaningless distance
  // below.
  ASSERT_GE(firstHalf, 0);
  // Turns the texel's centre into units from the middle of the picture: texel 9 gives 9.5 / 4 - 10
  // = -7.625, which is 7.95 from the arc's centre. The tolerance is one texel's diagonal.
  double u = (firstHalf + 0.5) / 4 - 10;
  EXPECT_NEAR(std::hypot(u + 2, u + 2), 8, 0.25 * std::sqrt(2.0));
  // The picture is symmetric both ways.
  for (int y = 0; y < 80; y += 7)
    for (int x = 0; x < 80; x += 3) ASSERT_EQ(fill.AlphaAt(x, y), fill.AlphaAt(79 - x, 79 - y)) << x << "," << y;

  ZvRoundImage ring = ZvRound::BuildPixels(8, 2, false);  // ring 2 units wide = 8 texels
  EXPECT_EQ(ring.AlphaAt(40, 40), 0);
  EXPECT_EQ(ring.AlphaAt(3, 40), 255);
  EXPECT_EQ(ring.AlphaAt(7, 40), 255);
  // Texels 0 to 7 make up the 2-unit band at 4 texels per unit, so 8 is the first one in the hole.
  EXPECT_EQ(ring.AlphaAt(8, 40), 0);
  EXPECT_EQ(ring.AlphaAt(0, 0), 0);

  // A border as wide as the radius leaves square inner corners: side 16, inner half side 2.
  ZvRoundImage square = ZvRound::BuildPixels(4, 6, false);
  // The border of 6 outweighs the radius of 4 here: 2 * (6 + 2) = 16 units, times 4.
  ASSERT_EQ(square.width, 64);
  EXPECT_EQ(square.AlphaAt(24, 24), 0);    // just inside the inner corner (-1.875, -1.875)
  // Its centre is at 23.5 / 4 - 8 = -2.125, beyond the inner half side of 2.
  EXPECT_EQ(square.AlphaAt(23, 23), 255);  // just outside it
}

TEST(ZvRound, DiscGlowTriangleTexels) {
  ZvRoundImage disc = ZvRound::CirclePixels();
  ASSERT_EQ(disc.width, 64);
  EXPECT_EQ(disc.AlphaAt(32, 32), 255);
  EXPECT_EQ(disc.AlphaAt(0, 0), 0);
  EXPECT_EQ(disc.AlphaAt(63, 63), 0);
  EXPECT_NEAR(disc.AlphaAt(0, 32), 127, 4);  // the rim is half covered
  EXPECT_FLOAT_EQ(disc.pixelsPerUnit, 100);
  EXPECT_EQ(disc.border, 0);
  EXPECT_EQ(disc.name, "");

  ZvRoundImage glow = ZvRound::GlowPixels();
  ASSERT_EQ(glow.width, 96);
  // An even side has no middle texel. This one's centre is about 0.7 texels off, so the cubic
  // falloff gives around 244, not 255.
  EXPECT_GT(glow.AlphaAt(48, 48), 240);
  EXPECT_EQ(glow.AlphaAt(0, 0), 0);
  EXPECT_EQ(glow.AlphaAt(0, 48), 0);
  EXPECT_NEAR(glow.AlphaAt(72, 48), 32, 3);  // halfway out: (1/2)^3 of full
  EXPECT_LT(glow.AlphaAt(60, 48), glow.AlphaAt(54, 48));

  ZvRoundImage tri = ZvRound::TriPixels();
  ASSERT_EQ(tri.width, 48);
  EXPECT_EQ(tri.name, "ZvRoundTri");
  // Row 0 is the top row for AlphaAt. The apex is two texels wide because 48 columns have no
  // single middle one.
  for (int x = 0; x < 48; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(tri.AlphaAt(x, 47), 255);                            // base along the bottom edge
    EXPECT_EQ(tri.AlphaAt(x, 0), 0);                               // nothing in the top row
    EXPECT_EQ(tri.AlphaAt(x, 1), (x == 23 || x == 24) ? 255 : 0);  // the apex, top centre
  }
}

// Alpha of the arc picture at the texel nearest to angle `deg` on its mid radius.
int ArcAlphaAt(const ZvRoundImage& img, double mid, double deg) {
  // g is texels per unit and half is half the side in units. Angles run counterclockwise from the
  // right with y up, while rows count down, so y is subtracted. At 4 texels per unit and a width
  // of 88, half is 11, and 0 degrees on radius 9 lands on texel (80, 44).
  double g = img.pixelsPerUnit / 100, half = img.width / g / 2;
  double x = mid * std::cos(deg * std::numbers::pi / 180), y = mid * std::sin(deg * std::numbers::pi / 180);
  return img.AlphaAt(int((x + half) * g), int((half - y) * g));
}

TEST(ZvRound, ArcCoversItsAngles) {
  // The sweep ends at 125 + 290 - 360 = 55, leaving a gap from 55 to 125 degrees. The probes keep
  // at least 5 degrees from both ends so that softened edges can't affect them, and radius 9 is
  // the middle of the band from 8 to 10.
  ZvRoundImage arc = ZvRound::ArcPixels(10, 2, 125, 290);  // 125 through 360 and on to 55
  ASSERT_EQ(arc.width, 88);
  EXPECT_EQ(arc.name, "ZvRoundArc");
  EXPECT_EQ(arc.border, 0);
  for (double deg : {130.0, 180.0, 270.0, 359.0, 0.0, 30.0, 50.0}) {
    SCOPED_TRACE(deg);
    EXPECT_EQ(ArcAlphaAt(arc, 9, deg), 255);
  }
  for (double deg : {60.0, 90.0, 120.0}) {
    SCOPED_TRACE(deg);
    EXPECT_EQ(ArcAlphaAt(arc, 9, deg), 0);
  }
  EXPECT_EQ(arc.AlphaAt(44, 44), 0);  // the hole in the middle

  // Two argument lists, in the order radius, width, start, sweep, that must give identical texels
  // once out-of-range values are brought into range.
  struct Same {
    float a[4], b[4];
  };
  // Starts wrap both ways: 485 - 360 and -235 + 360 are both 125.
  const Same same[] = {
      {{100, 2, 0, 400}, {100, 2, 0, 359}},                                       // sweep clamped to 359
      {{100, 2, 0, 0}, {100, 2, 0, 1}},                                           // and raised to 1
      {{0.3f, 2, 0, 90}, {1, 2, 0, 90}},                                          // radius raised to 1
      {{10, 2, 485, 90}, {10, 2, 125, 90}},                                       // start taken modulo 360
      {{10, 2, -235, 90}, {10, 2, 125, 90}}, {{10, 90, 0, 90}, {10, 64, 0, 90}},  // width clamped to 64
  };
  for (const auto& c : same) {
    SCOPED_TRACE(testing::Message() << c.a[0] << "," << c.a[1] << "," << c.a[2] << "," << c.a[3]);
    EXPECT_EQ(ZvRound::ArcPixels(c.a[0], c.a[1], c.a[2], c.a[3]).rgba,
              ZvRound::ArcPixels(c.b[0], c.b[1], c.b[2], c.b[3]).rgba);
  }
  // Guards the comparisons above: they would also pass if the sweep were ignored altogether.
  EXPECT_NE(ZvRound::ArcPixels(100, 2, 0, 359).rgba, ZvRound::ArcPixels(100, 2, 0, 300).rgba);
}

TEST(ZvRound, NearestRoundsHalvesToEven) {
  // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, whereas std::round would give 3 for
  // 2.5. A result of -0.0 for -0.5 still compares equal to 0.
  const std::pair<double, double> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},   {-0.5, 0},
                                             {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7}};
  for (auto [in, out] : cases) EXPECT_EQ(ZvRound::Nearest(in), out) << in;
}

TEST(ZvRound, CacheKeysTellShapesApart) {
  struct FillPair {
    float a, b;
    bool same;
  };
  // Radii count in hundredths: 8.004 rounds to 800 like 8, and 8.006 to 801. 0.125 is a tie at
  // 12.5 and goes to the even 12, the same as 0.12. Negative and NaN radii share the key of 0,
  // which matters because NaN never equals itself.
  for (auto c : {FillPair{8, 8.004f, true}, FillPair{8, 8.006f, false}, FillPair{-2, 0, true}, FillPair{NAN, 0, true},
                 FillPair{0.125f, 0.12f, true}, FillPair{28, 28.01f, false}}) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(ZvRound::FillKey(c.a) == ZvRound::FillKey(c.b), c.same);
  }
  struct RingPair {
    float ra, ba, rb, bb;
    bool same;
  };
  // Packing as radius hundredths * 1000 + border hundredths would give 800 * 1000 + 1200 and 801 *
  // 1000 + 200, both 801200. Borders are clamped to 0.5..64 before they are compared, so values
  // outside that range share the key of the limit.
  for (auto c : {RingPair{8, 12, 8.01f, 2, false},  // would share one packed number
                 RingPair{8, 0.2f, 8, 0.5f, true}, RingPair{8, 100, 8, 64, true}, RingPair{6, 1.5f, 6, 1.5f, true},
                 RingPair{6, 1.5f, 6, 1.51f, false}, RingPair{1, 0, 0.99f, 1000, false}}) {
    SCOPED_TRACE(testing::Message() << c.ra << "/" << c.ba << " vs " << c.rb << "/" << c.bb);
    EXPECT_EQ(ZvRound::RingKey(c.ra, c.ba) == ZvRound::RingKey(c.rb, c.bb), c.same);
  }
  struct ArcPair {
    float a[4], b[4];
    bool same;
  };
  // In the first pair, start * 10 + sweep comes to 1540 on both sides. The others show that radii
  // count in hundredths, starts in whole degrees, and that clamping and wrapping happen before the
  // key is made, so equal pictures share one.
  for (auto c :
       {ArcPair{{10, 2, 125, 290}, {10, 2, 154, 0}, false},  // would share one packed number
        ArcPair{{10, 2, 125, 290}, {10.001f, 2, 125.2f, 290}, true}, ArcPair{{0.3f, 2, 0, 90}, {1, 2, 0, 90}, true},
        ArcPair{{10, 2, 485, 90}, {10, 2, 125, 90}, true}, ArcPair{{10, 1, 0, 90}, {10, 0.2f, 0, 90}, true},
        ArcPair{{10, 2, 0, 90}, {10, 2, 0, 91}, false}, ArcPair{{2, 10, 0, 90}, {2.1f, 0, 0, 90}, false}}) {
    SCOPED_TRACE(testing::Message() << c.a[0] << "," << c.a[1] << "," << c.a[2] << "," << c.a[3]);
    EXPECT_EQ(ZvRound::ArcKey(c.a[0], c.a[1], c.a[2], c.a[3]) == ZvRound::ArcKey(c.b[0], c.b[1], c.b[2], c.b[3]),
              c.same);
  }
}

}  // namespace

namespace {

TEST(ZvRoundSprites, CachedByExactKeys) {
  // Comparing the returned pointers shows whether the cache handed out the same sprite or made
  // another.
  auto first = ZvRound::Fill(8);
  EXPECT_EQ(ZvRound::Fill(8.004f), first);
  EXPECT_NE(ZvRound::Fill(8), ZvRound::Fill(8.006f));
  EXPECT_EQ(ZvRound::Fill(-1), ZvRound::Fill(0));
  EXPECT_NE(ZvRound::Ring(8, 12), ZvRound::Ring(8.01f, 2));
  EXPECT_EQ(ZvRound::Ring(8, 0.2f), ZvRound::Ring(8, 0.5f));
  EXPECT_NE(ZvRound::Arc(10, 2, 125, 290), ZvRound::Arc(10, 2, 154, 0));
  EXPECT_EQ(ZvRound::Arc(10, 2, 125, 290), ZvRound::Arc(10, 2, 125, 290));
  EXPECT_EQ(ZvRound::Circle(), ZvRound::Circle());
  EXPECT_NE(ZvRound::Build(8, 0, true), ZvRound::Fill(8));  // Build always makes a new one
  // The two shapes behind a colliding pair really differ.
  EXPECT_NE(ZvRound::Ring(8, 12)->Border(), ZvRound::Ring(8.01f, 2)->Border());
}

TEST(ZvRoundSprites, SpritesCarryTheirPictures) {
  auto fill = ZvRound::Fill(8);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->GetTexture()->Width(), 80);
  EXPECT_FLOAT_EQ(fill->PixelsPerUnit(), 400);
  EXPECT_EQ(fill->Border(), (platform::Borders{36, 36, 36, 36}));
  EXPECT_EQ(fill->Pivot(), platform::Vec2(0.5f, 0.5f));
  EXPECT_EQ(ZvRound::NameOf(fill.get()), "ZvRoundFill_8");
  EXPECT_EQ(ZvRound::NameOf(ZvRound::Ring(6, 1.5f).get()), "ZvRoundRing_6_1.5");
  // A picture without a name gives an empty string here, not an error.
  EXPECT_EQ(ZvRound::NameOf(ZvRound::Circle().get()), "");
  EXPECT_EQ(ZvRound::NameOf(ZvRound::Build(3, 1, false).get()), "ZvRoundRing_3_1");
  EXPECT_EQ(ZvRound::Circle()->Border(), platform::Borders{});
  const auto& tex = *fill->GetTexture();
  // The solid part is pure white, so its shade can come entirely from the colour set on the image.
  EXPECT_EQ(tex.PixelAt(40, 40), platform::Color::White());
  EXPECT_EQ(tex.PixelAt(0, 0).a, 0);
  // Texture texel (0, 0) is the bottom-left one: the triangle's base is at the bottom.
  const auto& tri = *ZvRound::Tri()->GetTexture();
  EXPECT_EQ(tri.PixelAt(0, 0).a, 1);
  // Texture row 47 is picture row 0, the empty top row; row 46 is picture row 1 with the apex. A
  // missing flip between the two row orders would fail here.
  EXPECT_EQ(tri.PixelAt(24, 47).a, 0);
  EXPECT_EQ(tri.PixelAt(24, 46).a, 1);
  EXPECT_EQ(ZvRound::NameOf(ZvRound::Tri().get()), "ZvRoundTri");
  // Unequal sides show that width and height aren't swapped.
  auto tex2 = ZvRound::NewTex(5, 7);
  ASSERT_TRUE(tex2);
  EXPECT_EQ(std::make_pair(tex2->Width(), tex2->Height()), std::make_pair(5, 7));
  EXPECT_EQ(tex2->PixelAt(2, 2).a, 0);
}

}  // namespace

namespace {

TEST(ZvRoundMaskMesh, OutlineAndFan) {
  platform::UiMeshData mesh;
  const platform::Rect rect(-50, -20, 100, 40);
  // Each corner gets 25 points, 24 steps of 3.75 degrees, around one centre vertex. The arcs start
  // at vertices 1, 26, 51 and 76, going counterclockwise from the bottom left.
  ZvRoundMask::BuildMesh(mesh, rect, 30);  // rounds with 20, half the height
  ASSERT_EQ(mesh.vertices.size(), 1u + 4 * 25);
  ASSERT_EQ(mesh.indices.size(), 3u * 100);
  EXPECT_EQ(mesh.vertices[0].position, platform::Vec2(0, 0));
  auto near = [](platform::Vec2 got, platform::Vec2 want) {
    return std::fabs(got.x - want.x) < 1e-3f && std::fabs(got.y - want.y) < 1e-3f;
  };
  EXPECT_TRUE(near(mesh.vertices[1].position, {-50, 0}));     // bottom left arc starts at 180 degrees
  EXPECT_TRUE(near(mesh.vertices[25].position, {-30, -20}));  // and ends at 270
  EXPECT_TRUE(near(mesh.vertices[26].position, {30, -20}));   // bottom right
  EXPECT_TRUE(near(mesh.vertices[51].position, {50, 0}));     // top right starts at 0
  EXPECT_TRUE(near(mesh.vertices[100].position, {-50, 0}));   // top left ends at 180
  double a = 225 * std::numbers::pi / 180;                    // the middle of the bottom-left arc
  // Vertex 13 is 12 steps into the first arc: 180 + 12 * 3.75 = 225 degrees.
  EXPECT_TRUE(near(mesh.vertices[13].position, {float(-30 + 20 * std::cos(a)), float(0 + 20 * std::sin(a))}));
  // A fan: every triangle starts at the centre and the last one closes on the first outline point.
  for (size_t t = 0; t < 100; ++t) {
    EXPECT_EQ(mesh.indices[t * 3], 0u);
    EXPECT_EQ(mesh.indices[t * 3 + 1], t + 1);
  }
  EXPECT_EQ(mesh.indices.back(), 1u);

  // A radius this small falls back to a centre and four plain corners. The mesh is reused from the
  // call before, so the exact sizes also show that BuildMesh replaces the old content instead of
  // adding to it.
  for (float radius : {0.0f, 0.01f, -5.0f}) {
    SCOPED_TRACE(radius);
    ZvRoundMask::BuildMesh(mesh, rect, radius);
    ASSERT_EQ(mesh.vertices.size(), 5u);
    EXPECT_EQ(mesh.vertices[1].position, platform::Vec2(-50, -20));
    EXPECT_EQ(mesh.vertices[3].position, platform::Vec2(50, 20));
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
  }
  // A rectangle with almost no width leaves nothing to draw, and the quad from the previous call
  // must be gone too.
  ZvRoundMask::BuildMesh(mesh, platform::Rect(0, 0, 0.01f, 40), 5);
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.indices.empty());
}

class ZvRoundMaskTest : public UiTest {};

TEST_F(ZvRoundMaskTest, ClipsChildrenToRoundedCorners) {
  // With a black background, a cut corner can be told from the red child.
  canvas->SetClearColor(platform::Color::Black());
  platform::UiObject* clip = Root()->AddChild("BgClip");
  clip->SetSizeDelta({200, 100});  // centred in the 400 x 300 canvas: x 100..300, y 100..200 from the top
  // ZvRoundMask supplies the rounded shape and UiMask clips the children to it;
  // SetShowGraphic(false) keeps the shape itself from being drawn.
  auto* mask = clip->AddComponent<ZvRoundMask>();
  mask->SetRadius(40);
  clip->AddComponent<platform::UiMask>()->SetShowGraphic(false);
  platform::UiObject* bg = clip->AddChild("Bg");
  bg->Stretch();
  bg->AddComponent<platform::UiImage>()->SetColor(platform::Color(1, 0, 0, 1));

  EXPECT_TRUE(NearColor(hooks->PixelAt({200, 150}), {1, 0, 0, 1}));  // centre
  EXPECT_TRUE(NearColor(hooks->PixelAt({103, 150}), {1, 0, 0, 1}));  // left edge, middle
  // The corner's arc is centred at (140, 140). This point is 38 * 1.41 = 53.7 away, outside the
  // radius of 40, while (130, 130) is only 14 away.
  EXPECT_TRUE(NearColor(hooks->PixelAt({102, 102}), {0, 0, 0, 1}));  // cut corner
  EXPECT_TRUE(NearColor(hooks->PixelAt({297, 197}), {0, 0, 0, 1}));
  EXPECT_TRUE(NearColor(hooks->PixelAt({130, 130}), {1, 0, 0, 1}));  // inside the arc
  // Hit testing has to follow the rounded outline as well, or the invisible corner would still
  // take touches.
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({102, 102})), nullptr);
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({200, 150})), bg);

  // Rendering clears the dirty flag left by the setup; without it the IsDirty check below couldn't
  // tell whether SetRadius did anything.
  canvas->Render();
  mask->SetRadius(40.00001f);  // about equal: nothing to rebuild
  EXPECT_FALSE(canvas->IsDirty());
  mask->SetRadius(0);
  EXPECT_TRUE(canvas->IsDirty());
  EXPECT_TRUE(NearColor(hooks->PixelAt({102, 102}), {1, 0, 0, 1}));  // square corners now
  clip->SetSizeDelta({100, 100});                                    // a new size rebuilds the mesh too
  // The box now spans x 150..250 and y 100..200, so radius 50 makes a circle around (200, 150).
  // Point (160, 110) is 56.6 from that centre and cut off; (200, 110) is 40 away and inside.
  mask->SetRadius(50);
  EXPECT_TRUE(NearColor(hooks->PixelAt({160, 110}), {0, 0, 0, 1}));  // a circle now
  EXPECT_TRUE(NearColor(hooks->PixelAt({200, 110}), {1, 0, 0, 1}));
}

}  // namespace

namespace {

// A scene for people to look at: Chinese text in several families on rounded cards, every
// generated shape, a rounded mask and the toast. Written to the build folder.
class ZvShapesScene : public testing::Test {
 protected:
  // The runtime is started before any canvas exists, and fonts are taken from the test fixtures.
  void SetUp() override {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    ZvFont::SetFacts(nullptr);
    ZvFont::SetFontsDir(std::string(ZV_PANEL_FIXTURES) + "/Fonts");
  }
  // The fonts folder is static state, so it is put back for tests that run later in this process.
  void TearDown() override { ZvFont::SetFontsDir(""); }
  // An object placed by its top-left corner, y down, as a designer measures.
  static platform::UiObject* Place(platform::UiObject* parent, const char* name, float x, float y, float w, float h) {
    platform::UiObject* o = parent->AddChild(name);
    o->SetAnchors({0, 1}, {0, 1});
    o->SetPivot({0, 1});
    // UI coordinates grow upwards from the top-left anchor, so a distance down becomes a negative
    // y.
    o->SetAnchoredPosition({x, -y});
    o->SetSizeDelta({w, h});
    return o;
  }
  static platform::UiImage* Shape(platform::UiObject* o, std::shared_ptr<platform::Sprite> sprite,
                                  platform::Color color, bool sliced) {
    auto* img = o->AddComponent<platform::UiImage>();
    img->SetSprite(std::move(sprite));
    // Sliced keeps the corners at their own size while the middle stretches; Simple scales the
    // whole picture, which suits the disc, glow, triangle and arc.
    img->SetType(sliced ? platform::UiImage::Type::Sliced : platform::UiImage::Type::Simple);
    img->SetColor(color);
    return img;
  }
};

TEST_F(ZvShapesScene, RendersChineseTextAndShapes) {
  platform::UiCanvas canvas(1200, 720);
  canvas.SetClearColor(platform::Color(0.07f, 0.09f, 0.12f, 1));
  platform::UiTestHooks hooks(canvas);
  platform::UiObject* root = canvas.Root();

  const char* keys[] = {"notosanssc", "yahei", "songti", "kaiti", "heiti", "arial", "consola", "DejaVuSans"};
  float y = 24;
  for (const char* key : keys) {
    platform::UiObject* card = Place(root, "Card", 24, y, 560, 64);
    Shape(card, ZvRound::Fill(12), platform::Color(0.13f, 0.17f, 0.23f, 1), true);
    platform::UiObject* label = card->AddChild("Label");
    label->Stretch();
    label->SetOffsetMin({16, 0});
    auto* text = label->AddComponent<platform::UiText>();
    text->SetText(std::string(key) + "：控制面板 字体示例 Panel 123");
    ZvFontRef font = ZvFont::Apply(text, key, false, false);
    // The size is worked out from the font that was just applied, so Apply must come first.
    text->SetPixelSize(float(ZvFont::PadSize(font.get(), 34)));
    text->SetAlignment(platform::TextAnchor::MiddleLeft);
    text->SetColor(platform::Color(0.91f, 0.93f, 0.96f, 1));
    // Measured with the final text and size, so it has to follow both setters.
    float bias = ZvFont::VCenterBias(font.get(), text->Text(), text->PixelSize(), ZvFontStyle::Normal);
    if (std::fabs(bias) > 0.01f) {
      // Both offsets move by the same amount, which shifts the label without changing its size; a
      // positive bias moves it down.
      label->SetOffsetMin(label->OffsetMin() - platform::Vec2(0, bias));
      label->SetOffsetMax(label->OffsetMax() - platform::Vec2(0, bias));
    }
    // A 64-high card plus a gap of 12. The eighth card ends at 24 + 7 * 76 + 64 = 620, inside the
    // canvas height of 720.
    y += 76;
  }

  const platform::Color blue(0.24f, 0.74f, 0.96f, 1), white(1, 1, 1, 1);
  Shape(Place(root, "Fill8", 620, 24, 260, 90), ZvRound::Fill(8), blue, true);
  Shape(Place(root, "Fill40", 900, 24, 260, 90), ZvRound::Fill(40), platform::Color(0.3f, 0.8f, 0.5f, 1), true);
  Shape(Place(root, "Ring", 620, 140, 260, 90), ZvRound::Ring(16, 3), white, true);
  // The border is wider than the radius, so the hole has square corners.
  Shape(Place(root, "RingThick", 900, 140, 260, 90), ZvRound::Ring(6, 12), blue, true);
  Shape(Place(root, "Circle", 640, 270, 64, 64), ZvRound::Circle(), white, false);
  Shape(Place(root, "Glow", 740, 254, 96, 96), ZvRound::Glow(), platform::Color(1, 0.8f, 0.2f, 1), false);
  Shape(Place(root, "Tri", 870, 278, 48, 48), ZvRound::Tri(), white, false);
  platform::UiObject* arc = Place(root, "Arc", 960, 250, 100, 100);
  Shape(arc, ZvRound::Arc(40, 6, 125, 290), white, false);
  // Replaces the 100 x 100 box with the sprite's own size, so the arc isn't scaled; the top-left
  // corner stays where Place put it.
  arc->GetComponent<platform::UiImage>()->SetNativeSize();

  // An image layer clipped to rounded corners.
  platform::UiObject* clip = Place(root, "BgClip", 620, 380, 540, 200);
  clip->AddComponent<ZvRoundMask>()->SetRadius(36);
  clip->AddComponent<platform::UiMask>()->SetShowGraphic(false);
  // Six stripes of 90 fill the 540-wide clip exactly, so the first and last ones reach the rounded
  // corners.
  for (int i = 0; i < 6; ++i) {
    platform::UiObject* stripe = Place(clip, "Stripe", float(i * 90), 0, 90, 200);
    stripe->AddComponent<platform::UiImage>()->SetColor(platform::Color(0.2f + 0.13f * i, 0.35f, 0.9f - 0.12f * i, 1));
  }

  ZvToast toast(root);
  toast.Toast("已进入缩放模式（单指拖动 / 双指捏合缩放）", 3);
  // Moves time on a little so that the toast is showing when the picture is taken.
  canvas.Tick(0.1, 0.1);

  EXPECT_TRUE(NearColor(hooks.PixelAt({672, 302}), white));                // disc centre
  // Only 2 in from the clip's corner, 48 from the arc's centre at (656, 416) and so beyond the
  // radius of 36: the background must show.
  EXPECT_TRUE(NearColor(hooks.PixelAt({622, 382}), canvas.ClearColor()));  // masked corner
  // Lies in stripe 0, which covers x 620 to 710.
  EXPECT_TRUE(NearColor(hooks.PixelAt({660, 480}), platform::Color(0.2f, 0.35f, 0.9f, 1)));
  std::string err;
  const std::string path = std::string(ZV_SCENE_PNG);
  ASSERT_TRUE(hooks.SavePng(path, &err)) << err;
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
