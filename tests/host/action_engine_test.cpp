// Widget events to action lists, the list runner, every action kind and the engine's guards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/HostTestKit.h"
#include "platform/sys/WorkerPool.h"

namespace hosttest {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Pages: p1 (home) with the event widgets, p2 ordinary, ov1..ov4 overlays.
const char* kEvents = R"({"name":"T","assets":[{"hash":"snd1","ext":"mp3"}],"pages":[
 {"id":"p1","name":"Main","isHome":true,"widgets":[
  {"id":"b1","name":"Lamp","style":{"sound":"snd1","soundVolume":0.5},
   "actions":{"click":[{"kind":"send","target":"t1","data":"ON"}],"down":[{"kind":"send","target":"t1","data":"D{v}"}]}},
  {"id":"b2","name":"Lamp","style":{"sound":"snd2"},"actions":{"up":[{"kind":"send","target":"t2","data":"UP"}],
   "click":[{"kind":"send","target":"t2","data":"B2"}]}},
  {"id":"b3","name":"Lamp","style":{"sound":"snd3"},"actions":{"click":[]}},
  {"id":"s1","type":"slider","name":"Vol","style":{"min":0,"max":200},
   "actions":{"change":[{"kind":"send","target":"t1","data":"V={value}","valuePercent":true}]}},
  {"id":"u1","name":""},
  {"id":"u2","name":"","actions":{"click":[{"kind":"send","target":"t9","data":"U2"}]}},
  {"id":"w1","name":"  "},
  {"id":"w2","name":"  ","actions":{"click":[{"kind":"send","target":"t9","data":"W2"}]}},
  {"id":"f100","name":"F1","bind":{"enable":true},"poll":{"ms":100},"actions":{"click":[{"kind":"var"}]}},
  {"id":"f3000","name":"F2","bind":{"enable":true},"poll":{"ms":3000},"actions":{"click":[{"kind":"var"}]}},
  {"id":"fnone","name":"F3","poll":{"ms":3000},"actions":{"click":[{"kind":"var"}]}}
 ]},
 {"id":"p2","name":"Second"},
 {"id":"ov1","name":"O1","overlay":true},{"id":"ov2","name":"O2","overlay":true},
 {"id":"ov3","name":"O3","overlay":true},{"id":"ov4","name":"O4","overlay":true}
]})";

class EngineTest : public HostFixture {};

TEST_F(EngineTest, EventRunsItsListOrTheSameNameSubstitute) {
  struct Case {
    std::string widget, event, value;
    Strings sent;
    std::string line;  // expected log line part, "" for none
  };
  const Case cases[] = {
      {"b1", "click", "", {"t1:ON"}, "本地事件 Lamp.click -> 1 个动作"},
      {"b1", "down", "7", {"t1:D7"}, "本地事件 Lamp.down -> 1 个动作"},
      {"b1", "up", "", {"t2:UP"}, "⚠ id 不一致，按名字兜底：Lamp (b1 → b2)"},
      // An empty list counts as none: b3 borrows b1's click list (the first other "Lamp").
      {"b3", "click", "", {"t1:ON"}, "⚠ id 不一致，按名字兜底：Lamp (b3 → b1)"},
      {"s1", "change", "50", {"t1:V=25"}, "固定 0~100：按「Vol」量程 0~200 换算 50 ⇒ 25"},
      {"zz", "click", "", {}, "本地事件：未知控件 zz"},
      // Unnamed or blank-named widgets never borrow: they end in the name fallback.
      {"u1", "click", "", {}, "兜底未命中名字：[] len=0"},
      {"w1", "click", "", {}, "兜底未命中名字：[] len=0"},
  };
  Use(kEvents);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget + "." + c.event);
    devices->sent.clear();
    log.Clear();
    host->HandleLocalEvent(c.widget, c.event, c.value);
    Settle();
    EXPECT_EQ(devices->Commands(), c.sent);
    if (!c.line.empty()) {
      EXPECT_TRUE(log.Has(c.line)) << c.line;
    }
    EXPECT_FALSE(log.Has("按名字兜底：  ")) << "blank names must not substitute";
  }
}

TEST_F(EngineTest, ClickPlaysTheClickedWidgetsSoundFirstEvenWhenASubstituteRuns) {
  Use(kEvents);
  host->HandleLocalEvent("b3", "click", "");  // b3 has sound snd3 and an empty list
  host->HandleLocalEvent("b1", "click", "");  // snd1 is an mp3 asset at half volume
  host->HandleLocalEvent("b1", "down", "");   // no sound for other events
  EXPECT_THAT(sound->played, ElementsAre("snd3.wav@1", "snd1.mp3@0.5"));
}

TEST_F(EngineTest, EventFreezesTheTriggersStateDisplay) {
  Use(kEvents);
  const int64_t now = host->NowMs();
  host->HandleLocalEvent("f100", "click", "");
  host->HandleLocalEvent("f3000", "click", "");
  host->HandleLocalEvent("fnone", "click", "");
  using F = std::pair<std::string, int64_t>;
  EXPECT_THAT(devices->freezes, ElementsAre(F{"f100", now + 500}, F{"f3000", now + 3000}));
}

TEST_F(EngineTest, NameFallbackSendsTheKeywordCommandToThePlayer) {
  struct Case {
    std::string name, fired, line;
  };
  const Case cases[] = {
      {"音量+", "fire vx1 volup -1", "兜底名字命中：音量+ → volup"},
      {"音量-", "fire vx1 voldown -1", "兜底名字命中：音量- → voldown"},
      {"上一页", "fire vx1 pptprev -1", "→ pptprev"},
      {"下一个", "fire vx1 next -1", "→ next"},
      {" 暂停播放 ", "fire vx1 pause -1", "兜底名字命中：暂停播放 → pause"},
      {"开灯", "", "兜底未命中名字：[开灯] len=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json p = Json::parse(R"({"pages":[{"id":"p","widgets":[{"id":"vx1","type":"vexlo"},{"id":"k","name":""},
      {"id":"sl","type":"slider","name":"进度"}]}]})");
    p["pages"][0]["widgets"][1]["name"] = c.name;
    Use(p.dump());
    media->calls.clear();
    log.Clear();
    host->HandleLocalEvent("k", "click", "");
    EXPECT_EQ(media->calls, c.fired.empty() ? Strings{} : Strings{c.fired});
    EXPECT_TRUE(log.Has(c.line)) << c.line;
  }
  // An action-less slider seeks the player; a value that is no number does nothing.
  media->calls.clear();
  host->HandleLocalEvent("sl", "change", " 42.5 ");
  host->HandleLocalEvent("sl", "change", "abc");
  EXPECT_THAT(media->calls, ElementsAre("fire vx1 seek 42.5"));
}

TEST_F(EngineTest, NameFallbackPrefersTheOwnerAndSaysWhenThereIsNoPlayer) {
  Use(R"({"pages":[{"id":"p","widgets":[{"id":"vx1","type":"vexlo"},{"id":"qz","type":"qzora"},
    {"id":"k","name":"静音","vxOw":"qz"}]}]})");
  host->HandleLocalEvent("k", "click", "");
  EXPECT_THAT(media->calls, ElementsAre("fire qz mute -1"));
  Use(R"({"pages":[{"id":"p","widgets":[{"id":"k","name":"静音"}]}]})");
  media->calls.clear();
  host->HandleLocalEvent("k", "click", "");
  EXPECT_TRUE(media->calls.empty());
  EXPECT_TRUE(log.Has("兜底名字命中：静音 → mute（但没找到 Vexlo）"));
}

TEST_F(EngineTest, DelaySplitsTheListAndHandsTheRestOnInOrder) {
  Use(R"({"pages":[{"id":"p","widgets":[{"id":"b","actions":{"click":[
    {"kind":"send","target":"t","data":"A"},{"kind":"delay","ms":1000},{"kind":"send","target":"t","data":"B"},
    {"kind":""},{"kind":"delay","ms":-50},{"kind":"send","target":"t","data":"C"},
    {"kind":"delay","ms":300},{"kind":"send","target":"t","data":"D"}]}}]}]})");
  host->HandleLocalEvent("b", "click", "");
  // A is handed to the pool before the handler returns; nothing else yet.
  EXPECT_THAT(devices->bindWaits, ElementsAre("t"));
  Advance(2000);
  Strings got;
  for (const auto& s : devices->sent) got.push_back(s.command + "@" + std::to_string(Elapsed(s.atMs)));
  EXPECT_THAT(got, ElementsAre("A@0", "B@1000", "C@1000", "D@1300"));
}

TEST_F(EngineTest, NavigationChangesHostStateOnlyWhenTheQueueRuns) {
  Use(kEvents);
  auto run = [&](const std::string& json) {
    host->RunOneAction(ZvAction::FromJObject(Json::parse(json)), 0, nullptr, "");
  };

  run(R"({"kind":"goto","page":"ov1"})");
  run(R"({"kind":"goto","page":"ov2"})");
  EXPECT_TRUE(host->PopupStack().empty()) << "nothing changes before the tick";
  host->Tick();
  EXPECT_THAT(host->PopupStack(), ElementsAre("ov1", "ov2"));
  run(R"({"kind":"goto","page":"ov3"})");
  run(R"({"kind":"goto","page":"ov4"})");  // a fourth popup is refused
  run(R"({"kind":"goto","page":"ov2"})");  // an open popup opens again without a second entry
  host->Tick();
  EXPECT_THAT(host->PopupStack(), ElementsAre("ov1", "ov2", "ov3"));
  EXPECT_TRUE(log.Has("弹窗层数已到上限（3），已忽略"));
  EXPECT_THAT(events, ElementsAre("popup ov1", "popup ov2", "popup ov3", "popup ov2"));

  events.clear();
  run(R"({"kind":"back"})");
  host->Tick();
  EXPECT_THAT(host->PopupStack(), ElementsAre("ov1", "ov2"));
  run(R"({"kind":"goto","page":"p2"})");
  host->Tick();
  EXPECT_TRUE(host->PopupStack().empty());
  EXPECT_EQ(host->CurrentPageId, "p2");
  EXPECT_EQ(host->CurrentPageSnapshot(), "p2");
  run(R"({"kind":"back"})");  // no popup: home
  host->Tick();
  EXPECT_EQ(host->CurrentPageId, "p1");
  EXPECT_EQ(host->CurrentPageSnapshot(), "p1");
  run(R"({"kind":"goto","page":""})");  // nothing
  run(R"({"kind":"home"})");
  host->Tick();
  EXPECT_THAT(events, ElementsAre("close", "goto p2", "goto p1", "goto p1"));
}

TEST_F(EngineTest, HomeOfAProjectWithoutHomeMarkIsItsFirstPage) {
  Use(R"({"pages":[{"id":"a"},{"id":"b"}]})");
  host->RunOneAction(ZvAction::FromJObject(Json::parse(R"({"kind":"home"})")), 0, nullptr, "");
  host->Tick();
  EXPECT_THAT(events, ElementsAre("goto a"));
}

TEST_F(EngineTest, PopupStackMirrorsThePanelsLayers) {
  Use(kEvents);
  host->NotePopupOpened("ov1");
  host->NotePopupOpened("ov2");
  host->NotePopupOpened("ov2");
  host->NotePopupClosed("ov1");  // the panel closed a layer on its own (dim tap)
  host->NotePopupClosed("nope");
  EXPECT_THAT(host->PopupStack(), ElementsAre("ov2"));
  host->UiBack();
  EXPECT_TRUE(host->PopupStack().empty());
  host->NotePopupClosed("ov2");  // the panel's report of the close the host started
  host->UiBack();                // empty stack: nothing
  EXPECT_THAT(events, ElementsAre("close"));

  // Without the panel's report the stack does not grow.
  panelReportsPopups = false;
  host->RunOneAction(ZvAction::FromJObject(Json::parse(R"({"kind":"goto","page":"ov3"})")), 0, nullptr, "");
  host->Tick();
  EXPECT_TRUE(host->PopupStack().empty());
}

TEST_F(EngineTest, ActionKindsAndTheirMessages) {
  struct Case {
    std::string action, value;
    Strings events, devices, media;
    std::string line;
  };
  const Case cases[] = {
      {R"({"kind":"setwidget","swid":"w","swvis":-1,"swen":0})",
       "",
       {"setwidget w -1 0"},
       {},
       {},
       "设置控件 w → 显示隐藏 / 可用不变"},
      {R"({"kind":"setwidget","swid":"w","swvis":1,"swen":-2,"swtab":"t2"})",
       "",
       {"setwidget w 1 -2", "settab w t2"},
       {},
       {},
       "设置控件 w → 显示显示 / 可用不可用"},
      {R"({"kind":"setwidget","swid":"w","swtab":"t2"})",
       "",
       {"setwidget w 0 0", "settab w t2"},
       {},
       {},
       "设置控件 w → 切到标签 t2"},
      {R"({"kind":"setwidget"})", "", {}, {}, {}, "设置控件：**没有选择目标控件**（这一条跳过）"},
      {R"({"kind":"var"})", "", {}, {}, {}, ""},
      {R"({"kind":"Goto","page":"p2"})", "", {}, {}, {}, "未知动作类型 'Goto'（已忽略）"},
      {R"({"kind":"delay"})", "", {}, {}, {}, "未知动作类型 'delay'"},
      {R"({"kind":"pjlink"})", "", {}, {}, {}, "PJlink：未填 IP（已跳过）"},
      {R"({"kind":"pjlink","pjip":"127.0.0.5","pjon":false})",
       "",
       {},
       {"pjlink 127.0.0.5 off"},
       {},
       "PJlink 127.0.0.5 → 关机：OK"},
      {R"({"kind":"sysctl","sysop":"volup"})", "", {}, {}, {}, "系统控制：未填目标 IP（已跳过）"},
      {R"({"kind":"wol","mac":"AA-BB-CC-DD-EE-FF"})", "", {}, {}, {}, "系统控制：未填目标 IP（已跳过）"},
      {R"({"kind":"sysctl","sysip":"127.0.0.9","sysop":"bogus"})", "", {}, {}, {}, "系统控制：未选择操作（已跳过）"},
      {R"({"kind":"sysctl","sysip":"127.0.0.9","sysop":"wake"})", "", {}, {}, {}, "开机/唤醒：未填 MAC（已跳过）"},
      {R"({"kind":"wol","ip":"127.0.0.9","mac":"AA-BB"})", "", {}, {"wake AA-BB 127.0.0.9 开机唤醒"}, {}, ""},
      {R"({"kind":"sysctl","sysip":"127.0.0.9","sysop":"volup","sysstep":5})",
       "",
       {},
       {"sysctl 127.0.0.9 volup 5"},
       {},
       "系统控制 127.0.0.9 → 音量 +：已执行"},
      {R"({"kind":"vxctl"})", "", {}, {}, {}, "播控：找不到 Vexlo（vxOw2=）"},
      {R"({"kind":"vxctl","vxOw2":"vx1"})",
       "",
       {},
       {},
       {"vx http://127.0.0.1:8080 3 cmd pause 0"},
       "播控 → http://127.0.0.1:8080 win=3 pause"},
      {R"({"kind":"vxseek","vxOw2":"vx1","vxSeek":30})",
       "150",
       {},
       {},
       {"vx http://127.0.0.1:8080 3 seek  100"},
       "播控 → http://127.0.0.1:8080 win=3 seek 100.0%"},
      {R"({"kind":"vxseek","vxOw2":"qz1","vxSeek":12.5})",
       "",
       {},
       {},
       {"qz http://127.0.0.1:8080 seek  12.5"},
       "Qzora → http://127.0.0.1:8080 seek 12.5%"},
      {R"({"kind":"vxctl","vxOw2":"qz1","vxAct":"volup"})",
       "x",
       {},
       {},
       {"qz http://127.0.0.1:8080 cmd volup 0"},
       "Qzora → http://127.0.0.1:8080 volup"},
  };
  Use(R"({"pages":[{"id":"p","widgets":[{"id":"vx1","type":"vexlo"},{"id":"qz1","type":"qzora"}]}]})");
  host->onVxWin = [](const std::string& id) { return id == "vx1" ? 3 : 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    events.clear();
    devices->calls.clear();
    media->calls.clear();
    log.Clear();
    host->RunOneAction(ZvAction::FromJObject(Json::parse(c.action)), 0, nullptr, c.value);
    Settle();
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(devices->calls, c.devices);
    EXPECT_EQ(media->calls, c.media);
    if (!c.line.empty()) {
      EXPECT_TRUE(log.Has(c.line)) << c.line;
    }
  }
  // A player without an address is reported before anything is started.
  media->baseUrl.clear();
  media->calls.clear();
  host->RunOneAction(ZvAction::FromJObject(Json::parse(R"({"kind":"vxctl","vxOw2":"vx1"})")), 0, nullptr, "");
  Settle();
  EXPECT_TRUE(media->calls.empty());
  EXPECT_TRUE(log.Has("播控：播控端没配 IP/端口"));
}

TEST_F(EngineTest, SendReportsTheExchangeAndHandsRepliesOn) {
  Use(R"({"pages":[{"id":"p","widgets":[{"id":"s","type":"slider","style":{"min":0,"max":200}}]}]})");
  devices->replies = {{"lamp", "OK"}, {"silent", ""}, {"grid", "a<b"}};
  struct Case {
    std::string action, value;
    bool withTrigger;
    std::string sent, line;
    Strings data, media;
  };
  const Case cases[] = {
      {R"({"target":"lamp","data":"ON"})",
       "",
       false,
       "lamp:ON",
       "指令已发送 lamp data='ON' fmt=ascii  回复=OK",
       {"lamp:OK"},
       {}},
      {R"({"target":"silent","data":"X","format":"hex"})",
       "",
       false,
       "silent:X",
       "指令已发送 silent data='X' fmt=hex（无回复）",
       {},
       {}},
      {R"({"target":"gone","data":"X"})", "", false, "gone:X", "指令失败 gone data='X': offline", {}, {}},
      {R"({"target":"grid","data":"GetMedia"})",
       "",
       false,
       "grid:GetMedia",
       "指令已发送 grid",
       {},
       {"query grid manual", "list grid a<b"}},
      // valuePercent: with the slider as trigger the value becomes its percent, without it stays.
      {R"({"target":"lamp","data":"P{value}","valuePercent":true})",
       "50",
       true,
       "lamp:P25",
       "换算 50 ⇒ 25",
       {"lamp:OK"},
       {}},
      {R"({"target":"lamp","data":"P{value}","valuePercent":true})", "50", false, "lamp:P50", "", {"lamp:OK"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    devices->sent.clear();
    devices->deviceData.clear();
    media->calls.clear();
    log.Clear();
    auto trigger = c.withTrigger ? host->FindWidgetById("s") : nullptr;
    host->RunOneAction(ZvAction::FromJObject(Json::parse(c.action)), 0, trigger, c.value);
    Settle();
    EXPECT_EQ(devices->Commands(), Strings{c.sent});
    EXPECT_EQ(devices->deviceData, c.data);
    EXPECT_EQ(media->calls, c.media);
    if (!c.line.empty()) {
      EXPECT_TRUE(log.Has(c.line)) << c.line;
    }
  }
  // The slider's live maximum, when the panel knows one, sets the range.
  host->onGetMaxValue = [](const std::string&, float) { return 400.0f; };
  devices->sent.clear();
  host->RunOneAction(ZvAction::FromJObject(Json::parse(R"({"target":"lamp","data":"{v}","valuePercent":true})")), 0,
                     host->FindWidgetById("s"), "100");
  Settle();
  EXPECT_EQ(devices->Commands(), Strings{"lamp:25"});
  EXPECT_TRUE(log.Has("固定 0~100：按「」量程 0~400 换算 100 ⇒ 25"));
}

TEST_F(EngineTest, EchoActionsChangeTheSwitchOrOneViewAndTellReadyPeers) {
  Use(kEvents);
  peers->AddPeer(2, true);
  peers->AddPeer(3, false);
  auto run = [&](const std::string& json) {
    host->RunOneAction(ZvAction::FromJObject(Json::parse(json)), 0, nullptr, "");
    host->Tick();
  };
  struct Case {
    std::string action;
    bool on;
    std::string sent, line;
  };
  const Case cases[] = {
      {R"({"kind":"echo","cmd":"open"})", true, R"(2:{"t":"echo.cmd","on":true,"quality":60,"fps":30})",
       "回显画面 -> 开"},
      {R"({"kind":"echo","quality":0,"maxFps":0})", false, R"(2:{"t":"echo.cmd","on":false})", "回显画面 -> 关"},
      {R"({"kind":"echo","cmd":""})", true, R"(2:{"t":"echo.cmd","on":true,"quality":60,"fps":30})", "回显画面 -> 开"},
      {R"({"kind":"echo","cmd":"close","maxFps":5})", false, R"(2:{"t":"echo.cmd","on":false,"quality":60,"fps":5})",
       "回显画面 -> 关"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    peers->sent.clear();
    log.Clear();
    run(c.action);
    EXPECT_EQ(host->EchoViewOn(), c.on);
    EXPECT_EQ(peers->sent, Strings{c.sent});
    EXPECT_TRUE(log.Has(c.line));
    FlushSettings();
    auto saved = Json::parse(*platform::ReadFile(host->SettingsPath(), nullptr));
    EXPECT_EQ(saved["echoView"], c.on);
  }

  peers->sent.clear();
  run(R"({"kind":"echo","echoWidget":"ev1","client":"pc7","quality":40,"maxFps":0})");
  run(R"({"kind":"echo","echoWidget":"ev2","cmd":"close","quality":0})");
  EXPECT_THAT(peers->sent, ElementsAre(R"(2:{"t":"echo.cmd","on":true,"widget":"ev1","src":"pc7","quality":40})",
                                       R"(2:{"t":"echo.cmd","on":false,"widget":"ev2","fps":30})"));
  EXPECT_THAT(events, ElementsAre("echochanged ev1", "echochanged ev2"));
  EXPECT_TRUE(log.Has("回显窗 ev1 -> 换源 pc7"));
  EXPECT_TRUE(log.Has("回显窗 ev2 -> 关闭"));
  const auto& ov = host->Echo().Overrides();
  ASSERT_EQ(ov.size(), 2u);
  EXPECT_EQ(ov.at("ev1").src, "pc7");
  EXPECT_FALSE(ov.at("ev1").off);
  EXPECT_EQ(ov.at("ev1").quality, 40);
  EXPECT_TRUE(ov.at("ev2").off);
  EXPECT_FALSE(host->EchoViewOn()) << "a view override leaves the switch alone";
}

TEST_F(EngineTest, RunCallsButtonsInOrderAndStopsAtEightLevels) {
  Use(R"({"pages":[{"id":"p","widgets":[
    {"id":"a","actions":{"click":[{"kind":"send","target":"t","data":"A"},{"kind":"delay","ms":1000},
                                  {"kind":"send","target":"t","data":"A2"}]}},
    {"id":"b","actions":{"click":[{"kind":"send","target":"t","data":"B"}]}},
    {"id":"self","actions":{"click":[{"kind":"run","targets":[{"widget":"self","ms":0}]}]}},
    {"id":"r","actions":{"click":[{"kind":"run","targets":[{"widget":"a","ms":200},{"widget":"missing","ms":0},
                                                           {"widget":"b","page":"p","ms":0},{"widget":"b","page":"px","ms":0}]}]}}
  ]}]})");
  host->HandleLocalEvent("r", "click", "");
  Advance(1500);
  Strings got;
  for (const auto& s : devices->sent) got.push_back(s.command + "@" + std::to_string(Elapsed(s.atMs)));
  // a's delay moves its rest aside and b follows at once; b on page "px" does not exist there.
  EXPECT_THAT(got, ElementsAre("A@200", "B@200", "A2@1200"));
  EXPECT_TRUE(log.Has("执行按钮 —— 目标「missing」不存在或没有点击动作（已跳过）"));
  EXPECT_TRUE(log.Has("执行按钮 ⇒ 调用「a」的点击动作（3 个）：send(→t 'A') delay send(→t 'A2') "));

  log.Clear();
  host->HandleLocalEvent("self", "click", "");
  Settle();
  EXPECT_EQ(log.Count("执行按钮 ⇒ 调用「self」"), 8u);
  EXPECT_EQ(log.Count("执行按钮：嵌套层级过深（疑似循环引用），已忽略"), 1u);
  host->RunOneAction(ZvAction::FromJObject(Json::parse(R"({"kind":"run"})")), 0, nullptr, "");
  EXPECT_TRUE(log.Has("执行按钮：没有选择任何按钮（跳过）"));
}

TEST_F(EngineTest, PageEnterGuardsNestingAndRepeats) {
  Use(R"({"pages":[
    {"id":"e1","name":"E1","onEnter":[{"target":"enter:e2"}]},
    {"id":"e2","name":"E2","onEnter":[{"target":"enter:e3"}]},
    {"id":"e3","name":"E3","onEnter":[{"target":"enter:e4"}],"tabs":[{"id":"t1","title":"Tab1","acts":[{"target":"x"}]}]},
    {"id":"e4","name":"E4","onEnter":[{"target":"tab:e3"}]},
    {"id":"loop","name":"Loop","onEnter":[{"kind":"var"}]},
    {"id":"quiet","name":"Quiet"}]})");
  auto project = host->Project();
  // The send's bind-wait registration runs on the entering thread: re-enter from there.
  devices->onBindWait = [&](const std::string& target) {
    auto colon = target.find(':');
    std::string what = target.substr(0, colon), page = target.substr(colon + 1);
    if (what == "enter") host->RunPageEnter(project->PageById(page));
    if (what == "tab") host->RunTabActs(project->PageById(page), "t1");
  };
  host->RunPageEnter(project->PageById("e1"));
  EXPECT_TRUE(log.Has("页面进入事件：E3（1 个动作）"));
  EXPECT_TRUE(log.Has("页面进入事件：嵌套过深（≥3），忽略「E4」（疑似页面互相跳转）"));
  EXPECT_FALSE(log.Has("页面进入事件：E4"));

  // A tab tapped while three runs are nested is refused too.
  log.Clear();
  devices->onBindWait = [&](const std::string&) { host->RunTabActs(project->PageById("e3"), "t1"); };
  host->RunTabActs(project->PageById("e3"), "t1");
  EXPECT_EQ(log.Count("标签事件：E3 / Tab1（1 个动作）"), 3u);
  EXPECT_EQ(log.Count("标签事件：嵌套过深（≥3），忽略「Tab1」"), 1u);
  devices->onBindWait = nullptr;

  log.Clear();
  for (int i = 0; i < 9; ++i) host->RunPageEnter(project->PageById("loop"));
  host->RunPageEnter(project->PageById("quiet"));  // no entry actions: not counted
  EXPECT_EQ(log.Count("页面进入事件：Loop（1 个动作）"), 8u);
  EXPECT_EQ(log.Count("页面进入事件：「Loop」2 秒内已进入 8 次，本轮忽略（疑似死循环）"), 1u);
  clock.Advance(2.5);
  host->RunPageEnter(project->PageById("loop"));
  EXPECT_EQ(log.Count("页面进入事件：Loop（1 个动作）"), 9u) << "a new window counts from 0";
}

TEST_F(EngineTest, LookupsFollowDocumentOrder) {
  Use(R"({"pages":[{"id":"p1","widgets":[{"id":"","name":"blank"},{"id":"x","name":"first",
      "actions":{"click":[{"kind":"run","targets":[{"widget":"a"}]},{"kind":"run"}]}}]},
    {"id":"p2","widgets":[{"id":"x","name":"second","actions":{"down":[{"kind":"run"}]}},{"id":"y","actions":{"click":[]}}]}]})");
  auto project = host->Project();
  ASSERT_TRUE(ZvHost::FindWidget(*project, ""));
  EXPECT_EQ(ZvHost::FindWidget(*project, "")->name, "blank");
  EXPECT_EQ(ZvHost::FindWidget(*project, "x")->name, "first");
  EXPECT_EQ(host->FindWidgetById(""), nullptr);
  EXPECT_EQ(host->FindWidgetById("x")->name, "first");
  EXPECT_EQ(host->ClickActionsOf("", "x")->size(), 2u);
  EXPECT_EQ(host->ClickActionsOf("p2", "x"), nullptr) << "second x has no click list";
  EXPECT_EQ(host->ClickActionsOf("nope", "x"), nullptr);
  EXPECT_EQ(host->ClickActionsOf("", ""), nullptr);
  EXPECT_EQ(host->CountRunActions(), 3);
}

// Each list sends A at once and leaves a second send waiting: on a delay, on a run target's pause
// or on a command-set edge. Stop drops the waiting part.
class StopDropsTest : public HostFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(StopDropsTest, AfterStopQueuedWorkIsDropped) {
  Use(R"({"pages":[{"id":"p","widgets":[{"id":"a","actions":{"click":)" + std::string(GetParam()) +
      R"(}},{"id":"b","actions":{"click":[{"target":"t","data":"late"}]}}]}],
      "cmdSets":[{"id":"cs","nodes":[{"id":"s","act":{"kind":"start"}},{"id":"n","act":{"target":"t","data":"late"}}],
                 "edges":[{"from":"s","to":"n","ms":500}]}]})");
  host->HandleLocalEvent("a", "click", "");
  Settle();
  host->Stop();
  Advance(1000);
  EXPECT_EQ(devices->Commands(), Strings{"t:A"});
  EXPECT_EQ(sched.PendingCount(), 0);
  host->PostMain([this] { events.push_back("late item"); });
  host->Tick();
  EXPECT_TRUE(events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    WaitingWork, StopDropsTest,
    ::testing::Values(R"([{"target":"t","data":"A"},{"kind":"delay","ms":500},{"target":"t","data":"late"}])",
                      R"([{"target":"t","data":"A"},{"kind":"run","targets":[{"widget":"b","ms":500}]}])",
                      R"([{"target":"t","data":"A"},{"kind":"runset","cmdset":"cs"}])"));

// On a real pool, a host destroyed while its worker items are queued, waiting or running never
// has them touch it afterwards (the sanitizer builds check the memory side).
TEST(EngineThreads, WorkerItemsNeverOutliveTheHost) {
  struct SlowDevices : ZvNullDeviceService {
    std::atomic<int> sends{0};
    ZvSendResult SendToTarget(const std::string&, const std::string&, const std::string&) override {
      ++sends;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return {};
    }
  };
  auto devices = std::make_shared<SlowDevices>();
  for (int round = 0; round < 5; ++round) {
    platform::WorkerPool pool(4, 8);
    auto host = std::make_unique<ZvHost>(pool);
    host->SetDevices(devices);
    host->ApplyProjectOnMain(ParseProject(R"({"pages":[{"id":"p","widgets":[{"id":"b","actions":{"click":[
      {"target":"t"},{"kind":"delay","ms":1},{"target":"t"},{"kind":"run","targets":[{"widget":"b","ms":1}]}]}}]}]})"),
                             "");
    host->Tick();
    for (int i = 0; i < 20; ++i) host->HandleLocalEvent("b", "click", "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (devices->sends.load() < 5 * (round + 1) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    host.reset();  // waits for the items inside the host; the rest find it gone
    const int after = devices->sends.load();
    pool.Shutdown();  // runs or drops everything still queued
    EXPECT_EQ(devices->sends.load(), after) << "nothing is sent once the host is gone";
  }
}

}  // namespace
}  // namespace hosttest
