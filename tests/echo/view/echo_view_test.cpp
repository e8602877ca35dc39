// Echo views under a manual frame clock: gestures as exact messages, zoom and pan, requests,
// watchdog and visibility, the pool across builds, served views, full screen and the buttons.
#include <algorithm>

#include "echo/view/EchoViewFixture.h"
#include "echo/view/ZvEchoButtons.h"
#include "echo/view/ZvEchoFullScreen.h"
#include "echo/view/ZvKeyboard.h"
#include "panel/kit/ZvSkin.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiAlphaGroup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiDesktopKeyboard.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRawImage.h"
#include "support/Wait.h"

using platform::Vec2;

namespace {

std::string Page(const std::string& widgets, const std::string& more = {}) {
  return R"({"name":"echo","screenW":1920,"screenH":1200,"startPage":"home","pages":[
    {"id":"home","name":"Home","widgets":[)" +
         widgets + "]}" + more + "]}";
}

const std::string kView = R"({"id":"ev","type":"echoview","x":100,"y":100,"w":800,"h":500,"z":1,"echoClient":"pc1"})";

// A JPEG of the view's aspect, so the picture fills the view exactly.
const std::string& Picture() {
  static const std::string jpeg = jpegmaker::Make(160, 100);
  return jpeg;
}

struct Ev {
  double at;  // seconds after the script's start
  char kind;  // 'd'own, 'm'ove, 'u'p
  int id;
  float x, y;  // design pixels, y down
};

}  // namespace

// A view with a picture up, streaming from the test server.
class EchoLiveTest : public EchoViewTest {
 protected:
  void SetUp() override {
    EchoViewTest::SetUp();
    shell.endpoints["pc1"] = ZvEchoEndpoint{"127.0.0.1", server.Port(), "PC1", true, true, ""};
    // The agent streams on: a picture every half second of frame time to the newest connection.
    onFrame = [this] {
      if (streaming && ++_frames % 30 == 0 && server.Connections() > 0)
        server.SendFrame(server.Connections() - 1, 2, Picture());
    };
  }
  void Connect(const std::string& json) {
    Apply(json);
    ASSERT_TRUE(FramesUntil([&] { return server.Connections() >= 1 && !JsonFrames(server, 0).empty(); }));
    ASSERT_TRUE(server.SendFrame(0, 2, Picture()));
    ASSERT_TRUE(FramesUntil([&] {
      platform::UiObject* hint = Echo("ev")->HintObject();
      return hint && !hint->ActiveSelf();
    }));
  }
  void Play(const std::vector<Ev>& script) {
    const double t0 = clock.FrameTime();
    for (const Ev& e : script) {
      while (clock.FrameTime() - t0 < e.at - 1e-9) Frame();
      const Vec2 p = At(e.x, e.y);
      if (e.kind == 'd') canvas->PointerDown(e.id, p);
      if (e.kind == 'm') canvas->PointerMove(e.id, p);
      if (e.kind == 'u') canvas->PointerUp(e.id, p);
    }
    Frames(0.1);
  }
  std::vector<std::string> Inputs() {
    std::vector<std::string> out;
    for (const auto& m : JsonFrames(server, 0))
      if (m.starts_with(R"({"t":"input")")) out.push_back(m);
    return out;
  }
  // The input messages a script sends, once the network thread has sent them all.
  std::vector<std::string> InputsOf(const std::vector<Ev>& script, size_t expect) {
    const size_t before = Inputs().size();
    Play(script);
    testwait::Eventually([&] { return Inputs().size() >= before + expect; }, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    std::vector<std::string> all = Inputs();
    Frames(1.0);  // no double tap across cases
    return {all.begin() + long(before), all.end()};
  }

  echotest::EchoTestServer server;
  bool streaming = true;

 private:
  int _frames = 0;
};

TEST_F(EchoLiveTest, GestureScriptsSendExactMessages) {
  Connect(Page(kView));
  const std::string click = R"({"t":"input","type":"click","u":0.50000,"v":0.50000,"btn":0})";
  struct Case {
    const char* name;
    std::vector<Ev> script;
    std::vector<std::string> expect;
  };
  const std::vector<Case> cases = {
      {"centre tap", {{0, 'd', 0, 500, 350}, {0.05, 'u', 0, 500, 350}}, {click}},
      {"taps 0.3 s apart",
       {{0, 'd', 0, 500, 350}, {0.05, 'u', 0, 500, 350}, {0.3, 'd', 0, 500, 350}, {0.35, 'u', 0, 500, 350}},
       {click, R"({"t":"input","type":"dbl","u":0.50000,"v":0.50000,"btn":0})"}},
      {"taps 0.5 s apart",
       {{0, 'd', 0, 500, 350}, {0.05, 'u', 0, 500, 350}, {0.5, 'd', 0, 500, 350}, {0.55, 'u', 0, 500, 350}},
       {click, click}},
      {"long press",
       {{0, 'd', 0, 300, 200}, {0.5, 'u', 0, 300, 200}},
       {R"({"t":"input","type":"click","u":0.25000,"v":0.20000,"btn":1})"}},
      {"long press then drag",
       {{0, 'd', 0, 500, 350}, {0.5, 'm', 0, 511, 350}, {0.6, 'm', 0, 600, 350}, {0.7, 'u', 0, 600, 350}},
       {R"({"t":"input","type":"down","u":0.50000,"v":0.50000,"btn":0})",
        R"({"t":"input","type":"move","u":0.62500,"v":0.50000})",
        R"({"t":"input","type":"up","u":0.62500,"v":0.50000,"btn":0})"}},
      {"9 px is a tap",
       {{0, 'd', 0, 500, 350}, {0.05, 'm', 0, 509, 350}, {0.1, 'u', 0, 509, 350}},
       {R"({"t":"input","type":"click","u":0.51125,"v":0.50000,"btn":0})"}},
      {"quick 130 px swipe up",
       {{0, 'd', 0, 500, 400},
        {0.03, 'm', 0, 500, 350},
        {0.06, 'm', 0, 500, 300},
        {0.09, 'm', 0, 500, 270},
        {0.1, 'u', 0, 500, 270}},
       std::vector<std::string>(3, R"({"t":"input","type":"wheel","u":0.50000,"v":0.34000,"delta":-1})")},
      {"spread 100 to 160 px",
       {{0, 'd', 0, 400, 350},
        {0, 'd', 1, 500, 350},
        {0.1, 'm', 0, 370, 350},
        {0.1, 'm', 1, 530, 350},
        {0.2, 'u', 0, 370, 350},
        {0.2, 'u', 1, 530, 350}},
       std::vector<std::string>(2, R"({"t":"input","type":"wheel","u":0.43750,"v":0.50000,"delta":1,"ctrl":true})")},
      {"two-finger tap",
       {{0, 'd', 0, 400, 350}, {0, 'd', 1, 460, 350}, {0.1, 'u', 0, 400, 350}, {0.1, 'u', 1, 460, 350}},
       {}},
      {"close two-finger tap",
       {{0, 'd', 0, 400, 350}, {0, 'd', 1, 410, 350}, {0.1, 'u', 0, 400, 350}, {0.1, 'u', 1, 410, 350}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InputsOf(c.script, c.expect.size()), c.expect);
  }
}

TEST_F(EchoLiveTest, ANewPictureRepaintsOnlyItsRectangle) {
  Connect(Page(kView + R"(,{"id":"lbl","type":"label","x":1200,"y":900,"w":400,"h":80,"z":1,"style":{"text":"x"}})"));
  streaming = false;
  ASSERT_TRUE(canvas->Render());
  auto* img = Echo("ev")->ImageObject()->GetComponent<platform::UiRawImage>();
  const std::shared_ptr<platform::Texture> tex = img->GetTexture();
  const uint64_t version = tex->Version();
  ASSERT_TRUE(server.SendFrame(0, 2, jpegmaker::Make(160, 100, 60, 7)));
  ASSERT_TRUE(FramesUntil([&] { return tex->Version() != version; }));
  EXPECT_EQ(img->GetTexture(), tex);  // the same texture, its pixels traded
  ASSERT_TRUE(canvas->Render());
  EXPECT_FALSE(canvas->LastPaintWasFull());
  for (const platform::UiPixelRect& r : canvas->LastPaintedRegion()) {
    EXPECT_GE(r.x, 99);
    EXPECT_GE(r.y, 99);
    EXPECT_LE(r.x + r.width, 901);
    EXPECT_LE(r.y + r.height, 601);
  }
}

TEST_F(EchoLiveTest, NormScreenAndZoomAtFollowTheWindow) {
  Connect(Page(kView));
  ZvEcho& e = *Echo("ev");
  struct Point {
    float x, y, u, v;
  };
  // Points outside the picture land on its edge.
  for (const Point& p : std::vector<Point>{
           {500, 350, 0.5f, 0.5f}, {100, 100, 0, 0}, {900, 600, 1, 1}, {50, 350, 0, 0.5f}, {500, 700, 0.5f, 1}}) {
    auto n = e.NormScreen(At(p.x, p.y));
    ASSERT_TRUE(n);
    EXPECT_NEAR(n->x, p.u, 1e-5);
    EXPECT_NEAR(n->y, p.v, 1e-5);
  }
  struct Zoom {
    float x, y, factor, zoom, ox, oy;
  };
  // About the centre, then about the picture's top-left corner (which stays put), then clamped at 8.
  for (const Zoom& z : std::vector<Zoom>{
           {500, 350, 2, 2, 0.25f, 0.25f}, {100, 100, 2, 4, 0.25f, 0.25f}, {900, 600, 100, 8, 0.375f, 0.375f}}) {
    e.ZoomAt(At(z.x, z.y), z.factor);
    EXPECT_FLOAT_EQ(e.ViewZoom(), z.zoom);
    EXPECT_NEAR(e.ViewOffset().x, z.ox, 1e-5);
    EXPECT_NEAR(e.ViewOffset().y, z.oy, 1e-5);
  }
  // The centre of the view addresses the centre of the zoomed window.
  auto c = e.NormScreen(At(500, 350));
  EXPECT_NEAR(c->x, 0.375f + 0.5f / 8, 1e-5);
  const platform::Rect uv = e.ImageObject()->GetComponent<platform::UiRawImage>()->UvRect();
  EXPECT_NEAR(uv.x, 0.375f, 1e-5);
  EXPECT_NEAR(uv.y, 1 - 0.375f - 0.125f, 1e-5);
  EXPECT_NEAR(uv.width, 0.125f, 1e-5);
  e.ResetView();
  EXPECT_EQ(e.ViewZoom(), 1);
  EXPECT_EQ(e.ViewOffset(), Vec2(0, 0));
}

TEST_F(EchoLiveTest, ZoomModePinchesAndPansLocallyAndSendsNothing) {
  // Half-size screen: the page root carries a 0.5 stretch, so the picture is 400 px wide on screen.
  Make(960, 600);
  shell.endpoints["pc1"] = ZvEchoEndpoint{"127.0.0.1", server.Port(), "PC1", true, true, ""};
  Connect(Page(kView));
  ZvEcho& e = *Echo("ev");
  e.SetZoomMode(true);
  const size_t before = Inputs().size();
  Play({{0, 'd', 0, 450, 350},
        {0, 'd', 1, 550, 350},
        {0.1, 'm', 0, 350, 350},
        {0.1, 'm', 1, 650, 350},
        {0.2, 'u', 0, 350, 350},
        {0.2, 'u', 1, 650, 350}});
  EXPECT_GT(e.ViewZoom(), 2);
  EXPECT_LE(e.ViewZoom(), 8);
  e.ResetView();
  e.ZoomAt(At(500, 350), 2);
  ASSERT_NEAR(e.ViewOffset().x, 0.25f, 1e-5);
  // A 100-pixel drag to the right on screen moves the window by 100 / 400 / 2 of the picture.
  const Vec2 from = At(500, 350);
  canvas->PointerDown(0, from);
  canvas->PointerMove(0, from + Vec2(100, 0));
  canvas->PointerUp(0, from + Vec2(100, 0));
  EXPECT_NEAR(e.ViewOffset().x, 0.125f, 1e-4);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(Inputs().size(), before);
}

TEST_F(EchoLiveTest, HidingUnsubscribesAndShowingSubscribesOnTheSameSocket) {
  Connect(Page(kView));
  W("ev")->SetActive(false);
  panel->SyncEchoViews();
  ASSERT_TRUE(testwait::Eventually([&] { return JsonFrames(server, 0).back() == R"({"t":"unsub"})"; }));
  EXPECT_TRUE(Logged("回显：控件不可见 ⇒ 暂停订阅（连接保留）（ev）"));
  W("ev")->SetActive(true);
  panel->SyncEchoViews();
  const std::string sub = R"({"t":"sub","quality":60,"maxW":1920,"fps":30,"client":"ev"})";
  ASSERT_TRUE(testwait::Eventually([&] { return JsonFrames(server, 0).back() == sub; }));
  EXPECT_EQ(JsonFrames(server, 0).front(), sub);
  EXPECT_EQ(server.Connections(), 1u);
}

TEST_F(EchoLiveTest, WatchdogRebuildsAfterFourSecondsWithoutPictures) {
  Connect(Page(kView));
  streaming = false;
  // The agent sends no more pictures: 4 s of frames later the stream is rebuilt, not before.
  Frames(3.9);
  EXPECT_FALSE(Logged("回显：4 秒没有新帧"));
  Frames(0.3);
  EXPECT_TRUE(Logged("回显：4 秒没有新帧 ⇒ 重建链路（ev）"));
  EXPECT_TRUE(FramesUntil([&] { return server.Connections() >= 2; }));
  // The new connection has its own 4 s for a first picture.
  Frames(3.5);
  EXPECT_EQ(CountLogged("回显：4 秒没有新帧"), 1);
}

TEST_F(EchoLiveTest, AnActionSwitchingTheViewOffClearsItsPicture) {
  Connect(Page(kView));
  shell.ov["ev"] = {"", true};
  panel->OnEchoChanged("ev");
  ZvEcho& e = *Echo("ev");
  EXPECT_TRUE(e.HintObject()->ActiveSelf());
  EXPECT_EQ(e.ImageObject()->GetComponent<platform::UiRawImage>()->GetTexture(), nullptr);
  EXPECT_FALSE(e.Ready());
  EXPECT_TRUE(Logged("回显：动作改了窗口 ev 的源 ⇒ 立刻重订阅"));
  Frames(3);
  EXPECT_FALSE(e.Ready());  // never asks again while off
}

TEST_F(EchoLiveTest, TheGlobalSwitchStopsAndClearsAndTheViewAsksAgainWhenOn) {
  Connect(Page(kView));
  shell.viewOn = false;
  Frame();
  EXPECT_FALSE(Echo("ev")->Ready());
  EXPECT_TRUE(Echo("ev")->HintObject()->ActiveSelf());
  shell.viewOn = true;
  EXPECT_TRUE(FramesUntil([&] { return server.Connections() >= 2; }));
}

TEST_F(EchoLiveTest, ARebuildEndsADragWhoseReleaseWasLost) {
  Connect(Page(kView));
  const size_t before = Inputs().size();
  Play({{0, 'd', 0, 500, 350}, {0.5, 'm', 0, 511, 350}, {0.6, 'm', 0, 600, 350}});
  parts->Pages().RebuildPage();
  ASSERT_TRUE(testwait::Eventually([&] { return Inputs().size() >= before + 3; }));
  EXPECT_EQ(Inputs().back(), R"({"t":"input","type":"up","u":0.62500,"v":0.50000,"btn":0})");
  // The same source: the stream and its picture carry on.
  EXPECT_EQ(server.Connections(), 1u);
  EXPECT_TRUE(Logged("回显：复用现有连接（不断流，画面直接接上）"));
  // A tap works again on the new view.
  Frames(1);
  Play({{0, 'd', 0, 500, 350}, {0.05, 'u', 0, 500, 350}});
  ASSERT_TRUE(testwait::Eventually([&] { return Inputs().size() >= before + 4; }));
  EXPECT_EQ(Inputs().back(), R"({"t":"input","type":"click","u":0.50000,"v":0.50000,"btn":0})");
}

TEST_F(EchoLiveTest, AHostThatIsAnAgentIdIsAskedForAgain) {
  // "pc9" was taken for an address before its agent said hello.
  shell.endpoints["pc9"] = ZvEchoEndpoint{"pc9", 24692, "pc9", true, true, ""};
  Apply(Page(R"({"id":"ev","type":"echoview","x":100,"y":100,"w":800,"h":500,"z":1,"echoClient":"pc9"})"));
  ASSERT_TRUE(FramesUntil([&] { return Echo("ev")->Ready(); }));
  shell.agentIds.insert("pc9");
  shell.endpoints["pc9"] = ZvEchoEndpoint{"127.0.0.1", server.Port(), "PC9", true, true, ""};
  EXPECT_TRUE(FramesUntil([&] { return server.Connections() >= 1; }));
}

TEST_F(EchoViewTest, AViewWithoutEndpointAsksEveryTwoSecondsAndLogsThreeTimes) {
  Apply(Page(R"({"id":"ev","type":"echoview","x":100,"y":100,"w":800,"h":500,"z":1,"echoClient":"nobody",
                 "echoQuality":70,"echoMaxW":1280,"echoMaxFps":20})"));
  shell.resolves.clear();
  Frames(7.05);
  EXPECT_EQ(shell.resolves, std::vector<std::string>(4, "nobody on 70/1280/20"));
  EXPECT_EQ(CountLogged("回显：申请画面（第 "), 3);
  EXPECT_TRUE(Echo("ev")->HintObject()->ActiveSelf());
  // An empty source never asks.
  Apply(Page(R"({"id":"ev","type":"echoview","x":100,"y":100,"w":800,"h":500,"z":1})"));
  shell.resolves.clear();
  Frames(3);
  EXPECT_TRUE(shell.resolves.empty());
}

TEST_F(EchoViewTest, AHiddenViewWithoutConnectionStopsAndRestartsWhenShown) {
  shell.endpoints["pc1"] = ZvEchoEndpoint{"127.0.0.1", 1, "PC1", true, true, ""};  // nothing listens
  Apply(Page(kView));
  Frames(0.1);
  ZvEcho& e = *Echo("ev");
  ASSERT_TRUE(e.Ready());
  W("ev")->SetActive(false);
  panel->SyncEchoViews();
  EXPECT_FALSE(e.Ready());
  EXPECT_TRUE(Logged("回显：控件不可见 ⇒ 停流（ev）"));
  shell.resolves.clear();
  Frames(3);  // hidden: no frame step, no requests
  EXPECT_TRUE(shell.resolves.empty());
  W("ev")->SetActive(true);
  panel->SyncEchoViews();
  EXPECT_TRUE(Logged("回显：控件重新可见 ⇒ 自动恢复（ev）"));
  Frame();
  EXPECT_TRUE(e.Ready());
}

TEST_F(EchoViewTest, ThePoolKeepsStreamsOfUnchangedSourcesAcrossBuilds) {
  const std::string two = kView + R"(,{"id":"ev2","type":"echoview","x":1000,"y":100,"w":800,"h":500,"z":1,
                                       "echoClient":"pc2"})";
  Apply(Page(two));
  ZvEcho* a = Echo("ev");
  ZvEcho* b = Echo("ev2");
  parts->Pages().RebuildPage();
  EXPECT_EQ(Echo("ev"), a);
  EXPECT_EQ(Echo("ev2"), b);
  EXPECT_EQ(panel->Pool().size(), 2u);
  std::string changed = two;
  changed.replace(changed.find("pc2"), 3, "pc3");
  Apply(Page(changed));
  EXPECT_EQ(Echo("ev"), a);
  EXPECT_EQ(Echo("ev2")->WantSrc(), "pc3");
  EXPECT_EQ(panel->Pool().size(), 2u);
  EXPECT_TRUE(
      std::none_of(panel->Pool().begin(), panel->Pool().end(), [](const auto& e) { return e->WantSrc() == "pc2"; }));
}

TEST_F(EchoViewTest, ControlsServeTheirViewTheNamedOneOrTheFirstVisible) {
  Apply(Page(R"({"id":"hidden","type":"echoview","visible":false,"x":0,"y":0,"w":100,"h":100,"z":1},
    {"id":"ev","type":"echoview","x":100,"y":100,"w":800,"h":500,"z":1,"echoClient":"pc1"},
    {"id":"ev2","type":"echoview","x":1000,"y":100,"w":800,"h":500,"z":1,"echoClient":"pc2"},
    {"id":"inside","type":"keyboard","parent":"ev2","echoWidget":"ev","x":1010,"y":110,"w":50,"h":50,"z":2},
    {"id":"named","type":"echozoom","echoWidget":"ev2","x":10,"y":700,"w":50,"h":50,"z":2},
    {"id":"loose","type":"echoreset","echoClient":"own","x":70,"y":700,"w":50,"h":50,"z":2},
    {"id":"badname","type":"echofull","echoWidget":"inside","x":130,"y":700,"w":50,"h":50,"z":2})"));
  struct Case {
    const char* ctrl;
    const char* view;
    const char* client;
  };
  for (const Case& c : std::vector<Case>{{"inside", "ev2", "pc2"},
                                         {"named", "ev2", "pc2"},
                                         {"loose", "ev", "pc1"},
                                         {"badname", "ev", "pc1"},
                                         {"ev2", "ev2", "pc2"},
                                         {"nope", "", ""}}) {
    SCOPED_TRACE(c.ctrl);
    EXPECT_EQ(panel->ResolveEchoTarget(c.ctrl), c.view);
    EXPECT_EQ(panel->ResolveEchoClient(c.ctrl), c.client);
  }
  EXPECT_EQ(panel->EchoForCtrl("inside"), &Echo("ev2")->Stream());
}

TEST_F(EchoViewTest, AnInputSessionStoresItsSourceBesideTheProject) {
  Apply(Page(kView + R"(,{"id":"kb","type":"keyboard","x":10,"y":700,"w":50,"h":50,"z":2})"));
  panel->BeginKeyboardSession("kb", "pcX");
  EXPECT_EQ(state.EchoClientOf(*state.project->FindWidget("ev")), "pcX");
  EXPECT_EQ(state.project->FindWidget("ev")->echoClientId, "pc1");
  EXPECT_EQ(panel->ResolveKbdTarget("kb"), "pcX");
  EXPECT_NE(std::find(shell.resolves.begin(), shell.resolves.end(), "pcX on 60/1920/30"), shell.resolves.end());
  EXPECT_TRUE(Logged("键盘控件: 建立输入通道（被控端 pcX）"));
  EXPECT_TRUE(Echo("ev")->Stream().NeedStart());
  Apply(Page(kView));
  EXPECT_EQ(state.EchoClientOf(*state.project->FindWidget("ev")), "pc1");
}

TEST_F(EchoViewTest, ZoomAndResetButtons) {
  Apply(Page(kView + R"(,{"id":"z1","type":"echozoom","echoWidget":"ev","x":10,"y":700,"w":50,"h":50,"z":2},
    {"id":"z2","type":"echozoom","x":70,"y":700,"w":50,"h":50,"z":2},
    {"id":"rs","type":"echoreset","x":130,"y":700,"w":50,"h":50,"z":2})"));
  auto zoom = [&](const char* id) { return W(id)->GetComponent<ZvEchoZoom>(); };
  ASSERT_TRUE(zoom("z1") && zoom("z2"));
  zoom("z1")->Toggle();
  zoom("z2")->Toggle();
  EXPECT_TRUE(Echo("ev")->ZoomMode());
  EXPECT_TRUE(zoom("z1")->IsOn() && zoom("z2")->IsOn());
  EXPECT_EQ(zoom("z1")->tint.size(), 5u);
  EXPECT_EQ(zoom("z1")->tint[0].Get()->GetColor(), ZvEchoZoom::kOnColor);
  W("rs")->GetComponent<ZvEchoReset>()->Fire();
  EXPECT_FALSE(Echo("ev")->ZoomMode());
  EXPECT_FALSE(zoom("z1")->IsOn() || zoom("z2")->IsOn());
  EXPECT_EQ(zoom("z2")->tint[4].Get()->GetColor(), ZvEchoZoom::kOffColor);
  W("rs")->GetComponent<ZvEchoReset>()->Fire();
  EXPECT_EQ(shell.toasts, (std::vector<std::string>{"已进入缩放模式（单指拖动 / 双指捏合缩放）@2",
                                                    "已进入缩放模式（单指拖动 / 双指捏合缩放）@2",
                                                    "已进入反控模式（视图已复位）@2", "已复位为初始视图@2"}));
  // Without a view the zoom button only warns.
  Apply(Page(R"({"id":"z1","type":"echozoom","x":10,"y":700,"w":50,"h":50,"z":2})"));
  zoom("z1")->Toggle();
  EXPECT_FALSE(zoom("z1")->IsOn());
  EXPECT_EQ(LastWarning(), "回显缩放: 控件没拿到回显通道");
}

TEST_F(EchoViewTest, FullScreenRowAndRestore) {
  const std::string widgets = R"({"id":"box","type":"scrolllist","x":50,"y":50,"w":1000,"h":700,"z":1},
    {"id":"first","type":"label","parent":"box","x":60,"y":60,"w":100,"h":40,"z":1},
    {"id":"ev","type":"echoview","parent":"box","x":100,"y":100,"w":800,"h":500,"z":2,"echoClient":"pc1"},
    {"id":"kb","type":"keyboard","x":10,"y":1000,"w":80,"h":80,"z":2},
    {"id":"zm","type":"echozoom","x":100,"y":1000,"w":80,"h":80,"z":2},
    {"id":"rs","type":"echoreset","x":200,"y":1000,"w":80,"h":80,"z":2},
    {"id":"fl","type":"echofull","x":300,"y":1000,"w":80,"h":80,"z":2,"text":"全屏"},
    {"id":"other","type":"button","x":1200,"y":900,"w":200,"h":80,"z":1},
    {"id":"gone","type":"button","x":1500,"y":900,"w":200,"h":80,"z":1})";
  Apply(Page(widgets));
  platform::UiObject* content = W("ev")->Parent();
  const int sib = W("ev")->SiblingIndex();
  const auto evRect = DesignRect(W("ev"));
  // Hidden by an action before full screen: shown again after it, since its design flag is on.
  W("gone")->SetActive(false);
  W("fl")->GetComponent<ZvEchoFull>()->Fire();
  ASSERT_TRUE(panel->Full().On());
  EXPECT_EQ(W("ev")->Parent(), parts->Pages().PageRoot());
  EXPECT_EQ(DesignRect(W("ev")), (std::vector<int>{0, 0, 1920, 1200}));
  struct Slot {
    const char* id;
    int x;
  };
  for (const Slot& s : std::vector<Slot>{{"kb", 877}, {"zm", 935}, {"rs", 993}, {"fl", 1093}}) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(DesignRect(W(s.id)), (std::vector<int>{s.x, 10, 50, 50}));
    EXPECT_FLOAT_EQ(ZvSkin::AlphaGroupOf(*W(s.id), false)->Alpha(), 0.62f);
  }
  EXPECT_FALSE(W("other")->ActiveSelf());
  EXPECT_TRUE(W("fl")->GetComponent<ZvEchoFull>()->IsOn());
  EXPECT_EQ(panel->Full().CloseButton(), nullptr);
  EXPECT_EQ(Echo("ev")->Paused(), false);

  W("fl")->GetComponent<ZvEchoFull>()->Fire();
  EXPECT_FALSE(panel->Full().On());
  EXPECT_EQ(W("ev")->Parent(), content);
  EXPECT_EQ(W("ev")->SiblingIndex(), sib);
  EXPECT_EQ(DesignRect(W("ev")), evRect);
  EXPECT_TRUE(W("other")->ActiveSelf() && W("gone")->ActiveSelf());
  EXPECT_FLOAT_EQ(ZvSkin::AlphaGroupOf(*W("kb"), false)->Alpha(), 1);
  EXPECT_FALSE(W("fl")->GetComponent<ZvEchoFull>()->IsOn());
  EXPECT_EQ(shell.calls, std::vector<std::string>{"tabs"});
  EXPECT_TRUE(Logged("回显全屏: 开（ev）"));
  EXPECT_TRUE(Logged("回显全屏: 关（parent=Content active=True rect=800x500）"));
  EXPECT_EQ(shell.toasts.back(), "已退出全屏模式@2");

  // Without an "echofull" button the close button takes its place, and leaves full screen.
  std::string noFull = widgets;
  noFull.replace(noFull.find("\"echofull\""), 10, "\"button\"");
  Apply(Page(noFull));
  panel->Full().SetFull("ev", true);
  platform::UiObject* x = panel->Full().CloseButton();
  ASSERT_TRUE(x);
  EXPECT_EQ(x->Name(), "FullClose");
  EXPECT_TRUE(x->ActiveSelf());
  EXPECT_EQ(DesignRect(x), (std::vector<int>{1093, 10, 50, 50}));
  x->GetComponent<platform::UiButton>()->onClick.Invoke();
  EXPECT_FALSE(panel->Full().On());
  EXPECT_FALSE(x->ActiveSelf());
}

TEST_F(EchoViewTest, ClosingAPopupLeavesFullScreenWhileItsViewStillExists) {
  Apply(Page(R"({"id":"b","type":"button","x":10,"y":10,"w":100,"h":50,"z":1})",
             R"(,{"id":"pop","name":"Pop","isOverlay":true,"overlayW":1000,"overlayH":700,"widgets":[
      {"id":"pev","type":"echoview","x":20,"y":20,"w":600,"h":400,"z":1,"echoClient":"pc1"},
      {"id":"pfl","type":"echofull","x":20,"y":500,"w":60,"h":60,"z":1}]})"));
  parts->Popups().OpenPopup("pop");
  ASSERT_TRUE(Echo("pev"));
  panel->Full().SetFull("pev", true);
  ASSERT_TRUE(panel->Full().On());
  parts->Popups().ClosePopup();
  EXPECT_FALSE(panel->Full().On());
  EXPECT_TRUE(Logged("回显全屏: 关（parent=Content"));
  EXPECT_EQ(Echo("pev"), nullptr);
  EXPECT_TRUE(panel->Pool().empty());
}

TEST_F(EchoViewTest, EachKeyboardButtonHasItsBridgeWhileItIsBuilt) {
  const std::string kb = R"(,{"id":"kb","type":"keyboard","echoWidget":"ev","x":10,"y":700,"w":80,"h":60,"z":2})";
  Apply(Page(kView + kb));
  ZvKeyboard* bridge = panel->KeyboardOf("kb");
  ASSERT_TRUE(bridge);
  EXPECT_EQ(W("kb")->Find("KbdIcon")->ChildCount(), 10);  // the frame, eight keys and the space bar
  W("kb")->GetComponent<ZvKeyboardButton>()->Click();
  EXPECT_TRUE(bridge->IsOpen());
  EXPECT_TRUE(canvas->SoftKeyboard().IsActive());
  EXPECT_TRUE(Logged("键盘控件: 建立输入通道（被控端 pc1）"));
  Frame();
  parts->Pages().RebuildPage();
  EXPECT_EQ(panel->KeyboardOf("kb"), bridge);
  // A page without the button: its bridge goes and the keyboard closes.
  Apply(Page(kView));
  EXPECT_EQ(panel->KeyboardOf("kb"), nullptr);
  EXPECT_FALSE(canvas->SoftKeyboard().IsActive());
}

TEST(EchoPerfTick, CountersAreReadOnlyForTheFiveSecondLine) {
  struct Counting : ZvNullEchoViews {
    ZvEchoFrameStats TakeFrameStats() override {
      ++reads;
      return {};
    }
    int reads = 0;
  } echo;
  ZvPerfDiag diag(::testing::TempDir());
  for (int i = 0; i < 400; ++i) diag.PerfTick(0.016, 1.0 + i * 0.016, echo);
  EXPECT_EQ(echo.reads, 1);
}
