// Hit testing and pointer dispatch: order, handler lookup, click rules, drag threshold, hover,
// masks and alpha groups clipping hits, several touch points.
#include <string>
#include <vector>

#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiMasks.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiText.h"
#include "support/UiTestSupport.h"

using namespace platform;

class PointerTest : public UiTest {
 protected:
  // Canvas 400x300. "panel" covers x 50..350, y 50..250 (from the top) and takes drags;
  // "button" covers x 100..200, y 100..150 and takes presses and clicks; "label" inside the
  // button has no handler.
  void SetUp() override {
    UiTest::SetUp();
    panel = Box(Root(), "panel", {50, 50}, {300, 200});
    Log(panel, kBeginDrag | kDrag | kEndDrag);
    button = Box(panel, "button", {50, 50}, {100, 50});
    Log(button, kPointerDown | kPointerUp | kPointerClick | kPointerEnter | kPointerExit);
    label = Box(button, "label", {10, 10}, {50, 20});
    label->AddComponent<UiText>()->SetText("ok");
  }
  // A box placed by its top-left corner relative to the parent's top-left, with an image.
  UiObject* Box(UiObject* parent, const char* name, Vec2 topLeft, Vec2 size) {
    UiObject* o = parent->AddChild(name);
    o->SetAnchors({0, 1}, {0, 1});
    o->SetPivot({0, 1});
    o->SetAnchoredPosition({topLeft.x, -topLeft.y});
    o->SetSizeDelta(size);
    o->AddComponent<UiImage>();
    return o;
  }
  void Log(UiObject* o, uint32_t kinds) {
    auto* h = o->AddComponent<UiPointerHandler>();
    std::string n = o->Name();
    auto rec = [this, n](const char* what) {
      return [this, n, what](UiPointerEvent& e) {
        log.push_back(n + "." + what);
        if (std::string(what) == "drag") dragSum += e.delta;
      };
    };
    if (kinds & kPointerDown) h->onDown = rec("down");
    if (kinds & kPointerUp) h->onUp = rec("up");
    if (kinds & kPointerClick) h->onClick = rec("click");
    if (kinds & kPointerEnter) h->onEnter = rec("enter");
    if (kinds & kPointerExit) h->onExit = rec("exit");
    if (kinds & kBeginDrag) h->onBeginDrag = rec("begin");
    if (kinds & kDrag) h->onDrag = rec("drag");
    if (kinds & kEndDrag) h->onEndDrag = rec("end");
  }
  std::string Joined() {
    std::string s;
    for (auto& l : log) s += (s.empty() ? "" : " ") + l;
    log.clear();
    return s;
  }
  UiObject *panel = nullptr, *button = nullptr, *label = nullptr;
  std::vector<std::string> log;
  Vec2 dragSum;
};

TEST_F(PointerTest, PressReleaseClickAndDragFollowTheRules) {
  struct Step {
    enum Op { Down, Move, Up } op;
    Vec2 at;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* want;
  };
  const Vec2 onLabel{115, 115}, onButton{180, 140}, onPanel{300, 200}, outside{10, 10};
  const Case cases[] = {
      {"tap on a child without handler goes to the button",
       {{Step::Down, onLabel}, {Step::Up, onLabel}},
       "button.enter button.down button.up button.click button.exit"},
      {"release elsewhere: the pressed object gets up, nobody clicks",
       {{Step::Down, onButton}, {Step::Up, onPanel}},
       "button.enter button.down button.up button.exit"},
      {"movement under the threshold is still a click",
       {{Step::Down, onButton}, {Step::Move, onButton + Vec2(6, 6)}, {Step::Up, onButton + Vec2(6, 6)}},
       "button.enter button.down button.up button.click button.exit"},
      {"a drag past the threshold goes to the panel and cancels the click",
       {{Step::Down, onButton},
        {Step::Move, onButton + Vec2(8, 0)},
        {Step::Move, onButton + Vec2(30, 0)},
        {Step::Move, onButton + Vec2(60, 0)},
        {Step::Up, onButton + Vec2(60, 0)}},
       "button.enter button.down button.exit panel.begin button.up panel.drag panel.drag panel.end"},
      {"press on empty space reaches nobody", {{Step::Down, outside}, {Step::Up, outside}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& s : c.steps) {
      if (s.op == Step::Down) hooks->Down(s.at, 0);
      if (s.op == Step::Move) hooks->Move(s.at, 0);
      if (s.op == Step::Up) hooks->Up(s.at, 0);
    }
    EXPECT_EQ(Joined(), c.want);
  }
}

TEST_F(PointerTest, DragCarriesScreenDeltaAndStartsAtTheThreshold) {
  canvas->SetDragThreshold(20);
  hooks->Down({150, 200}, 0);
  hooks->Move({165, 200}, 0);  // 15 px: not yet
  EXPECT_EQ(Joined(), "");
  hooks->Move({175, 190}, 0);  // 26.9 px
  hooks->Move({185, 170}, 0);
  hooks->Up({185, 170}, 0);
  EXPECT_EQ(Joined(), "panel.begin panel.drag panel.drag panel.end");
  // Screen delta is y up: moving down the canvas is a negative y delta.
  EXPECT_EQ(dragSum, Vec2(20, 30));  // the moves from the threshold crossing on
}

TEST_F(PointerTest, HitTestingHonoursOrderActiveFlagsTargetsMasksAndGroups) {
  UiObject* cover = Box(Root(), "cover", {100, 100}, {100, 50});  // drawn over the button
  const Vec2 p = hooks->ToScreen({180, 140});                     // in the button, beside its label
  EXPECT_EQ(canvas->HitTest(p), cover);
  cover->SetActive(false);
  EXPECT_EQ(canvas->HitTest(p), button);
  cover->SetActive(true);
  cover->GetComponent<UiImage>()->SetRaycastTarget(false);
  EXPECT_EQ(canvas->HitTest(p), button);
  cover->GetComponent<UiImage>()->SetEnabled(false);
  cover->GetComponent<UiImage>()->SetRaycastTarget(true);
  EXPECT_EQ(canvas->HitTest(p), button);

  // A group that does not block hits lets them through to what lies below, children included.
  auto* group = panel->AddComponent<UiAlphaGroup>();
  group->SetBlocksHits(false);
  EXPECT_EQ(canvas->HitTest(p), nullptr);
  group->SetBlocksHits(true);
  EXPECT_EQ(canvas->HitTest(p), button);
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({115, 115})), label);

  // A child reaching outside a masked parent is hit only inside the mask.
  UiObject* wide = Box(button, "wide", {-40, 0}, {200, 50});  // x 60..260
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({80, 125})), wide);
  button->AddComponent<UiRectMask>();
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({80, 125})), panel);
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({180, 140})), wide);
}

TEST_F(PointerTest, MouseHoverEntersAndExitsAndTouchPointsAreIndependent) {
  hooks->Move({150, 125});
  hooks->Move({155, 125});
  hooks->Move({300, 200});
  EXPECT_EQ(Joined(), "button.enter button.exit");

  UiObject* other = Box(Root(), "other", {360, 260}, {30, 30});
  Log(other, kPointerDown | kPointerUp | kPointerClick);
  hooks->Down({150, 125}, 0);
  hooks->Down({370, 270}, 1);
  auto active = canvas->ActivePointers();
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0].first, 0);
  EXPECT_EQ(active[1].second, hooks->ToScreen({370, 270}));
  hooks->Up({370, 270}, 1);
  hooks->Up({150, 125}, 0);
  EXPECT_EQ(Joined(), "button.enter button.down other.down other.up other.click button.up button.click button.exit");
  EXPECT_TRUE(canvas->ActivePointers().empty());
}

TEST_F(PointerTest, DisabledHandlersAreSkippedAndClickOnlyTargetsTakeThePress) {
  // With the button's handler off, the label's nearest click handler is the panel's new one.
  button->GetComponent<UiPointerHandler>()->SetEnabled(false);
  auto* h = panel->AddComponent<UiPointerHandler>();
  h->onClick = [this](UiPointerEvent&) { log.push_back("panel.click"); };
  hooks->Tap({115, 115});
  EXPECT_EQ(Joined(), "panel.click");
}
