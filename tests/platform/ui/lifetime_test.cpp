// Timed routines (waits, repetition, certain cancellation), deferred destruction and weak handles.
#include <string>
#include <vector>

#include "platform/ui/UiImage.h"
#include "platform/ui/UiPointer.h"
#include "support/UiTestSupport.h"

using namespace platform;

namespace {
// Records its own destruction, to see when memory is really freed.
class Probe : public UiComponent {
 public:
  explicit Probe(bool* freed) : _freed(freed) {}
  ~Probe() override { *_freed = true; }
  const char* KindName() const override { return "Probe"; }

 private:
  bool* _freed;
};
}  // namespace

using LifetimeTest = UiTest;

TEST_F(LifetimeTest, WaitsResumeOnTheFirstFrameTheyAreDue) {
  struct Case {
    const char* name;
    UiWait wait;
    double frameStep, realStep;
    int wantFrame;  // frame number of the first run
  };
  const Case cases[] = {
      {"next frame", UiWait::NextFrame(), 0.1, 0.1, 1},
      {"half a second of frame time", UiWait::Seconds(0.5), 0.1, 0.0, 5},
      {"frame time ignores real time", UiWait::Seconds(0.3), 0.1, 1.0, 3},
      {"real time ignores frame time", UiWait::Realtime(0.3), 0.0, 0.1, 3},
      {"zero seconds is the next frame", UiWait::Seconds(0), 0.1, 0.1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiCanvas cv(100, 100);
    double ft = 10, rt = 20;  // times do not start at zero
    cv.SetTimes(ft, rt);
    int ranAt = -1;
    int frame = 0;
    cv.Root()->AddChild("o")->After("", c.wait, [&] { ranAt = frame; });
    for (frame = 1; frame <= 10 && ranAt < 0; ++frame) {
      ft += c.frameStep;
      rt += c.realStep;
      cv.Tick(ft + 1e-9, rt + 1e-9);
    }
    EXPECT_EQ(ranAt, c.wantFrame);
    EXPECT_EQ(cv.Routines().Count(), 0u);
  }
}

TEST_F(LifetimeTest, DeltaTimeIsMeasuredBetweenTicksEvenWhenTimesAreSetFirst) {
  // The app loop sets the times, runs its frame callback, then ticks.
  const double times[] = {3.0, 3.25, 3.75, 3.75};
  const double want[] = {0.0, 0.25, 0.5, 0.0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    canvas->SetTimes(times[i], times[i]);
    canvas->Tick(times[i], times[i]);
    EXPECT_DOUBLE_EQ(canvas->DeltaTime(), want[i]);
  }
}

TEST_F(LifetimeTest, ACancelledRoutineNeverResumes) {
  std::vector<std::string> ran;
  UiObject* a = Root()->AddChild("a");
  UiObject* b = Root()->AddChild("b");
  UiObject* c = Root()->AddChild("c");
  // Both due on the same frame; a's step, which runs first, destroys b.
  a->After("", UiWait::Seconds(0.1), [&] {
    ran.push_back("a");
    b->Destroy();
  });
  b->StartRepeating("", UiWait::Seconds(0.1), [&] { ran.push_back("b"); });
  // Replaced by key before it is due: only the second one runs.
  c->After("k", UiWait::Seconds(0.1), [&] { ran.push_back("c-old"); });
  c->After("k", UiWait::Seconds(0.2), [&] { ran.push_back("c-new"); });
  // A step that stops itself yet asks for another wait.
  uint64_t selfId = 0;
  selfId = c->StartRoutine("", UiWait::NextFrame(), [&] {
    ran.push_back("self");
    c->StopRoutine(selfId);
    return UiWait::NextFrame();
  });
  // Owner destroyed while the routine waits.
  UiObject* d = Root()->AddChild("d");
  d->StartRepeating("", UiWait::NextFrame(), [&] { ran.push_back("d"); });
  Frame(0.05);
  d->Destroy();
  for (int i = 0; i < 20; ++i) Frame(0.05);
  EXPECT_EQ(ran, (std::vector<std::string>{"self", "d", "a", "c-new"}));
  EXPECT_EQ(canvas->Routines().Count(), 0u);
}

TEST_F(LifetimeTest, RepeatingRoutinesKeepTheirCadenceUntilStopped) {
  UiObject* o = Root()->AddChild("o");
  int n = 0;
  o->StartRepeating("tick", UiWait::Seconds(0.3), [&] { ++n; });
  for (int i = 0; i < 30; ++i) Frame(0.05);  // 1.5 s: the wait restarts at each run's frame
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(o->HasRoutine("tick"));
  o->StopRoutine("tick");
  for (int i = 0; i < 30; ++i) Frame(0.05);
  EXPECT_EQ(n, 5);
}

TEST_F(LifetimeTest, DestroyDuringDispatchDetachesAtOnceAndFreesAtTheEndOfTheTick) {
  UiObject* parent = Root()->AddChild("parent");
  parent->SetSizeDelta({400, 300});
  UiObject* button = parent->AddChild("button");
  button->AddComponent<UiImage>();
  bool freed = false;
  button->AddComponent<Probe>(&freed);
  UiRef<UiObject> parentRef = parent, buttonRef = button;
  UiRef<UiImage> imageRef = button->GetComponent<UiImage>();
  std::string nameAfter;
  auto* h = button->AddComponent<UiPointerHandler>();
  h->onDown = [&](UiPointerEvent& e) {
    parent->Destroy();
    // Still safe to touch: detached, not freed.
    nameAfter = e.pressed ? e.pressed->Name() : button->Name();
    EXPECT_FALSE(buttonRef);
    EXPECT_EQ(Root()->ChildCount(), 0);
  };
  h->onUp = [&](UiPointerEvent&) { ADD_FAILURE() << "a destroyed object got the release"; };
  h->onClick = h->onUp;
  hooks->Down({200, 150});
  hooks->Up({200, 150});
  EXPECT_EQ(nameAfter, "button");
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(imageRef);
  EXPECT_FALSE(freed);
  EXPECT_EQ(canvas->HitTest(hooks->ToScreen({200, 150})), nullptr);
  Frame();
  EXPECT_TRUE(freed);
  EXPECT_EQ(canvas->BuriedCount(), 0u);
}

TEST_F(LifetimeTest, WeakHandlesEmptyForObjectsAndComponentsSeparately) {
  UiObject* o = Root()->AddChild("o");
  auto* img = o->AddComponent<UiImage>();
  UiRef<UiObject> ro = o;
  UiRef<UiGraphic> rg = img;  // a handle to a base class
  EXPECT_EQ(ro.Get(), o);
  EXPECT_EQ(rg.Get(), img);
  o->RemoveComponent(img);
  EXPECT_FALSE(rg);
  EXPECT_TRUE(ro);
  EXPECT_EQ(o->GetComponent<UiImage>(), nullptr);
  UiObject* child = o->AddChild("child");
  UiRef<UiObject> rc = child;
  o->Destroy();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  // A destroyed object, not yet freed, starts no routine.
  EXPECT_EQ(child->After("", UiWait::NextFrame(), [] { ADD_FAILURE(); }), 0u);
  Frame();
  EXPECT_FALSE(rc);
  EXPECT_EQ(canvas->BuriedCount(), 0u);
}
