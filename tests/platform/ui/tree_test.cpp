// Content layout, mesh-shaped hit clipping, raw image UVs, keys and the test hooks' outputs.
#include <QImage>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/gfx/Texture.h"
#include "platform/ui/UiContentLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiText.h"
#include "support/UiTestSupport.h"

using namespace platform;

using TreeTest = UiTest;

TEST_F(TreeTest, ContentLayoutFitsChildrenWithPaddingAndCentresThem) {
  UiObject* bubble = Root()->AddChild("bubble");
  auto* layout = bubble->AddComponent<UiContentLayout>();
  // The first two numbers pad the width and the last two the height.
  layout->SetPadding({28, 28, 12, 12});
  layout->SetSpacing(4);
  UiObject* a = bubble->AddChild("a");
  a->SetSizeDelta({50, 20});
  UiObject* b = bubble->AddChild("b");
  b->SetSizeDelta({30, 40});
  canvas->UpdateLayout();
  // The width is 28 + 50 + 4 + 30 + 28 = 140, with the spacing counted once between the two
  // children, and the height is 12 + 40 + 12 = 64, set by the taller child.
  EXPECT_EQ(bubble->LocalRect().Size(), Vec2(28 + 50 + 4 + 30 + 28, 12 + 40 + 12));
  Rect br = bubble->WorldRect();
  // `a` is 20 high in a row of 40, so it sits 10 above the padding. `b` starts after the width of
  // `a` and the spacing, 50 + 4 = 54.
  EXPECT_TRUE(RectNear(a->WorldRect(), Rect(br.x + 28, br.y + 12 + 10, 50, 20)));
  EXPECT_TRUE(RectNear(b->WorldRect(), Rect(br.x + 28 + 54, br.y + 12, 30, 40)));

  // A text child sizes by its preferred size; the layout follows text changes on the next frame.
  b->SetActive(false);
  // With `b` inactive its width and the spacing drop out, leaving the padding of 28 + 28 = 56 and
  // 12 + 12 = 24 around the text.
  auto* text = a->AddComponent<UiText>();
  text->SetText("hello");
  Frame();
  Vec2 pref = text->PreferredSize();
  EXPECT_EQ(bubble->LocalRect().Size(), Vec2(56 + pref.x, 24 + pref.y));
  text->SetText("hello, longer");
  Frame();
  EXPECT_GT(bubble->LocalRect().width, 56 + pref.x);
  // An idle frame after layout settles does not repaint.
  canvas->Render();
  // The Render just before used up the pending repaint, so a `true` from the next one could only
  // come from this idle frame.
  Frame();
  EXPECT_FALSE(canvas->Render());
}

TEST_F(TreeTest, MeshMaskClipsHitsToItsTriangles) {
  UiObject* m = Root()->AddChild("mask");
  m->SetSizeDelta({200, 200});  // centred: canvas x 100..300
  auto* mesh = m->AddComponent<UiMesh>();
  // One triangle: bottom-left, top-left, bottom-right.
  mesh->SetPopulate([](UiMeshData& d, const Rect& r) {
    // The vertices are built from the rectangle passed in, not from fixed numbers, so the shape
    // can be built again for another size.
    d.AddVertex(r.Min(), Color::White());
    d.AddVertex({r.x, r.YMax()}, Color::White());
    d.AddVertex({r.XMax(), r.y}, Color::White());
    d.AddTriangle(0, 1, 2);
  });
  m->AddComponent<UiMask>();
  UiObject* child = m->AddChild("child");
  // The child fills the mask, so both points below lie in its rectangle and only the triangle
  // decides between them.
  child->Stretch();
  child->AddComponent<UiImage>();
  // A point is inside while its fractions of the way across and up add up to at most 1: here about
  // 0.1 + 0.1, in the next line about 0.9 + 0.9.
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({120, 230})), child);   // near the bottom-left corner
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({280, 70})), nullptr);  // top-right half is cut
  // The mesh follows the rectangle's size.
  m->SetSizeDelta({400, 300});
  // This point lies outside the old 200 x 200 square, so a hit needs the triangle of the new size.
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({10, 290})), child);
  m->GetComponent<UiMask>()->SetEnabled(false);
  // This point is in the cut corner; it hits because a disabled mask clips nothing.
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({390, 10})), child);
}

TEST_F(TreeTest, RawImageShowsItsUvRectangle) {
  // 2x1 texture: left texel red, right texel blue.
  std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255};
  UiObject* o = Root()->AddChild("raw");
  o->Stretch();
  auto* raw = o->AddComponent<UiRawImage>();
  raw->SetTexture(Texture::FromRgba32(2, 1, px, nullptr));
  // The rectangle is in fractions of the texture, so x = 0.5 with width 0.5 picks the blue texel.
  // The probe is at the far left, which would be red if the whole texture were shown.
  raw->SetUvRect(Rect(0.5f, 0, 0.5f, 1));
  EXPECT_TRUE(NearColor(hooks->PixelAt({10, 150}), Color(0, 0, 1)));
  raw->SetUvRect(Rect(0, 0, 0.5f, 1));
  EXPECT_TRUE(NearColor(hooks->PixelAt({390, 150}), Color(1, 0, 0)));
}

TEST_F(TreeTest, KeysReachTheBackHandlerAndTheKeyHandler) {
  int backs = 0;
  std::string typed;
  canvas->onBack = [&] { ++backs; };
  canvas->onKey = [&](const UiKeyEvent& k) {
    if (k.key == UiKey::Text) typed += k.text;
    // pop_back removes one byte, which is enough for the ASCII letters typed here.
    if (k.key == UiKey::Backspace && !typed.empty()) typed.pop_back();
  };
  hooks->Key(UiKey::Text, "a");
  hooks->Key(UiKey::Text, "c");
  hooks->Key(UiKey::Backspace);
  hooks->Key(UiKey::Text, "b");
  // Back also passes through onKey, but the handler above ignores it, so `typed` stays "ab".
  hooks->Key(UiKey::Back);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(typed, "ab");
}

TEST_F(TreeTest, HooksDumpTheTreeAndWriteAPng) {
  UiObject* panel = Root()->AddChild("panel");
  // With anchors and pivot at the bottom-left corner, the anchored position is the corner of the
  // rectangle itself, so the dump must show 10, 20, 30, 40.
  panel->SetAnchors({0, 0}, {0, 0});
  panel->SetPivot({0, 0});
  panel->SetAnchoredPosition({10, 20});
  panel->SetSizeDelta({30, 40});
  panel->AddComponent<UiImage>()->SetColor(Color(1, 0, 0, 0.5f));
  UiObject* label = panel->AddChild("label");
  label->AddComponent<UiText>()->SetText("你好");
  // An inactive object has to stay in the dump, marked as such and with its components.
  label->SetActive(false);

  auto j = nlohmann::ordered_json::parse(hooks->DumpTree());
  EXPECT_EQ(j["screen"], nlohmann::ordered_json::array({kW, kH}));
  const auto& p = j["root"]["children"][0];
  EXPECT_EQ(p["name"], "panel");
  EXPECT_EQ(p["rect"], nlohmann::ordered_json::array({10.0, 20.0, 30.0, 40.0}));
  EXPECT_EQ(p["components"][0]["kind"], "Image");
  EXPECT_EQ(p["components"][0]["color"], nlohmann::ordered_json::array({1.0, 0.0, 0.0, 0.5}));
  const auto& l = p["children"][0];
  EXPECT_EQ(l["active"], false);
  EXPECT_EQ(l["components"][0]["text"], "你好");

  std::string path = ::testing::TempDir() + "ui_hooks_frame.png";
  std::string err;
  ASSERT_TRUE(hooks->SavePng(path, &err)) << err;
  QImage back(QString::fromStdString(path));
  ASSERT_EQ(back.size(), QSize(kW, kH));
  // Half-transparent red over the black clear colour, y flipped: bottom-left area.
  QColor c = back.pixelColor(20, kH - 30);
  // Red 255 at alpha 0.5 over black gives about 128. The probe is 30 above the bottom, within the
  // panel's span of 20 to 60.
  EXPECT_NEAR(c.red(), 128, 3);
  EXPECT_EQ(c.green(), 0);
  std::remove(path.c_str());
  // A path that cannot be written must give `false`; the file written above is already removed.
  EXPECT_FALSE(hooks->SavePng("/nonexistent-dir/x.png", &err));
}
