// What each kind of change repaints: only its old and new place, controls only themselves, a
// live picture only itself and what lies over it, and every such repaint equal to a full one.
#include <QImage>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiDropdown.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiRawImage.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "support/UiTestSupport.h"

using namespace platform;

namespace {

// An image that counts how often it is painted.
class CountedImage : public UiImage {
 public:
  // Counts first, then paints as usual. Tests compare the count before and after a change to tell
  // whether this layer was drawn at all, which pixels alone cannot show for a covered tile.
  void Paint(detail::PaintArgs& args) const override {
    ++paints;
    UiImage::Paint(args);
  }
  // Mutable because Paint() is const.
  mutable int paints = 0;
};

// Bounding box of the rectangles, starting from an empty one that adds nothing. Gaps between them
// are included, so the result's area can exceed what was really painted, while a containment check
// on it stays as strict as checking each rectangle.
UiPixelRect Union(const std::vector<UiPixelRect>& rects) {
  UiPixelRect u;
  for (const auto& r : rects) u = u.United(r);
  return u;
}

// Device pixels of a rectangle given by its top-left corner in canvas units (y down), grown.
UiPixelRect Around(Vec2 topLeft, Vec2 size, int grow) {
  // The margin goes on both sides, hence twice in the size: {150, 210} with {48, 48} and 3 gives x
  // 147, y 207, 54 x 54. Fractions are cut off, and canvas units count as pixels one to one.
  return {int(topLeft.x) - grow, int(topLeft.y) - grow, int(size.x) + 2 * grow, int(size.y) + 2 * grow};
}

::testing::AssertionResult Within(const UiPixelRect& got, const UiPixelRect& limit) {
  // Bounds a repaint from above only. One that covers too little passes here, so tests also ask
  // for a minimum size or compare with a full repaint.
  if (limit.Contains(got)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "painted (" << got.x << "," << got.y << " " << got.width << "x" << got.height
                                       << ") outside (" << limit.x << "," << limit.y << " " << limit.width << "x"
                                       << limit.height << ")";
}

// A box placed by its top-left corner in canvas units (y down), with an image.
UiObject* Box(UiObject* parent, const std::string& name, Vec2 topLeft, Vec2 size, Color color = Color::White()) {
  UiObject* o = parent->AddChild(name);
  // Anchor and pivot both sit at the top-left corner, where y is 1 because the UI's y axis points
  // up. That is why the y of the position is negated below: {150, 210} becomes {150, -210}.
  o->SetAnchors({0, 1}, {0, 1});
  o->SetPivot({0, 1});
  o->SetAnchoredPosition({topLeft.x, -topLeft.y});
  o->SetSizeDelta(size);
  o->AddComponent<UiImage>()->SetColor(color);
  return o;
}

}  // namespace

// Shared page and checks for the tests below. The helpers work on the fixture's canvas and consume
// its pending damage, so a test that cares about the painted area must read it before asking for
// the full comparison.
class DamageTest : public UiTest {
 protected:
  // A page: a full background and a grid of framed tiles with labels.
  void Page() {
    // Added first, so it lies beneath everything else and fills the whole canvas.
    Box(Root(), "bg", {0, 0}, {float(kW), float(kH)}, Color(0.1f, 0.12f, 0.15f));
    for (int i = 0; i < 12; ++i) {
      // Four columns and three rows at a pitch of 95, leaving gaps of 10 between tiles. Tile 5 is
      // column 1, row 1, so its corner is at (105, 105).
      UiObject* tile = Box(Root(), "tile" + std::to_string(i), {float(10 + (i % 4) * 95), float(10 + (i / 4) * 95)},
                           {85, 85}, Color(0.2f, 0.3f + 0.05f * float(i % 5), 0.6f));
      UiObject* label = tile->AddChild("label");
      label->Stretch();
      auto* t = label->AddComponent<UiText>();
      t->SetText("Tile " + std::to_string(i));
      t->SetPixelSize(14);
      t->SetAlignment(TextAnchor::MiddleCenter);
    }
  }
  // Paints and returns the union of what was repainted; empty when nothing was.
  UiPixelRect Painted() {
    Frame();
    // Render() tells whether it painted. If not, the answer is an empty rectangle, not whatever
    // LastPaintedRegion() holds.
    if (!canvas->Render()) return {};
    return Union(canvas->LastPaintedRegion());
  }
  // The frame after damaged repaints equals a full repaint of the same tree.
  ::testing::AssertionResult MatchesFullRepaint() {
    // Works off pending damage first, so the picture copied next is the product of partial
    // repaints.
    Painted();
    // A deep copy is needed, since the full repaint below draws the canvas's frame again.
    QImage damaged = canvas->Frame().copy();
    // Leaves the canvas freshly painted in full, so a later check starts from a complete picture.
    canvas->MarkDirty();
    canvas->Render();
    const QImage& full = canvas->Frame();
    if (damaged == full) return ::testing::AssertionSuccess();
    // Reached only on a mismatch: counts the differing pixels and bounds them, so the failure
    // message shows where stale pixels lie.
    int n = 0;
    UiPixelRect box;
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x)
        if (damaged.pixel(x, y) != full.pixel(x, y)) {
          ++n;
          box = box.United({x, y, 1, 1});
        }
    return ::testing::AssertionFailure() << n << " pixels of the damaged repaint differ from a full repaint, within ("
                                         << box.x << "," << box.y << " " << box.width << "x" << box.height << ")";
  }
};

// Runs each change on its own page and checks it three ways: not too much repainted, not too
// little, and the same picture as a full repaint.
TEST_F(DamageTest, EachChangeRepaintsItsOldAndNewPlaceOnly) {
  struct Case {
    const char* name;
    std::function<void(UiCanvas&, UiObject* icon)> change;
    UiPixelRect limit;  // what may be repainted
    long long minArea;  // at least this much must be
  };
  // Three pixels of slack on each side, giving 54 x 54 for the icon.
  const UiPixelRect icon = Around({150, 210}, {48, 48}, 3);
  // The icon moves from x 150..198 to x 250..298, so the union spans 148. One place alone, even
  // with slack, is 54 * 54 = 2916 pixels and falls short of the required 2 * 48 * 48 = 4608.
  const UiPixelRect moved = Around({150, 210}, {148, 48}, 3);
  const UiPixelRect all{0, 0, kW, kH};
  // Some cases keep the icon's place but change its order: as first sibling it goes beneath the
  // background, and under tile0 it is drawn before tile9, which it overlaps. The invisible graphic
  // covers the whole canvas yet has an empty limit. After the screen shrinks by 20 rows, the
  // minimum is exactly the area that remains.
  const Case cases[] = {
      {"colour", [](UiCanvas&, UiObject* o) { o->GetComponent<UiImage>()->SetColor(Color(1, 0, 0)); }, icon, 48 * 48},
      {"transition tint",
       [](UiCanvas&, UiObject* o) { o->GetComponent<UiImage>()->SetTransitionTint(Color(0.5f, 0.5f, 0.5f)); }, icon,
       48 * 48},
      {"moved", [](UiCanvas&, UiObject* o) { o->SetAnchoredPosition(o->AnchoredPosition() + Vec2(100, 0)); }, moved,
       2 * 48 * 48},
      {"hidden", [](UiCanvas&, UiObject* o) { o->SetActive(false); }, icon, 48 * 48},
      {"destroyed", [](UiCanvas&, UiObject* o) { o->Destroy(); }, icon, 48 * 48},
      {"drawn first", [](UiCanvas&, UiObject* o) { o->SetAsFirstSibling(); }, icon, 48 * 48},
      {"faded", [](UiCanvas&, UiObject* o) { o->AddComponent<UiAlphaGroup>()->SetAlpha(0.5f); }, icon, 48 * 48},
      {"sprite",
       [](UiCanvas&, UiObject* o) {
         o->GetComponent<UiImage>()->SetSprite(Sprite::Whole(Texture::Filled(4, 4, Color(0, 1, 0))));
       },
       icon, 48 * 48},
      {"reparented", [](UiCanvas& c, UiObject* o) { o->SetParent(c.Root()->Find("tile0"), KeepWorld::Yes); }, icon,
       48 * 48},
      {"invisible graphic",
       [](UiCanvas& c, UiObject*) {
         Box(c.Root(), "glass", {0, 0}, {float(kW), float(kH)}, Color::Clear());
       },
       UiPixelRect{}, 0},
      {"clear colour", [](UiCanvas& c, UiObject*) { c.SetClearColor(Color(0, 0, 1)); }, all, all.Area()},
      {"screen size", [](UiCanvas& c, UiObject*) { c.SetScreenSize(kW, kH - 20); }, all, all.Area() - 20 * kW},
      {"scale", [](UiCanvas& c, UiObject*) { c.SetScaleFactor(1.25f); }, all, all.Area()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Called by hand for each case, besides the framework's own call before the test, because
    // Page() and the icon are built anew each time.
    SetUp();
    Page();
    UiObject* o = Box(Root(), "icon", {150, 210}, {48, 48}, Color(0.9f, 0.8f, 0.2f));
    // Gets the first paint out of the way, so that only the change is measured.
    canvas->Render();
    c.change(*canvas, o);
    UiPixelRect painted = Painted();
    EXPECT_TRUE(Within(painted, c.limit));
    EXPECT_GE(painted.Area(), c.minArea);
    EXPECT_TRUE(MatchesFullRepaint());
  }
}

// Text may draw outside its own rectangle, so its damage has to follow the glyphs and not the
// label's box.
TEST_F(DamageTest, TextAndLayoutChangesRepaintTheTextsInk) {
  Page();
  UiObject* tile = Root()->Find("tile5");
  auto* text = tile->Find("label")->GetComponent<UiText>();
  canvas->Render();
  // The label is centred in the tile at canvas x 105..190, y 105..190.
  text->SetText("A much longer label");  // overflows the tile sideways
  text->SetHorizontalOverflow(HorizontalOverflow::Overflow);
  UiPixelRect painted = Painted();
  // The text may spread sideways over the full width, but must stay within the tile's rows, y
  // 105..190.
  EXPECT_TRUE(Within(painted, UiPixelRect{0, 105, kW, 85}));
  EXPECT_GT(painted.width, 85);  // the ink past the tile counts
  EXPECT_TRUE(MatchesFullRepaint());
  // An idle frame repaints nothing.
  EXPECT_TRUE(Painted().Empty());
  // The comparison above ended with a full repaint and nothing has changed since, so no damage may
  // be left over.
  EXPECT_FALSE(canvas->IsDirty());
}

TEST_F(DamageTest, ScrollingRepaintsOnlyTheViewport) {
  Page();
  // A viewport at canvas x 60..260, y 40..200 over content of 20 rows.
  UiObject* view = Box(Root(), "view", {60, 40}, {200, 160}, Color(0.05f, 0.05f, 0.05f));
  // Clips the rows to the viewport. Rows scrolled outside it still move, but must add no damage
  // beyond the mask.
  view->AddComponent<UiRectMask>();
  UiObject* content = view->AddChild("content");
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  // Zero width on stretched anchors means as wide as the viewport. The height is 20 * 40 = 800
  // against a viewport of 160, which leaves 640 to scroll.
  content->SetSizeDelta({0, 20 * 40});
  for (int i = 0; i < 20; ++i) {
    UiObject* row = Box(content, "row" + std::to_string(i), {4, float(i * 40 + 2)}, {180, 36},
                        Color(0.3f, 0.2f + 0.03f * float(i), 0.5f));
    UiObject* label = row->AddChild("t");
    label->Stretch();
    label->AddComponent<UiText>()->SetText("Row " + std::to_string(i));
  }
  auto* scroll = view->AddComponent<UiScrollView>();
  scroll->SetContent(content);
  scroll->SetHorizontal(false);
  canvas->Render();
  // No slack here: the damage must end exactly at the edge of the mask.
  const UiPixelRect viewport = Around({60, 40}, {200, 160}, 0);
  // Wheel steps, then a fling left to run on its own for a while.
  for (int i = 0; i < 3; ++i) {
    hooks->Scroll({150, 120}, {0, -1});
    UiPixelRect painted = Painted();
    EXPECT_TRUE(Within(painted, viewport));
    // Nearly all rows in view shift, so a repaint of less than half the viewport would mean that
    // some were missed.
    EXPECT_GT(painted.Area(), viewport.Area() / 2);
  }
  // A drag of a frame per step, then the fling running on its own.
  hooks->Down({150, 180});
  for (int i = 1; i <= 6; ++i) {
    // Six steps of 20 take the pointer from y 180 to y 60, where it is released while still moving
    // fast enough to start a fling.
    hooks->Move({150, 180 - 20.0f * float(i)});
    EXPECT_TRUE(Within(Painted(), viewport));
  }
  hooks->Up({150, 60});
  int flung = 0;
  // Ends when the velocity reaches zero, or after 30 frames so that a fling that does not stop
  // cannot hang the test.
  for (; flung < 30 && scroll->Velocity() != Vec2(); ++flung) EXPECT_TRUE(Within(Painted(), viewport));
  // Without this the loop above could pass without checking a single frame.
  EXPECT_GT(flung, 0);
  EXPECT_TRUE(MatchesFullRepaint());
}

// All controls share one page and are changed in turn. A repaint that leaks from one control to
// another, or to the tiles beneath, falls outside that control's own limit.
TEST_F(DamageTest, ControlsRepaintOnlyThemselves) {
  Page();
  // Slider at canvas x 40..240, y 250..270.
  UiObject* s = Box(Root(), "slider", {40, 250}, {200, 20});
  UiObject* fillArea = s->AddChild("Fill Area");
  fillArea->Stretch();
  UiObject* fill = fillArea->AddChild("Fill");
  fill->Stretch();
  fill->AddComponent<UiImage>()->SetColor(Color(0.2f, 0.7f, 1));
  // Added beside the fill under the same parent, and after it, so it is drawn on top.
  UiObject* handle = fill->Parent()->AddChild("Handle");
  handle->SetSizeDelta({12, 4});
  handle->AddComponent<UiImage>()->SetColor(Color(1, 1, 1));
  auto* slider = s->AddComponent<UiSlider>();
  slider->SetFillRect(fill);
  slider->SetHandleRect(handle);
  // Toggle at canvas x 300..340, y 250..290 with a check graphic.
  UiObject* to = Box(Root(), "toggle", {300, 250}, {40, 40});
  UiObject* check = Box(to, "check", {5, 5}, {30, 30}, Color(0, 1, 0));
  auto* toggle = to->AddComponent<UiToggle>();
  toggle->SetGraphic(check->GetComponent<UiImage>());
  // A button that fades its tint on press, at canvas x 300..380, y 10..50.
  UiObject* bo = Box(Root(), "button", {300, 10}, {80, 40});
  auto* button = bo->AddComponent<UiButton>();
  button->SetTransition(UiSelectable::Transition::ColorTint);
  // A dropdown whose list opens under it, at canvas x 10..110, y 200..220.
  UiObject* dd = Box(Root(), "dropdown", {10, 200}, {100, 20});
  UiObject* caption = dd->AddChild("caption");
  caption->Stretch();
  auto* dropdown = dd->AddComponent<UiDropdown>();
  dropdown->SetCaption(caption->AddComponent<UiText>());
  dropdown->SetOptions({"one", "two", "three"});
  canvas->Render();

  // More slack than for the other controls: a handle 12 wide, centred on an end of the track,
  // sticks out by 6.
  const UiPixelRect sliderArea = Around({40, 250}, {200, 20}, 8);
  // The value goes up and then down, so the fill both grows and shrinks. Shrinking must also
  // repaint the strip the fill has left.
  for (float v : {0.3f, 0.7f, 0.1f}) {
    slider->SetValue(v);
    EXPECT_TRUE(Within(Painted(), sliderArea));
  }
  toggle->SetIsOn(true);
  EXPECT_TRUE(Within(Painted(), Around({300, 250}, {40, 40}, 3)));
  hooks->Down({340, 30});
  // Checks frame by frame, because a tint that fades can repaint on several frames after the
  // press, and each of them has to stay on the button.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Within(Painted(), Around({300, 10}, {80, 40}, 3)));
  hooks->Up({340, 30});
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Within(Painted(), Around({300, 10}, {80, 40}, 3)));
  // The list lies under the dropdown, three rows of its height; the blocker draws nothing.
  dropdown->Show();
  // Three options at the dropdown's height of 20 make 60 rows, starting at its lower edge, y 220.
  EXPECT_TRUE(Within(Painted(), Around({10, 220}, {100, 60}, 3)));
  dropdown->Hide();
  EXPECT_TRUE(Within(Painted(), Around({10, 220}, {100, 60}, 3)));
  EXPECT_TRUE(MatchesFullRepaint());
}

// Covers both ends of how damage is gathered: a flood of changes turns into one full repaint,
// while hundreds are merged into a short list of rectangles.
TEST_F(DamageTest, ManyChangesInOneFrameStayFewRectanglesAndThousandsRepaintAll) {
  Page();
  std::vector<UiObject*> dots;
  for (int i = 0; i < 300; ++i)
    dots.push_back(Box(Root(), "dot" + std::to_string(i), {float((i * 37) % 390), float((i * 53) % 290)}, {6, 6},
                       Color(1, 0.5f, float(i % 7) / 7)));
  canvas->Render();
  // Ten rounds over 300 dots with two changes each make 6000 changes before a single frame is
  // drawn.
  for (int round = 0; round < 10; ++round)
    for (size_t i = 0; i < dots.size(); ++i) {
      dots[i]->SetAnchoredPosition(dots[i]->AnchoredPosition() + Vec2(1, -1));
      dots[i]->GetComponent<UiImage>()->SetColor(Color(float(round) / 10, 0.5f, 1));
    }
  Frame();
  // Render() is called directly instead of through Painted(), because the test needs its result
  // and the kind of paint, not the union.
  ASSERT_TRUE(canvas->Render());
  EXPECT_TRUE(canvas->LastPaintWasFull());
  EXPECT_TRUE(MatchesFullRepaint());
  // A few hundred changes stay a few rectangles.
  for (size_t i = 0; i < dots.size(); ++i) dots[i]->SetAnchoredPosition(dots[i]->AnchoredPosition() + Vec2(-1, 1));
  Frame();
  ASSERT_TRUE(canvas->Render());
  EXPECT_FALSE(canvas->LastPaintWasFull());
  EXPECT_LE(canvas->LastPaintedRegion().size(), 16u);
  EXPECT_TRUE(MatchesFullRepaint());
}

// Feeds NaN, huge, negative and zero values through the setters. Whatever is drawn for them,
// partial and full repaints must agree on it.
TEST_F(DamageTest, BadGeometryAndTexturesNeitherCrashNorLeaveStalePixels) {
  Page();
  UiObject* o = Box(Root(), "odd", {50, 50}, {40, 40}, Color(1, 0, 1));
  auto* raw = Box(Root(), "raw", {200, 150}, {60, 40})->AddComponent<UiRawImage>();
  canvas->Render();
  std::string err;
  // A texture without pixels is refused with a null result and a message in err, not with a crash.
  EXPECT_FALSE(Texture::Filled(0, 0, Color::White(), &err));
  EXPECT_FALSE(err.empty());
  auto big = Texture::Filled(8192, 8192, Color(0, 0.5f, 1), &err);
  ASSERT_TRUE(big) << err;
  raw->SetTexture(big);
  const float nan = std::nanf("");
  // The changes build on each other, since nothing is reset between them: later ones meet an
  // object that is already in a bad state. The last one returns size, scale and position to sound
  // values, while the NaN alpha and colour stay.
  const std::vector<std::function<void()>> changes = {
      [&] {
        o->SetSizeDelta({nan, 10});
      },
      [&] {
        o->SetSizeDelta({1e30f, -1e30f});
      },
      [&] {
        o->SetLocalScale({nan, nan});
      },
      [&] {
        o->SetLocalScale({-3, 1e-30f});
      },
      [&] {
        o->SetAnchoredPosition({1e30f, nan});
      },
      [&] {
        o->SetSizeDelta({0, 0});
      },
      [&] { o->AddComponent<UiAlphaGroup>()->SetAlpha(nan); },
      [&] { o->GetComponent<UiImage>()->SetColor(Color(nan, 0, 1, nan)); },
      [&] { raw->SetTexture(nullptr); },
      [&] { raw->SetUvRect(Rect(nan, 0, 1e30f, -1)); },
      [&] {
        o->SetSizeDelta({40, 40});
        o->SetLocalScale({1, 1});
        o->SetAnchoredPosition({50, -50});
      },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    Painted();
    // The frame must match after every single step, so stale pixels are pinned to the change that
    // left them, by the index in the trace.
    EXPECT_TRUE(MatchesFullRepaint());
  }
}

// Checks that drawing, hit testing, conversion to local coordinates and damage all use the same
// rotation.
TEST_F(DamageTest, TurnedObjectsDrawHitAndDamageTurned) {
  Page();
  // A 100 x 10 bar centred at canvas (200, 150), turned 45 degrees counter-clockwise.
  UiObject* bar = Root()->AddChild("bar");
  bar->SetAnchors({0, 1}, {0, 1});
  bar->SetAnchoredPosition({200, -150});
  bar->SetSizeDelta({100, 10});
  bar->AddComponent<UiImage>()->SetColor(Color(1, 0, 0));
  bar->SetLocalRotation(45);
  canvas->Render();
  // About 28.3 on each axis, so the point is (228.3, 121.7). It is 40 from the centre, inside the
  // bar's half length of 50.
  const float r = 40 / std::sqrt(2.0f);                                        // 40 along the bar
  EXPECT_TRUE(NearColor(hooks->PixelAt({200 + r, 150 - r}), Color(1, 0, 0)));  // up and right, y down
  EXPECT_TRUE(NearColor(hooks->PixelAt({200 - r, 150 + r}), Color(1, 0, 0)));
  EXPECT_FALSE(NearColor(hooks->PixelAt({240, 150}), Color(1, 0, 0), 40));  // where it lay unturned
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({200 + r, 150 - r})), bar);
  // The point (240, 150) is 28.3 away from the turned bar's axis, far more than half its thickness
  // of 5.
  EXPECT_NE(canvas->HitTest(hooks->ToScreen({240, 150})), bar);
  Vec2 local;
  ASSERT_TRUE(canvas->ScreenToLocal(bar, hooks->ToScreen({200 + r, 150 - r}), &local));
  // Undoing the turn puts the point back on the bar's own x axis, 40 from its pivot in the middle.
  EXPECT_NEAR(local.x, 40, 0.01);
  EXPECT_NEAR(local.y, 0, 0.01);
  // Its damage is the turned bounding box, about 74 pixels square.
  bar->GetComponent<UiImage>()->SetColor(Color(0, 1, 0));
  UiPixelRect painted = Painted();
  // The turned box reaches (50 + 5) / sqrt(2), about 38.9, from the centre, so a half size of 42
  // leaves some 3 pixels of slack. An unturned box, 100 wide, would not fit.
  EXPECT_TRUE(Within(painted, {200 - 42, 150 - 42, 84, 84}));
  EXPECT_GT(painted.width, 70);
  EXPECT_TRUE(MatchesFullRepaint());
  // Turning further or reparenting it under a turned parent keeps it exact.
  bar->SetLocalRotation(100);
  Painted();
  EXPECT_TRUE(MatchesFullRepaint());
  UiObject* holder = Box(Root(), "holder", {100, 100}, {80, 60}, Color(0.2f, 0.2f, 0.8f));
  holder->SetLocalRotation(-30);
  // The mask is turned along with its holder, so its edges do not run along the pixel rows.
  holder->AddComponent<UiRectMask>();
  const UiXform before = bar->WorldXform();
  bar->SetParent(holder, KeepWorld::Yes);
  const UiXform after = bar->WorldXform();
  EXPECT_NEAR(after.tx, before.tx, 1e-3);
  EXPECT_NEAR(after.ty, before.ty, 1e-3);
  // The angle of the transformed x axis, in radians. Together with the origin above, it shows that
  // the bar did not visibly move or turn.
  EXPECT_NEAR(std::atan2(after.b, after.a), std::atan2(before.b, before.a), 1e-4);
  // The parent is turned by -30, so keeping 100 degrees in the world takes 100 - (-30) = 130
  // locally.
  EXPECT_NEAR(bar->LocalRotation(), 130, 1e-3);
  Painted();
  EXPECT_TRUE(MatchesFullRepaint());
}

// Plays a video-like picture on a canvas of its own, without the fixture, and counts paints to
// prove that layers hidden by the picture are skipped, not just painted over.
TEST(DamageLiveTest, ReplacedPictureRepaintsItselfAndWhatLiesOverIt) {
  EnsureGuiRuntime(GuiMode::Headless);
  // The picture is as wide as the screen but 120 rows shorter, which leaves a strip for a tile
  // that it does not cover.
  constexpr int kScreenW = 1920, kScreenH = 1200, kPicW = 1920, kPicH = 1080;
  UiCanvas canvas(kScreenW, kScreenH);
  auto place = [&](UiObject* o, Vec2 topLeft, Vec2 size) {
    o->SetAnchors({0, 1}, {0, 1});
    o->SetPivot({0, 1});
    o->SetAnchoredPosition({topLeft.x, -topLeft.y});
    o->SetSizeDelta(size);
  };
  // The page: tiles under the picture's area and one tile below it, then the picture, then a
  // button over it.
  std::vector<CountedImage*> beneath;
  for (int i = 0; i < 20; ++i) {
    UiObject* tile = canvas.Root()->AddChild("tile");
    // Two rows of ten, at y 40..340 and 440..740 and x 20..1900, so all of them lie completely
    // beneath the picture.
    place(tile, {float(20 + (i % 10) * 190), float(40 + (i / 10) * 400)}, {170, 300});
    beneath.push_back(tile->AddComponent<CountedImage>());
  }
  UiObject* below = canvas.Root()->AddChild("below");
  // Starts at y 1100, 20 rows below the picture's lower edge.
  place(below, {20, 1100}, {300, 80});
  auto* belowImage = below->AddComponent<CountedImage>();
  UiObject* pic = canvas.Root()->AddChild("picture");
  place(pic, {0, 0}, {kPicW, kPicH});
  auto* raw = pic->AddComponent<UiRawImage>();
  std::vector<uint8_t> frame(size_t(kPicW) * kPicH * 4);
  auto produce = [&](int n) {
    for (size_t i = 0; i < frame.size(); i += 4) {
      // The red value shifts by 40 with each n, so every pixel differs from the frame before. The
      // sums wrap at 256 by the cast.
      frame[i] = uint8_t(n * 40 + i / 4 % 251);
      frame[i + 1] = uint8_t(i / 4 / kPicW);
      frame[i + 2] = uint8_t(n * 7);
      // Full alpha matters: only an opaque picture hides the tiles, so that they need no painting.
      frame[i + 3] = 255;
    }
  };
  produce(0);
  auto tex = Texture::FromRgba32(kPicW, kPicH, frame, nullptr, RowOrder::TopDown);
  ASSERT_TRUE(tex);
  raw->SetTexture(tex);
  UiObject* over = canvas.Root()->AddChild("over");
  // Lies wholly within the picture, and is drawn after it.
  place(over, {1700, 900}, {160, 80});
  auto* overImage = over->AddComponent<CountedImage>();
  overImage->SetColor(Color(1, 0.3f, 0.3f, 0.8f));
  canvas.Render();

  // constBits() gives the address without detaching the image, which would make a copy and spoil
  // the comparison at the end.
  const uchar* buffer = tex->Image().constBits();
  // Counts are taken after the first render, so only paints caused by new pictures are compared.
  std::vector<int> before;
  for (auto* b : beneath) before.push_back(b->paints);
  const int belowBefore = belowImage->paints, overBefore = overImage->paints;
  for (int n = 1; n <= 3; ++n) {
    produce(n);
    ASSERT_TRUE(tex->Replace(kPicW, kPicH, frame, nullptr, RowOrder::TopDown));
    // The component keeps the same texture object while its pixels change, so it is told about the
    // new contents explicitly.
    raw->TextureChanged();
    canvas.Tick(n / 60.0, n / 60.0);
    ASSERT_TRUE(canvas.Render());
    UiPixelRect painted = Union(canvas.LastPaintedRegion());
    EXPECT_TRUE(painted.Contains({0, 0, kPicW, kPicH}));
    // Three rows of slack end at 1083, still short of the tile that begins at 1100.
    EXPECT_TRUE(Within(painted, {0, 0, kPicW, kPicH + 3}));
  }
  EXPECT_EQ(tex->Image().constBits(), buffer);  // the upload reused its buffer
  for (size_t i = 0; i < beneath.size(); ++i) EXPECT_EQ(beneath[i]->paints, before[i]) << "tile " << i;
  EXPECT_EQ(belowImage->paints, belowBefore);
  // The overlay is translucent, so it must be blended again over each new picture: once for each
  // of the three frames.
  EXPECT_EQ(overImage->paints, overBefore + 3);
  // Copied before the full repaint, as that draws into the canvas's frame again.
  QImage damaged = canvas.Frame().copy();
  canvas.MarkDirty();
  canvas.Render();
  EXPECT_TRUE(damaged == canvas.Frame());
}
