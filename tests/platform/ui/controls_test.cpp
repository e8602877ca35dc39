// Controls: slider mapping and visuals, button and toggle rules, dropdown list, scroll view.
#include <functional>
#include <vector>

#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiDropdown.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "support/UiTestSupport.h"

using namespace platform;

// Drives sliders, buttons, toggles, dropdowns and scroll views through simulated pointer input,
// then checks their values, callbacks and visuals. The fixture's helpers build small object trees
// under the canvas root. The tests press, move and release through hooks, which takes canvas
// points with y down, while object positions and world rectangles have y up. Time passes only when
// a test calls Frame, so fades, coasting and the removal of closed popups are checked after
// stepping frames by hand.
class ControlsTest : public UiTest {
 protected:
  // A box placed by its top-left corner in canvas coordinates (y down), with an image.
  UiObject* Box(UiObject* parent, const char* name, Vec2 topLeft, Vec2 size) {
    UiObject* o = parent->AddChild(name);
    // Anchor and pivot both sit at the top-left corner, so the anchored position is the offset of
    // the box's corner from its parent's corner. The y is negated because UI space points up: a
    // top-left of {100, 20} becomes {100, -20}. For a nested box the offset counts from the parent
    // box, not the canvas.
    o->SetAnchors({0, 1}, {0, 1});
    o->SetPivot({0, 1});
    o->SetAnchoredPosition({topLeft.x, -topLeft.y});
    o->SetSizeDelta(size);
    o->AddComponent<UiImage>();
    return o;
  }
  // Slider spanning x 100..300 at y 100..120; fill and handle areas stretch over it.
  UiSlider* MakeSlider(UiSlider::Direction dir) {
    UiObject* s = Box(Root(), "slider", {100, 100}, {200, 20});
    UiObject* fillArea = s->AddChild("Fill Area");
    fillArea->Stretch();
    UiObject* fill = fillArea->AddChild("Fill");
    fill->Stretch();
    fill->AddComponent<UiImage>();
    UiObject* handleArea = s->AddChild("Handle Slide Area");
    handleArea->Stretch();
    UiObject* handle = handleArea->AddChild("Handle");
    // Only the width is given. The slider drives the handle's x anchors, so these 10 units are
    // centred on the value: at 0.5 the handle covers x 195 to 205.
    handle->SetSizeDelta({10, 0});
    handle->AddComponent<UiImage>();
    auto* slider = s->AddComponent<UiSlider>();
    slider->SetDirection(dir);
    slider->SetFillRect(fill);
    slider->SetHandleRect(handle);
    return slider;
  }
};

TEST_F(ControlsTest, SliderPressJumpsToThePointAndVisualsFollow) {
  struct Case {
    UiSlider::Direction dir;
    bool whole;
    float min, max;
    float pressX;  // canvas x of the press
    float moveX;   // then dragged to here
    float want;
    Vec2 fillMin, fillMax;
  };
  using D = UiSlider::Direction;
  const Case cases[] = {
      {D::LeftToRight, false, 0, 1, 150, 150, 0.25f, {0, 0}, {0.25f, 1}},
      {D::RightToLeft, false, 0, 1, 150, 150, 0.75f, {0.25f, 0}, {1, 1}},
      {D::LeftToRight, true, 0, 10, 162, 162, 3, {0, 0}, {0.3f, 1}},
      {D::LeftToRight, false, -5, 5, 150, 60, -5, {0, 0}, {0, 1}},     // dragged before the start
      {D::LeftToRight, false, 0, 100, 150, 390, 100, {0, 0}, {1, 1}},  // dragged past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "press " << c.pressX << " dir " << int(c.dir));
    UiSlider* s = MakeSlider(c.dir);
    s->SetRange(c.min, c.max);
    s->SetWholeNumbers(c.whole);
    std::vector<float> seen;
    s->onValueChanged.AddForLife([&](float v) { seen.push_back(v); });
    hooks->Down({c.pressX, 110});
    if (c.moveX != c.pressX) hooks->Move({c.moveX, 110});
    hooks->Up({c.moveX, 110});
    EXPECT_NEAR(s->Value(), c.want, 1e-4);
    // The anchors are packed into a rectangle only to compare four numbers at once; they are
    // fractions of the fill area, not canvas units.
    EXPECT_TRUE(RectNear(Rect::MinMax(s->FillRect()->AnchorMin().x, s->FillRect()->AnchorMin().y,
                                      s->FillRect()->AnchorMax().x, s->FillRect()->AnchorMax().y),
                         Rect::MinMax(c.fillMin.x, c.fillMin.y, c.fillMax.x, c.fillMax.y), 1e-4f));
    float n = s->NormalizedValue();
    // The normalized value grows with the value whatever the direction, so the handle's place has
    // to be mirrored for right to left: 0.75 puts it at 0.25.
    float handleAt = c.dir == D::RightToLeft ? 1 - n : n;
    EXPECT_NEAR(s->HandleRect()->AnchorMin().x, handleAt, 1e-4);
    EXPECT_NEAR(s->HandleRect()->AnchorMax().x, handleAt, 1e-4);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), s->Value());
    // The next case builds its slider at the same place, so this one has to be gone first. Its
    // callback also holds a reference to seen, which ends with this loop pass.
    s->Object()->Destroy();
    Frame();
  }
}

TEST_F(ControlsTest, SliderDragsFromTheHandleGripAndSetsWithoutNotify) {
  UiSlider* s = MakeSlider(UiSlider::Direction::LeftToRight);
  // Set before the listener is added and with Notify::No, so the count below starts from a known
  // value and from zero.
  s->SetValue(0.5f, Notify::No);
  int notified = 0;
  s->onValueChanged.AddForLife([&](float) { ++notified; });
  s->SetValue(0.5f);  // unchanged: silent
  EXPECT_EQ(notified, 0);
  // Handle centre is at x 200; grab it 3 units right of its centre and drag by 40.
  hooks->Down({203, 110});
  EXPECT_NEAR(s->Value(), 0.5f, 1e-4);
  // The grip offset of 3 is kept during the drag, so a pointer at 243 puts the handle's centre at
  // 240 and the value at (240 - 100) / 200 = 0.7. Jumping to the pointer would give 0.715.
  hooks->Move({223, 110});
  hooks->Move({243, 110});
  hooks->Up({243, 110});
  EXPECT_NEAR(s->Value(), 0.7f, 1e-4);
  EXPECT_GE(notified, 1);
  s->SetValue(0.1f, Notify::No);
  int before = notified;
  // Setting with Notify::No still moves the visuals.
  EXPECT_NEAR(s->FillRect()->AnchorMax().x, 0.1f, 1e-4);
  EXPECT_EQ(notified, before);
}

TEST_F(ControlsTest, ButtonsAndTogglesClickOnlyWhenInteractable) {
  UiObject* bo = Box(Root(), "button", {10, 10}, {80, 40});
  auto* button = bo->AddComponent<UiButton>();
  int clicks = 0;
  button->onClick.AddForLife([&] { ++clicks; });
  UiObject* to = Box(Root(), "toggle", {10, 60}, {40, 40});
  UiObject* check = Box(to, "check", {5, 5}, {30, 30});
  auto* toggle = to->AddComponent<UiToggle>();
  toggle->SetGraphic(check->GetComponent<UiImage>());
  std::vector<bool> changes;
  toggle->onValueChanged.AddForLife([&](bool on) { changes.push_back(on); });
  // Handing the graphic to a toggle that is off disables the image at once, before any click.
  EXPECT_FALSE(check->GetComponent<UiImage>()->Enabled());

  hooks->Tap({50, 30});
  hooks->Tap({30, 80});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(check->GetComponent<UiImage>()->Enabled());

  toggle->SetIsOn(false, Notify::No);
  EXPECT_FALSE(check->GetComponent<UiImage>()->Enabled());

  // A non-interactable group above: presses are still taken (and blocked) but do nothing.
  auto* group = Root()->AddChild("holder");
  // Keeping the world place means the same two points still hit the button and the toggle after
  // they move under the holder.
  bo->SetParent(group, KeepWorld::Yes);
  to->SetParent(group, KeepWorld::Yes);
  group->AddComponent<UiAlphaGroup>()->SetInteractable(false);
  hooks->Tap({50, 30});
  hooks->Tap({30, 80});
  button->SetInteractable(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(toggle->IsOn());
  // One entry, from the first tap: neither the Notify::No reset nor the tap under the blocked
  // group adds another.
  EXPECT_EQ(changes, std::vector<bool>{true});
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({50, 30})), bo);
}

TEST_F(ControlsTest, DropdownOpensRowsChoosesAndClosesOutside) {
  UiObject* d = Box(Root(), "dropdown", {100, 20}, {150, 30});
  UiObject* cap = d->AddChild("Label");
  cap->Stretch();
  auto* caption = cap->AddComponent<UiText>();
  auto* dd = d->AddComponent<UiDropdown>();
  dd->SetCaption(caption);
  dd->SetOptions({"zero", "one", "two", "three"});
  std::vector<int> seen;
  dd->onValueChanged.AddForLife([&](int v) { seen.push_back(v); });
  EXPECT_EQ(caption->Text(), "zero");

  hooks->Tap({150, 35});
  ASSERT_TRUE(dd->IsExpanded());
  UiObject* list = dd->List();
  // The dropdown covers y 20 to 50 and has four options of 30 each, so the list is 120 high and
  // starts at y 50. World y points up, which makes its bottom edge kH - 50 - 120.
  EXPECT_TRUE(RectNear(list->WorldRect(), Rect(100, kH - 50 - 120, 150, 120)));  // right below
  EXPECT_NE(list->Find("Content/Item 2: two"), nullptr);
  hooks->Tap({150, 50 + 2 * 30 + 15});  // third row
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->Value(), 2);
  EXPECT_EQ(caption->Text(), "two");
  EXPECT_EQ(seen, std::vector<int>{2});

  // The caption follows a Notify::No change too, while seen stays as it was.
  dd->SetValue(1, Notify::No);
  EXPECT_EQ(caption->Text(), "one");
  hooks->Tap({150, 35});
  ASSERT_TRUE(dd->IsExpanded());
  hooks->Tap({380, 280});  // outside the list: the blocker closes it
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_EQ(dd->Value(), 1);
  EXPECT_EQ(seen, std::vector<int>{2});
  // The closed list and its blocker are looked up only after a frame has run.
  Frame();
  EXPECT_EQ(Root()->Find("Dropdown List"), nullptr);
  EXPECT_EQ(Root()->Find("Blocker"), nullptr);
}

TEST_F(ControlsTest, ScrollViewDragsClampsAndReportsNormalizedPosition) {
  UiObject* view = Box(Root(), "view", {0, 0}, {200, 200});
  UiObject* content = view->AddChild("content");
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  // The content is 600 high in a view of 200, so it can travel 400. Anchored y runs from 0 at the
  // top to 400 at the end, while the normalized y runs the other way, from 1 to 0; y 80 is 1 - 80
  // / 400 = 0.8.
  content->SetSizeDelta({0, 600});
  auto* sv = view->AddComponent<UiScrollView>();
  sv->SetContent(content);
  sv->SetHorizontal(false);
  // With inertia off the content stays where the release leaves it, so exact positions can be
  // checked.
  sv->SetInertia(false);
  EXPECT_NEAR(sv->NormalizedPosition().y, 1, 1e-4);  // at the top

  // Finger up by 100 in steps of 20: the drag starts at the first step (past the threshold),
  // and the content follows from there.
  hooks->Drag({100, 150}, {100, 50}, 5);
  EXPECT_NEAR(content->AnchoredPosition().y, 80, 1e-3);
  EXPECT_NEAR(sv->NormalizedPosition().y, 0.8f, 1e-4);
  hooks->Drag({100, 190}, {100, -400}, 5);  // far past the end: clamped
  EXPECT_NEAR(content->AnchoredPosition().y, 400, 1e-3);
  EXPECT_NEAR(sv->NormalizedPosition().y, 0, 1e-4);
  sv->SetNormalizedPosition({0, 0.5f}, Notify::No);
  EXPECT_NEAR(content->AnchoredPosition().y, 200, 1e-3);
  hooks->Scroll({100, 100}, {0, 1});  // wheel away from the user: towards the top
  EXPECT_NEAR(content->AnchoredPosition().y, 180, 1e-3);
}

TEST_F(ControlsTest, ScrollInertiaCarriesOnAfterReleaseAndANewPressStopsIt) {
  UiObject* view = Box(Root(), "view", {0, 0}, {200, 300});
  UiObject* content = view->AddChild("content");
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  // The content can travel 2700 units, far more than the flicks cover, so the coast ends by
  // slowing down and not by reaching the end.
  content->SetSizeDelta({0, 3000});
  auto* sv = view->AddComponent<UiScrollView>();
  sv->SetContent(content);
  sv->SetHorizontal(false);
  // A flick: 20 units per frame upwards for a few frames.
  hooks->Down({100, 250});
  for (int i = 1; i <= 6; ++i) {
    // A frame runs before each move so that time passes between the samples the velocity is taken
    // from.
    Frame();
    hooks->Move({100, 250 - 20.0f * i});
  }
  hooks->Up({100, 130});
  float atRelease = content->AnchoredPosition().y;
  EXPECT_GT(sv->Velocity().y, 100);
  Frame();
  Frame();
  float coasting = content->AnchoredPosition().y;
  EXPECT_GT(coasting, atRelease);
  // A new press stops the coast at once.
  hooks->Down({100, 150});
  EXPECT_EQ(sv->Velocity(), Vec2());
  for (int i = 0; i < 10; ++i) Frame();
  // Compared exactly: ten frames with the finger held still must not shift the content at all.
  EXPECT_EQ(content->AnchoredPosition().y, coasting);
  hooks->Up({100, 150});
  // Without a press the coast slows down and ends.
  hooks->Down({100, 250});
  for (int i = 1; i <= 6; ++i) {
    Frame();
    hooks->Move({100, 250 - 20.0f * i});
  }
  hooks->Up({100, 130});
  ASSERT_GT(sv->Velocity().y, 100);
  // The 600 frame limit lets a coast that never ends fail the checks below instead of hanging the
  // test.
  for (int i = 0; i < 600 && sv->Velocity() != Vec2(); ++i) Frame();
  EXPECT_EQ(sv->Velocity(), Vec2());
  // Once at rest the view must not keep a routine running.
  EXPECT_FALSE(view->HasRoutine("scroll-inertia"));
}

TEST_F(ControlsTest, ColourTintFollowsPressSelectionHoverAndInteractable) {
  UiObject* bo = Box(Root(), "row", {10, 10}, {100, 40});
  auto* button = bo->AddComponent<UiButton>();
  UiColorTint colors;
  colors.normal = Color(1, 1, 1, 0);
  colors.highlighted = Color(1, 1, 1, 0.1f);
  colors.pressed = Color(1, 1, 1, 0.16f);
  colors.selected = Color(1, 1, 1, 0.3f);
  // With no fade the tint is in place as soon as the state changes, so the steps need no frames
  // between them. The alphas differ from state to state, so the alpha alone shows which colour was
  // used.
  colors.fadeDuration = 0;
  button->SetColors(colors);
  button->SetTransition(UiSelectable::Transition::ColorTint);
  UiGraphic* g = bo->GetComponent<UiImage>();
  // No target graphic was set; the button took the image already on its own object.
  ASSERT_EQ(button->TargetGraphic(), g);
  struct Step {
    const char* what;
    std::function<void()> act;
    UiSelectable::State state;
    float alpha;
  };
  // The steps build on each other and must keep this order: the selection comes from the press
  // before it, and hover can show only once the press elsewhere has cleared it. The 0.5 for the
  // disabled state is the default colour, as the test sets none.
  const Step steps[] = {
      {"idle", [] {}, UiSelectable::State::Normal, 0},
      {"finger down",
       [&] {
         hooks->Down({50, 30}, 0);
       },
       UiSelectable::State::Pressed, 0.16f},
      {"finger up: stays selected",
       [&] {
         hooks->Up({50, 30}, 0);
       },
       UiSelectable::State::Selected, 0.3f},
      {"press elsewhere clears the selection",
       [&] {
         hooks->Tap({300, 250}, 0);
       },
       UiSelectable::State::Normal, 0},
      {"mouse hover",
       [&] {
         hooks->Move({50, 30});
       },
       UiSelectable::State::Highlighted, 0.1f},
      {"not interactable", [&] { button->SetInteractable(false); }, UiSelectable::State::Disabled, 0.5f},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(button->CurrentState(), s.state);
    EXPECT_NEAR(g->TransitionTint().a, s.alpha, 1e-4);
    // The image's own colour is opaque white, so its effective alpha equals the tint's.
    EXPECT_NEAR(g->EffectiveColor().a, s.alpha, 1e-4);
  }
  EXPECT_EQ(canvas->SelectedObject(), nullptr);
}

TEST_F(ControlsTest, ColourTintFadesOverRealTime) {
  UiObject* bo = Box(Root(), "b", {10, 10}, {100, 40});
  auto* button = bo->AddComponent<UiButton>();
  UiColorTint colors;
  colors.pressed = Color(0.5f, 0.5f, 0.5f, 1);
  colors.fadeDuration = 0.2f;
  button->SetColors(colors);
  button->SetTransition(UiSelectable::Transition::ColorTint);
  UiGraphic* g = bo->GetComponent<UiImage>();
  hooks->Down({50, 30}, 0);
  EXPECT_NEAR(g->TransitionTint().r, 1, 1e-4);  // the fade starts with the next frame
  Frame(0.1);
  // Half of the 0.2 s fade from 1 to 0.5 has passed, which gives 0.75.
  EXPECT_NEAR(g->TransitionTint().r, 0.75f, 1e-3);
  // 0.25 s in all, past the end of the fade: the tint must stop at the pressed colour and the
  // routine must be gone.
  Frame(0.15);
  EXPECT_NEAR(g->TransitionTint().r, 0.5f, 1e-4);
  EXPECT_TRUE(NearColor(hooks->PixelAt({50, 30}), Color(0.5f, 0.5f, 0.5f)));
  EXPECT_FALSE(bo->HasRoutine("selectable-tint"));
}
