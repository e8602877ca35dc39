// Control bars and followers: texts, the fifteen buttons to either server, seek pacing under a
// manual clock, and the label and slider followers.
#include <gtest/gtest.h>

#include "media/view/MediaHarness.h"
#include "media/view/ZvVxCtlBar.h"
#include "platform/ui/UiSlider.h"

namespace {

using platform::UiObject;
using platform::Vec2;

// The words of the fifteen buttons in the order they are made.
const std::vector<std::string> kWords = {"pause",   "resume",   "replay",  "forward", "backward",
                                         "prev",    "next",     "volup",   "voldown", "mute",
                                         "standby", "pptfirst", "pptprev", "pptnext", "pptlast"};
// Index i here belongs to word i of kWords, so both lists must keep the same length and order. The
// volume-up label carries the volume itself and reads 0% because the bar that is checked against
// this list has no owner.
const std::vector<std::string> kLabels = {"暂停",     "继续",   "重播",      "快进",   "快退",
                                          "上一个",   "下一个", "音量 + 0%", "音量 −", "静音",
                                          "返回待机", "首页",   "上一页",    "下一页", "尾页"};

// Page "p" is built; the owners live on a second page that is never shown.
std::string TwoPages(const std::vector<std::string>& shown, const std::vector<std::string>& owners) {
  // Joins ready-made widget objects with commas. An empty vector gives an empty string, which
  // leaves a valid empty widgets array.
  auto list = [](const std::vector<std::string>& ws) {
    std::string out;
    for (const auto& w : ws) out += (out.empty() ? "" : ",") + w;
    return out;
  };
  // The pieces are pasted in as raw JSON with no escaping, so each entry must already be one
  // complete object, as WidgetJson and Bar return it.
  return R"({"name":"media","screenW":1280,"screenH":800,"startPage":"p","pages":[)"
         R"({"id":"p","name":"P","isHome":true,"widgets":[)" +
         list(shown) + R"(]},{"id":"o","name":"O","widgets":[)" + list(owners) + "]}]}";
}

class VxCtlTest : public MediaTest {
 protected:
  // Hands out the live state by reference, so a test can write to it and see the effect at the
  // next frame. The lookup result is dereferenced unchecked: the id must belong to the project
  // built last.
  ZvVxRt& Rt(const std::string& id) { return h.panels->State().VxRtOf(*h.project->FindWidgetById(id)); }
  // The bar's buttons, in the order they were made.
  std::vector<UiObject*> Buttons(const std::string& bar) {
    // A bar that was not built yields an empty vector, which is why tests assert the size before
    // they index into it.
    std::vector<UiObject*> out;
    UiObject* go = h.Obj(bar);
    for (int i = 0; go && i < go->ChildCount(); ++i)
      if (go->Child(i)->Name() == "VxBtnR") out.push_back(go->Child(i));
    return out;
  }
  // Media, time and volume in one string, so that one comparison covers all three. The volume text
  // comes from the bar's record, as it is part of the volume-up button's label.
  std::string Texts(const std::string& bar) {
    return h.TextOf(bar, "Media") + " | " + h.TextOf(bar, "Time") + " | " + h.Rec(bar)->vxVolTxt->Text();
  }
  // A point of the track at a fraction of its width, design coordinates.
  Vec2 TrackAt(const std::string& bar, float frac) {
    // The world rectangle counts y upwards while the pointer hooks take it downwards, so y is
    // mirrored in the 800 high screen: a track centred at world y 700 is pressed at 100. A
    // different screenH in the page would need a different number here.
    const platform::Rect r = h.Obj(bar, "ProgBg")->WorldRect();
    return Vec2(r.x + r.width * frac, 800 - (r.y + r.height / 2));
  }
  // An empty owner leaves the vxOw key out altogether instead of writing an empty one.
  static std::string Bar(const std::string& id, const std::string& owner) {
    Json top = {{"x", 100}, {"y", 100}, {"w", 800}, {"h", 200}};
    if (!owner.empty()) top["vxOw"] = owner;
    return WidgetJson(id, "vxctl", top);
  }
};

TEST_F(VxCtlTest, ABarWithoutOwnerFollowsItselfAndSendsNothing) {
  h.Build(PageJson({Bar("alone", "")}));
  h.Settle();
  EXPECT_EQ(Texts("alone"), "当前播放：（待机） | 0:00 / 0:00 | 音量 + 0%");
  EXPECT_EQ(h.TextOf("alone", "PptLab"), "PPT");
  std::vector<UiObject*> buttons = Buttons("alone");
  ASSERT_EQ(buttons.size(), 15u);
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(kWords[i]);
    EXPECT_EQ(buttons[i]->Find("txt")->GetComponent<platform::UiText>()->Text(), kLabels[i]);
    h.Tap(buttons[i]);
  }
  // The track is pressed as well, since it is the one control that is not among the buttons.
  h.hooks.Tap(TrackAt("alone", 0.5f));
  h.Settle();
  EXPECT_TRUE(Late(*vx, 100).empty());
  EXPECT_TRUE(Late(*qz, 50).empty());
  // The bar's own label is emptied: the bar shows its texts instead.
  EXPECT_EQ(h.Rec("alone")->txt->Text(), "");
}

TEST_F(VxCtlTest, ABarShowsItsVexloOwnerAndCommandsIt) {
  h.Build(TwoPages({Bar("bar", "vx")}, {WidgetJson("vx", "vexlo", VxAt({{"vxW", 2}}))}));
  h.Settle();
  // The window number comes from vxW on the owner, not from the bar, and returns in each command
  // body below.
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"GET /api/pad/state?win=2"});
  EXPECT_EQ(Texts("bar"), "当前播放：开场.mp4 | 1:15 / 4:00 | 音量 + 60%");
  // Playing: the time moves between polls; the next poll comes a second later.
  h.Advance(0.95);
  // 75.9 s shows as 1:15 because seconds are cut, not rounded; 0.95 s later the position is 76.85
  // and shows as 1:16.
  EXPECT_EQ(h.TextOf("bar", "Time"), "1:16 / 4:00");
  EXPECT_TRUE(Late(*vx, 50).empty());
  h.Advance(0.1);
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"GET /api/pad/state?win=2"});
  // The fill follows the live position.
  const float width = h.Obj("bar", "ProgBg")->LocalRect().width;
  // 75.9 of 240 s is about 0.316 of the track. The tolerance of one hundredth of the width equals
  // 2.4 s, room enough for the position to run on while the test works.
  EXPECT_NEAR(h.Obj("bar", "ProgBg/ProgFill")->SizeDelta().x, width * 75.9 / 240, width * 0.01);

  std::vector<UiObject*> buttons = Buttons("bar");
  ASSERT_EQ(buttons.size(), 15u);
  for (UiObject* b : buttons) h.Tap(b);
  h.Settle();
  std::vector<std::string> bodies;
  std::vector<std::string> lines = Take(*vx, 15, &bodies);
  ASSERT_EQ(lines.size(), 15u);
  std::vector<std::string> want;
  for (const auto& w : kWords) want.push_back(R"({"win":2,"act":")" + w + R"("})");
  std::sort(bodies.begin(), bodies.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(bodies, want);  // each on its own task: they may arrive in any order
  for (const auto& l : lines) EXPECT_EQ(l, "POST /api/playctl");
}

TEST_F(VxCtlTest, AQzoraOwnerGetsQzoraRequestsEverywhere) {
  h.Build(TwoPages({Bar("bar", "qz")}, {WidgetJson("qz", "qzora", QzAt())}));
  h.Settle();
  EXPECT_EQ(Take(*qz, 1), std::vector<std::string>{"GET /api/state"});
  EXPECT_EQ(Texts("bar"), "当前播放：开场.mp4 | 0:20 / 1:20 | 音量 + 50%");
  for (UiObject* b : Buttons("bar")) h.Tap(b);
  h.Settle();
  // Fifteen taps give fourteen requests, because pptlast has no Qzora command.
  std::vector<std::string> lines = Take(*qz, 14);
  std::sort(lines.begin(), lines.end());
  // The slide buttons map to media-1, prev and next, so prev and next appear twice. Volume up is
  // written vol%2b because a bare plus in a query stands for a space, which is how the seek
  // command further down uses it.
  std::vector<std::string> want = {"pause",  "resume", "replay", "forward", "backward", "prev", "next",
                                   "vol%2b", "vol-",   "mute",   "standby", "media-1",  "prev", "next"};
  for (auto& w : want) w = "GET /api/cmd?cmd=" + w;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(lines, want);
  EXPECT_TRUE(Late(*qz, 150).empty()) << "nothing for pptlast";
  // The track seeks with one decimal: a press at the middle of 80 s.
  h.hooks.Tap(TrackAt("bar", 0.5f));
  h.Settle();
  // The press sends one, the release the final one.
  EXPECT_EQ(Take(*qz, 2), (std::vector<std::string>{"GET /api/cmd?cmd=seek+40.0", "GET /api/cmd?cmd=seek+40.0"}));
  EXPECT_TRUE(Late(*vx, 50).empty());
}

TEST_F(VxCtlTest, SeeksDuringADragGoOutAtMostEvery120ms) {
  h.Build(TwoPages({Bar("bar", "vx")}, {WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  Drain();
  ASSERT_DOUBLE_EQ(Rt("vx").dur, 240);
  // Press at the middle, then a move every 50 ms of real time.
  h.hooks.Down(TrackAt("bar", 0.5f));
  // The clock moves before each move event. The press sends 120.00 at 0 ms; the moves at 50 and
  // 100 ms are held back, the one at 150 ms sends 0.65 * 240 = 156.00, those at 200 and 250 ms are
  // held back, and the one at 300 ms sends 192.00.
  for (int i = 1; i <= 6; ++i) {
    h.Frame(0.05);
    h.hooks.Move(TrackAt("bar", 0.5f + 0.05f * float(i)));
  }
  EXPECT_TRUE(h.Obj("bar", "ProgBg")->GetComponent<ZvVxSeekDrag>()->dragging);
  const float width = h.Obj("bar", "ProgBg")->LocalRect().width;
  EXPECT_NEAR(h.Obj("bar", "ProgBg/ProgFill")->SizeDelta().x, width * 0.8f, 0.5);
  EXPECT_NEAR(h.Obj("bar", "ProgBg/ProgDot")->AnchoredPosition().x, width * 0.8f, 0.5);
  h.hooks.Up(TrackAt("bar", 0.8f));
  // The first press after a release sends at once.
  h.hooks.Down(TrackAt("bar", 0.25f));
  h.hooks.Up(TrackAt("bar", 0.25f));
  h.Settle();
  std::vector<std::string> bodies;
  Take(*vx, 6, &bodies);
  EXPECT_TRUE(Late(*vx, 150).empty());
  // Sorting drops the order of arrival, so the test fixes how often each value is sent, not the
  // sequence. 192.00 is there twice: once from the last paced move and once from the release.
  std::sort(bodies.begin(), bodies.end());
  std::vector<std::string> want = {"seek:120.00", "seek:156.00", "seek:192.00",
                                   "seek:192.00", "seek:60.00",  "seek:60.00"};
  for (auto& w : want) w = R"({"win":1,"act":")" + w + R"("})";
  std::sort(want.begin(), want.end());
  EXPECT_EQ(bodies, want);
}

TEST_F(VxCtlTest, WithoutADurationTheTrackSeeksToZeroAndTheReleaseSendsNothing) {
  // The reply has neither position nor duration, as for a still image. The route must stand before
  // Build, so that the very first poll already gets it.
  ASSERT_TRUE(vx->Route("/api/pad/state", Json{{"body", R"({"media":"图片.png","playing":true})"}}));
  h.Build(TwoPages({Bar("bar", "vx")}, {WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  Drain();
  EXPECT_EQ(h.TextOf("bar", "Time"), "0:00 / 0:00");
  EXPECT_EQ(h.Obj("bar", "ProgBg/ProgFill")->SizeDelta().x, 0);
  // With a duration of 0 a press at 0.7 gives 0.7 * 0, so the press sends 0.00 and the release
  // adds no second request.
  h.hooks.Down(TrackAt("bar", 0.7f));
  h.hooks.Up(TrackAt("bar", 0.7f));
  h.Settle();
  std::vector<std::string> bodies;
  Take(*vx, 1, &bodies);
  EXPECT_EQ(bodies, std::vector<std::string>{R"({"win":1,"act":"seek:0.00"})"});
  EXPECT_TRUE(Late(*vx, 150).empty());
}

TEST_F(VxCtlTest, EachBarCommandsItsOwnOwner) {
  // The second bar starts at y 400, below the first one's end at 300, so a tap at a button's
  // centre cannot land on the wrong bar.
  h.Build(
      TwoPages({Bar("one", "vx"), WidgetJson("two", "vxctl", Json{{"y", 400}, {"w", 800}, {"h", 200}, {"vxOw", "qz"}})},
               {WidgetJson("vx", "vexlo", VxAt()), WidgetJson("qz", "qzora", QzAt())}));
  h.Settle();
  Drain();
  // VxCtlW names the later bar. Tapping the other one shows that a button goes by its own bar's
  // owner and not by this one.
  EXPECT_EQ(h.panels->Ctl().VxCtlW()->id, "two");
  h.Tap(Buttons("one")[0]);
  h.Settle();
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"POST /api/playctl"});
  EXPECT_TRUE(Late(*qz, 100).empty());
}

TEST_F(VxCtlTest, ALabelFollowsItsOwner) {
  h.Build(TwoPages({WidgetJson("lbl", "label", Json{{"vxOw", "vx"}}, Json{{"text", "{media} {pos} / {dur}"}}),
                    WidgetJson("keep", "label", Json{{"vxOw", "ghost"}}, Json{{"text", "{pos} here"}}),
                    WidgetJson("plain", "label", Json::object(), Json{{"text", "{pos} plain"}})},
                   {WidgetJson("vx", "vexlo", Json::object())}));
  ZvVxRt& rt = Rt("vx");
  rt.media = "开场.mp4";
  rt.playing = true;
  rt.pos = 75.9;
  // While playing, the shown position is pos plus the time since posAt. Anchoring it to the
  // current clock makes the first frame show exactly 75.9 s and the frame one second later 76.9 s.
  rt.posAt = h.Now();
  rt.dur = 240;
  h.Frame(0);
  EXPECT_EQ(h.Rec("lbl")->txt->Text(), "开场.mp4 1:15 / 4:00");
  h.Frame(1.0);
  EXPECT_EQ(h.Rec("lbl")->txt->Text(), "开场.mp4 1:16 / 4:00");
  // An empty media name shows as a dash. With playing off, the second that has passed since posAt
  // is no longer added. Minutes are not folded into hours: 4503 s is 75 * 60 + 3, shown as 75:03.
  rt.media.clear();
  rt.playing = false;
  rt.pos = 4503;
  rt.dur = 5000;
  h.Frame(0);
  EXPECT_EQ(h.Rec("lbl")->txt->Text(), "— 75:03 / 83:20");
  // Without an owner that exists the label keeps its own text.
  const std::string kept = h.Rec("keep")->txt->Text();
  // Only the ending is compared, so the check does not depend on what becomes of the placeholder
  // before it.
  EXPECT_EQ(kept.find("here"), kept.size() - 4);
  EXPECT_EQ(h.Rec("keep")->txt->Text(), kept);
}

TEST_F(VxCtlTest, ASliderFollowsTheOwnersProgressUnlessJustMoved) {
  // Both widgets find their owner through the vxOw2 of their vxseek change action, not through a
  // vxOw of their own.
  const Json seek = {{"actions", {{"change", {{{"kind", "vxseek"}, {"vxOw2", "vx"}}}}}}, {"w", 400}, {"h", 40}};
  Json progress = seek;
  progress["y"] = 100;
  h.Build(TwoPages({WidgetJson("sl", "slider", seek), WidgetJson("pg", "progress", progress)},
                   {WidgetJson("vx", "vexlo", Json::object())}));
  platform::UiSlider* s = h.Rec("sl")->slider.Get();
  platform::UiSlider* pg = h.Rec("pg")->slider.Get();
  ASSERT_TRUE(s && pg);
  ZvVxRt& rt = Rt("vx");
  rt.dur = 100;
  rt.pos = 40.1;
  h.Frame(0);
  EXPECT_EQ(s->Value(), 0) << "within 2 s of the start";
  h.Advance(1.05);
  EXPECT_FLOAT_EQ(s->Value(), 40.1f);
  EXPECT_FLOAT_EQ(pg->Value(), 40.1f);
  // A difference of 0.2 is too small to move the slider, while the 0.9 up to 41 below does move
  // it.
  rt.pos = 40.3;
  h.Frame();
  EXPECT_FLOAT_EQ(s->Value(), 40.1f);
  rt.pos = 41;
  h.Frame();
  EXPECT_FLOAT_EQ(s->Value(), 41.f);
  // Following must not raise change events: the change action is a seek, so each update would be
  // sent back to the owner as a command.
  for (const auto& e : h.host.events) EXPECT_NE(e.event, "change") << e;
  // The operator moves it: left alone for 2 s, then it follows again.
  s->SetValue(10);
  // Events from the operator's own move are dropped here, so the final check covers only the
  // return to 41. The two steps of 1.9 and 0.2 s fall on either side of the 2 s limit.
  h.host.events.clear();
  h.Advance(1.9);
  EXPECT_FLOAT_EQ(s->Value(), 10.f);
  h.Advance(0.2);
  EXPECT_FLOAT_EQ(s->Value(), 41.f);
  EXPECT_TRUE(h.host.events.empty());
}

}  // namespace
