// Rendered pixels: nine-slice by borders and pixels per unit, tint, fill, alpha, masks, dirty flag.
#include <vector>

#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiText.h"
#include "support/UiTestSupport.h"

using namespace platform;

namespace {
const Color kRed(1, 0, 0), kGreen(0, 1, 0), kBlue(0, 0, 1), kBlack(0, 0, 0), kWhite(1, 1, 1);

// 30x30 texels: 10-texel corners red, edges green, centre blue.
std::shared_ptr<Texture> NineTexture() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      // Texel (5, 5) is on both edges and so a corner, (15, 5) is on one, and (15, 15) on neither.
      // The pattern is symmetric, so it does not matter whether rows run from the top or the
      // bottom.
      bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
      Color c = edgeX && edgeY ? kRed : (edgeX || edgeY) ? kGreen : kBlue;
      px.insert(px.end(), {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), 255});
    }
  std::string err;
  auto t = Texture::FromRgba32(30, 30, px, &err);
  // ASSERT macros need a function returning void, so a failure is only recorded here and the null
  // texture still goes back to the caller.
  EXPECT_TRUE(t) << err;
  return t;
}

}  // namespace

class PaintTest : public UiTest {
 protected:
  // An object whose rectangle spans canvas x 100..300 and, measured from the top, y 50..150.
  UiObject* Placed(const char* name) {
    UiObject* o = Root()->AddChild(name);
    // Anchors and pivot all sit at the top-left corner, so a negative y position moves down from
    // the top. As the anchors coincide, the size delta is the actual size.
    o->SetAnchors({0, 1}, {0, 1});
    o->SetPivot({0, 1});
    o->SetAnchoredPosition({100, -50});
    o->SetSizeDelta({200, 100});
    return o;
  }
};

// A border of 10 texels is drawn 10 * 100 / ppu pixels wide: 10 at 100, 20 at 50 and 5 at 200.
// That is why (15, 15) is still corner red at 50, while (7, 3) is already edge green at 200.
TEST_F(PaintTest, NineSliceKeepsCornersAtBorderSizeScaledByPixelsPerUnit) {
  struct Probe {
    float ppu;
    Vec2 at;  // offset from the rectangle's top-left
    Color want;
  };
  const Probe probes[] = {
      {100, {5, 5}, kRed},    {100, {15, 5}, kGreen}, {100, {100, 5}, kGreen}, {100, {100, 50}, kBlue},
      {100, {195, 95}, kRed}, {100, {5, 50}, kGreen}, {50, {15, 15}, kRed},    {50, {25, 15}, kGreen},
      {50, {100, 50}, kBlue}, {200, {3, 3}, kRed},    {200, {7, 3}, kGreen},
  };
  auto tex = NineTexture();
  for (const auto& pr : probes) {
    SCOPED_TRACE(testing::Message() << "ppu " << pr.ppu << " at " << pr.at.x << "," << pr.at.y);
    UiObject* o = Placed("nine");
    auto* img = o->AddComponent<UiImage>();
    img->SetSprite(Sprite::Create(tex, Rect(0, 0, 30, 30), {0.5f, 0.5f}, pr.ppu, Borders{10, 10, 10, 10}));
    img->SetType(UiImage::Type::Sliced);
    EXPECT_TRUE(NearColor(hooks->PixelAt(Vec2(100, 50) + pr.at), pr.want));
    // Each probe starts from an empty canvas: Destroy detaches the object, and the frame then
    // frees it.
    o->Destroy();
    Frame();
  }
}

TEST_F(PaintTest, ColourMultipliesAndAlphaGroupsFadeChildren) {
  auto white = Sprite::Whole(Texture::Filled(8, 8, kWhite));
  UiObject* o = Placed("tinted");
  auto* img = o->AddComponent<UiImage>();
  // On a white sprite the pixel shows the tint itself.
  img->SetSprite(white);
  img->SetColor(Color(1, 0.5f, 0, 1));
  EXPECT_TRUE(NearColor(hooks->PixelAt({150, 100}), Color(1, 0.5f, 0, 1)));

  // The nine-slice sprite tinted green keeps only its green channel: red corners go black.
  img->SetSprite(Sprite::Create(NineTexture(), Rect(0, 0, 30, 30), {0.5f, 0.5f}, 100, Borders{10, 10, 10, 10}));
  img->SetType(UiImage::Type::Sliced);
  img->SetColor(Color(0, 1, 0, 1));
  EXPECT_TRUE(NearColor(hooks->PixelAt({105, 55}), kBlack));
  EXPECT_TRUE(NearColor(hooks->PixelAt({200, 55}), kGreen));

  // The tint goes back to white so that the group's alpha is the only thing changing the pixel.
  // Half-opaque green over the black background gives 0.5 green. The group also fades the graphic
  // on its own object.
  img->SetColor(kWhite);
  o->AddComponent<UiAlphaGroup>()->SetAlpha(0.5f);
  EXPECT_TRUE(NearColor(hooks->PixelAt({200, 55}), Color(0, 0.5f, 0, 1)));
}

TEST_F(PaintTest, FilledImagesCoverOnlyTheirAmount) {
  struct FillCase {
    UiImage::FillMethod method;
    int origin;
    // The lit point must show the white sprite and the dark one the black background.
    Vec2 lit, dark;  // offsets from the top-left
  };
  const FillCase cases[] = {
      {UiImage::FillMethod::Horizontal, 0, {20, 50}, {180, 50}},
      {UiImage::FillMethod::Horizontal, 1, {180, 50}, {20, 50}},
      {UiImage::FillMethod::Vertical, 0, {100, 90}, {100, 10}},
      {UiImage::FillMethod::Vertical, 1, {100, 10}, {100, 90}},
      // Half a clockwise turn from the bottom covers the left half.
      {UiImage::FillMethod::Radial360, 0, {20, 50}, {180, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << " origin " << c.origin);
    UiObject* o = Placed("fill");
    auto* img = o->AddComponent<UiImage>();
    img->SetSprite(Sprite::Whole(Texture::Filled(8, 8, kWhite)));
    img->SetType(UiImage::Type::Filled);
    img->SetFillMethod(c.method);
    // The meaning of the origin depends on the method: 0 is the left for Horizontal but the bottom
    // for Vertical and Radial360, and 1 is the right or the top.
    img->SetFillOrigin(c.origin);
    // Half of the 200x100 rectangle puts the boundary at x = 100 or y = 50, well away from the
    // sampled points.
    img->SetFillAmount(0.5f);
    EXPECT_TRUE(NearColor(hooks->PixelAt(Vec2(100, 50) + c.lit), kWhite));
    EXPECT_TRUE(NearColor(hooks->PixelAt(Vec2(100, 50) + c.dark), kBlack));
    o->Destroy();
    Frame();
  }
}

// The same oversized child is drawn under three kinds of mask, and the same four pixels are read
// each time. Only the pixel at x = 280 tells the rectangle from the two shaped masks.
TEST_F(PaintTest, MasksClipChildrenToRectangleMeshAndSpriteShape) {
  enum class Kind { Rect, Mesh, Sprite };
  for (Kind kind : {Kind::Rect, Kind::Mesh, Kind::Sprite}) {
    SCOPED_TRACE(int(kind));
    UiObject* m = Placed("mask");
    if (kind == Kind::Rect) {
      // The rectangle mask needs no graphic, while the other two take their shape from the graphic
      // on the same object.
      m->AddComponent<UiRectMask>();
    } else if (kind == Kind::Mesh) {
      // Left half of the rectangle only.
      auto* mesh = m->AddComponent<UiMesh>();
      // The callback receives the object's rectangle and builds a quad from its left edge to its
      // centre line, as two triangles sharing the diagonal between vertices 0 and 2.
      mesh->SetPopulate([](UiMeshData& d, const Rect& r) {
        d.AddVertex(r.Min(), kWhite);
        d.AddVertex({r.x, r.YMax()}, kWhite);
        d.AddVertex({r.Center().x, r.YMax()}, kWhite);
        d.AddVertex({r.Center().x, r.y}, kWhite);
        d.AddTriangle(0, 1, 2);
        d.AddTriangle(2, 3, 0);
      });
      // The mesh still shapes the clip but is not drawn itself, so what shows inside comes from
      // the child.
      m->AddComponent<UiMask>()->SetShowGraphic(false);
    } else {
      // Sprite opaque on its left half only.
      std::vector<uint8_t> px;
      // Four texels stretch over 200 pixels, 50 each, so the alpha drops to zero halfway, at
      // canvas x = 200.
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px.insert(px.end(), {255, 255, 255, uint8_t(x < 2 ? 255 : 0)});
      auto* img = m->AddComponent<UiImage>();
      img->SetSprite(Sprite::Whole(Texture::FromRgba32(4, 4, px, nullptr)));
      m->AddComponent<UiMask>()->SetShowGraphic(false);
    }
    UiObject* child = m->AddChild("child");
    // Centred on the mask, the child spans x -100..500 and covers the whole canvas, so a black
    // pixel below can only come from clipping.
    child->SetSizeDelta({600, 600});  // far larger than the mask
    child->AddComponent<UiImage>()->SetColor(kRed);
    EXPECT_TRUE(NearColor(hooks->PixelAt({120, 100}), kRed));
    EXPECT_TRUE(NearColor(hooks->PixelAt({50, 100}), kBlack));  // outside the mask's rectangle
    EXPECT_TRUE(NearColor(hooks->PixelAt({150, 20}), kBlack));
    // The shaped masks cut the right half away; the rectangle keeps it.
    EXPECT_TRUE(NearColor(hooks->PixelAt({280, 100}), kind == Kind::Rect ? kRed : kBlack));
    m->Destroy();
    Frame();
  }
}

TEST_F(PaintTest, MeshColoursBlendBetweenVerticesAndMultiplyByTheGraphicColour) {
  UiObject* o = Placed("mesh");
  auto* mesh = o->AddComponent<UiMesh>();
  // Left edge red, right edge blue.
  mesh->SetPopulate([](UiMeshData& d, const Rect& r) {
    d.AddVertex(r.Min(), kRed);
    d.AddVertex({r.x, r.YMax()}, kRed);
    d.AddVertex(r.Max(), kBlue);
    d.AddVertex({r.XMax(), r.y}, kBlue);
    d.AddTriangle(0, 1, 2);
    d.AddTriangle(2, 3, 0);
  });
  // The samples sit just inside the edges: x = 102 is already 1% of the way to blue and x = 297 is
  // 1.5% short of it, hence the wider tolerance.
  EXPECT_TRUE(NearColor(hooks->PixelAt({102, 100}), kRed, 8));
  EXPECT_TRUE(NearColor(hooks->PixelAt({200, 100}), Color(0.5f, 0, 0.5f), 8));
  EXPECT_TRUE(NearColor(hooks->PixelAt({297, 60}), kBlue, 8));
  // A white graphic colour leaves the hue alone, and its half alpha over black halves the red.
  mesh->SetColor(Color(1, 1, 1, 0.5f));
  EXPECT_TRUE(NearColor(hooks->PixelAt({102, 100}), Color(0.5f, 0, 0), 8));
  // One colour everywhere takes the plain fill path.
  mesh->SetPopulate(nullptr);
  // Without a populate function the mesh fills its whole rectangle with the graphic's colour.
  mesh->SetColor(kGreen);
  EXPECT_TRUE(NearColor(hooks->PixelAt({200, 100}), kGreen));
}

TEST_F(PaintTest, PaintsOnlyAfterAChange) {
  UiObject* o = Placed("t");
  auto* text = o->AddComponent<UiText>();
  text->SetText("Hello");
  text->SetPixelSize(40);
  text->SetColor(kWhite);
  // Render returns whether it painted. This first call uses up the changes made while setting up,
  // so the count taken next is a fair baseline.
  ASSERT_TRUE(canvas->Render());
  uint64_t painted = canvas->PaintCount();
  // Ticking the canvas is not a change in itself, so frames alone must not cause a repaint.
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_FALSE(canvas->Render());
  }
  EXPECT_EQ(canvas->PaintCount(), painted);
  text->SetText("Hello");  // same value: still idle
  EXPECT_FALSE(canvas->Render());
  text->SetText("World");
  EXPECT_TRUE(canvas->Render());
  // Ink lies inside the rectangle, at the top-left for the default alignment.
  Rect ink = text->InkBounds();
  // Both rectangles are in the object's local space with y up, so the top edge is YMax.
  Rect local = o->LocalRect();
  EXPECT_GT(ink.width, 40);
  EXPECT_GT(ink.height, 15);
  EXPECT_GE(ink.x, local.x);
  EXPECT_LE(ink.YMax(), local.YMax());
  // The ink starts within 20 units of the top of a box 100 high, which text aligned to the bottom
  // would not.
  EXPECT_GT(ink.YMax(), local.YMax() - 20);
}
