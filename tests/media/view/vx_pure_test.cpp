// The pure rules of the media-player panels: categories, size rules, time texts and text cuts,
// live positions, progress and how state replies apply.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "media/view/ZvMediaCat.h"
#include "media/view/ZvVxFollowers.h"
#include "media/view/ZvVxSizes.h"
#include "media/view/ZvVxState.h"
#include "media/view/detail/ZvVxText.h"
#include "model/ZvProject.h"
#include "model/ZvWidget.h"
#include "platform/text/Utf8.h"

namespace {

ZvWidget Panel(float w, float h, float fs = 18, int padX = 0) {
  ZvWidget p;
  p.id = "vx";
  p.SetType("vexlo");
  p.w = w;
  p.h = h;
  p.fontSize = fs;
  p.mediaPadX = padX;
  return p;
}

TEST(MediaCatTest, ExtensionKindTextAndName) {
  struct Case {
    const char* ext;
    const char* kind;
    const char* name;
    int cat;
  };
  const Case cases[] = {
      {"MP4", "", "", 1},          {"mp4", "图片", "x.png", 1}, {".JPEG", "", "", 2},      {"pptx", "", "", 3},
      {"htm", "", "", 4},          {"", "Video Clip", "", 1},   {"", "高清图像", "", 2},   {"", "幻灯片", "", 3},
      {"", "WEB page", "", 4},     {"", "", "a.b.PNG", 2},      {"", "", "noext", 5},      {"", "", "", 5},
      {"xyz", "", "movie.MKV", 1}, {"", "文档", "a.docx", 5},   {"", "videoimage", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + "|" + c.kind + "|" + c.name);
    EXPECT_EQ(ZvMediaCat::VxMediaCatOf(c.ext, c.kind, c.name), c.cat);
  }
  EXPECT_EQ(ZvMediaCat::VxMediaCatOfExt(""), 0);
  EXPECT_EQ(ZvMediaCat::VxMediaCatOfExt("doc"), 0);
  EXPECT_EQ(ZvMediaCat::VxLowerAscii("AbC视频Z"), "abc视频z");
}

TEST(MediaCatTest, QzoraKnowsVideoImageAndOther) {
  for (int cat = 0; cat <= 6; ++cat) {
    SCOPED_TRACE(cat);
    EXPECT_EQ(ZvMediaCat::VxMediaCatView(false, cat), cat);
    EXPECT_EQ(ZvMediaCat::VxMediaCatView(true, cat), cat > 2 ? 5 : cat);
  }
  const char* names[] = {"其他", "视频", "图片", "PPT", "网页", "其他", "其他"};
  for (int cat = 0; cat <= 6; ++cat) EXPECT_EQ(ZvMediaCat::VxMediaCatName(cat), names[cat]);
  EXPECT_EQ(ZvMediaCat::VxMediaCatName(-3), "其他");
}

TEST(VxSizesTest, TheRulesAtThreeWidths) {
  struct Case {
    const char* name;
    ZvWidget w;
    float winH, winW, tabH, grpH, kindBarH, gutter;
  };
  const Case cases[] = {
      {"600 x 400", Panel(600, 400), 40, 132, 40, 22.572f, 70.572f, 142},
      {"200 wide", Panel(200, 400), 40, 50, 40, 22.572f, 70.572f, 60},
      {"150 wide, no pad", Panel(150, 400), 40, 37.5f, 40, 22.572f, 70.572f, 0},
      {"300 wide", Panel(300, 400), 40, 75, 40, 22.572f, 70.572f, 85},
      {"low panel", Panel(600, 60), 23.256f, 132, 21, 22.572f, 51.572f, 142},
      {"tiny font", Panel(600, 400, 4), 40, 132, 40, 22, 70, 142},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ZvVxSizes::VxWinBtnH(c.w), c.winH, 1e-3);
    EXPECT_NEAR(ZvVxSizes::VxWinBtnW(c.w), c.winW, 1e-3);
    EXPECT_NEAR(ZvVxSizes::VxTabH(c.w), c.tabH, 1e-3);
    EXPECT_NEAR(ZvVxSizes::VxGrpH(c.w), c.grpH, 1e-3);
    EXPECT_NEAR(ZvVxSizes::VxKindBarH(c.w), c.kindBarH, 1e-3);
    EXPECT_NEAR(ZvVxSizes::VxRightGutter(c.w), c.gutter, 1e-3);
  }
  // 150 wide with mediaPadX 0: 150 - (16 + 37.5 + 10) < 90, so no gutter.
  EXPECT_EQ(ZvVxSizes::VxRightGutter(Panel(150, 400, 18, 0)), 0);
  EXPECT_NEAR(ZvVxSizes::VxTextW("W1 a视", 10), 0.55f * 10 * 3 + 0.3f * 10 + 10, 1e-4);
  EXPECT_NEAR(ZvVxSizes::VxTextW("😀", 10), 20, 1e-4);  // two UTF-16 units
  EXPECT_EQ(ZvVxSizes::VxTextW("", 10), 0);
  EXPECT_EQ(ZvVxSizes::FsBtn(Panel(600, 400)), 12);
  EXPECT_EQ(ZvVxSizes::FsWin(Panel(600, 400)), 13);
  EXPECT_EQ(ZvVxSizes::FsTab(Panel(600, 400)), 13);
  EXPECT_EQ(ZvVxSizes::FsGrp(Panel(600, 400)), 12);
}

TEST(VxTextTest, TimesCutsAndReplacement) {
  struct Case {
    double sec;
    const char* text;
  };
  const Case times[] = {{75.9, "1:15"},   {240, "4:00"}, {4503, "75:03"},       {0, "0:00"},
                        {59.999, "0:59"}, {-5, "0:00"},  {1e300, "16666666:40"}};
  for (const auto& c : times) EXPECT_EQ(ZvVxText::MinSec(c.sec), c.text) << c.sec;

  // 38 ASCII units, then a pair: 40 units end before the pair's second half, so it is left out.
  const std::string text = std::string(39, 'a') + "😀" + "b";
  EXPECT_EQ(ZvVxText::Utf16Prefix(text, 40), std::string(39, 'a'));
  EXPECT_EQ(ZvVxText::Utf16Prefix(text, 41), std::string(39, 'a') + "😀");
  EXPECT_EQ(ZvVxText::Utf16Prefix("短", 40), "短");

  const std::string huge(20 << 20, 'x');
  EXPECT_EQ(ZvVxText::Shown(huge).size(), ZvVxText::kMaxShownBytes);
  std::string zh;
  while (zh.size() < ZvVxText::kMaxShownBytes + 10) zh += "中";
  const std::string cut = ZvVxText::Shown(zh);
  EXPECT_LE(cut.size(), ZvVxText::kMaxShownBytes);
  EXPECT_TRUE(platform::IsValidUtf8(cut));

  EXPECT_EQ(ZvVxText::ReplaceAll("{pos}/{pos}", "{pos}", "{pos}!"), "{pos}!/{pos}!");
}

TEST(VxStateTest, RecordsFromTheWidgetSettings) {
  struct Case {
    const char* type;
    const char* kind;
    int win;
    int wantKind, wantWin;
  };
  const Case cases[] = {{"vexlo", "media", 3, 1, 3}, {"vexlo", "group", 0, 2, 1}, {"vexlo", "default", -4, 0, 1},
                        {"qzora", "main", 2, 1, 2},  {"qzora", "group", 1, 2, 1}, {"qzora", "standby", 5, 0, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.kind);
    ZvVxState st;
    ZvWidget w = Panel(600, 400);
    w.SetType(c.type);
    (w.IsQz() ? w.qzKind : w.vxKind) = c.kind;
    (w.IsQz() ? w.qzGroup : w.vxGroup) = "G";
    w.vxWin = c.win;
    const ZvVxRt& rt = st.VxRtOf(w);
    EXPECT_EQ(rt.kind, c.wantKind);
    EXPECT_EQ(rt.win, c.wantWin);
    EXPECT_EQ(rt.group, "G");
    EXPECT_EQ(st.WinOf("vx"), c.wantWin);
    // Later settings do not reach an existing record.
    w.vxWin = 9;
    EXPECT_EQ(st.VxRtOf(w).win, c.wantWin);
  }
  ZvVxState st;
  EXPECT_EQ(st.WinOf(""), 0);
  EXPECT_EQ(st.WinOf("never"), 0);
}

TEST(VxStateTest, LivePositionAndProgress) {
  ZvVxRt rt;
  rt.playing = true;
  rt.pos = 0.2;
  rt.posAt = 10;
  rt.dur = 0.4;
  EXPECT_NEAR(ZvVxState::LivePos(rt, 12), 2.2, 1e-9);  // a duration of 0.5 or less is no cap
  rt.dur = 120;
  rt.pos = 100;
  EXPECT_NEAR(ZvVxState::LivePos(rt, 15), 105, 1e-9);
  EXPECT_EQ(ZvVxState::LivePos(rt, 100), 120);
  EXPECT_EQ(ZvVxState::LivePos(rt, 5), 100);  // a clock before the sample adds nothing
  rt.playing = false;
  EXPECT_EQ(ZvVxState::LivePos(rt, 100), 100);
  rt.dur = 0.1;
  EXPECT_EQ(ZvVxState::LivePos(rt, 100), 0);

  struct Case {
    double pos, dur, pct;
  };
  const Case cases[] = {{5, 0.05, 0}, {50, 200, 25}, {-3, 200, 0}, {300, 200, 100}, {200, 200, 100}, {1, 0.1, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ZvVxState::VxProgressPct(c.pos, c.dur), c.pct) << c.pos << "/" << c.dur;
}

TEST(VxStateTest, OwnersAndFollowerRecords) {
  ZvProject project;
  project.pages.resize(1);
  ZvWidget panel = Panel(600, 400);
  ZvWidget bar;
  bar.id = "bar";
  bar.SetType("vxctl");
  bar.vxOwner = "vx";
  ZvWidget alone;
  alone.id = "alone";
  alone.SetType("vxctl");
  ZvWidget lost;
  lost.id = "lost";
  lost.vxOwner = "nope";
  project.pages[0].widgets = {panel, bar, alone, lost};
  ZvVxState st;
  EXPECT_EQ(ZvVxState::VxRtOwnerOf(&project, bar)->id, "vx");
  EXPECT_EQ(ZvVxState::VxRtOwnerOf(&project, alone)->id, "alone");
  EXPECT_EQ(ZvVxState::VxRtOwnerOf(&project, lost), nullptr);
  EXPECT_EQ(ZvVxState::VxRtOwnerOf(nullptr, bar), nullptr);
  st.VxRtOfCur(&project, bar).media = "m";
  EXPECT_EQ(st.VxRtOf(panel).media, "m");
  // Without an owner: a fresh record each time, not kept.
  st.VxRtOfCur(&project, lost).media = "x";
  EXPECT_EQ(st.VxRtOfCur(&project, lost).media, "");
}

TEST(VxStateTest, VexloStateReplies) {
  struct Case {
    const char* name;
    std::string reply;
    bool playing;
    std::string media;
    double pos, dur;
    int vol;
    bool mute;
  };
  const Case cases[] = {
      {"full", R"({"media":"开场.mp4","playing":true,"durSec":240.0,"posSec":75.9,"volume":60,"mute":true})", true,
       "开场.mp4", 75.9, 240, 60, true},
      {"no duration drops the position", R"({"media":"a","playing":true,"durSec":0.1,"posSec":75.9,"volume":5})", true,
       "a", 0, 0.1, 5, false},
      {"other types read as missing", R"({"media":7,"playing":"yes","durSec":"240","posSec":null,"volume":"60"})",
       false, "", 0, 0, 0, false},
      {"huge volume stays in range", R"({"volume":1e300,"durSec":10,"posSec":4})", false, "", 4, 10, 1000000000, false},
      {"timed out", "__ERR__超时", false, "", 0, 0, 0, false},
      {"login asked", "__NEEDLOGIN", false, "", 0, 0, 0, false},
      {"not JSON", "<html>", false, "", 0, 0, 0, false},
      {"an array", "[1,2]", false, "", 0, 0, 0, false},
      {"empty", "", false, "", 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvVxRt rt;
    rt.kind = 2;
    rt.win = 3;
    rt.playing = !c.playing;
    rt.media = "old";
    rt.dur = 99;
    ZvVxState::ApplyVxState(rt, c.reply, 42);
    EXPECT_EQ(rt.playing, c.playing);
    EXPECT_EQ(rt.media, c.media);
    EXPECT_DOUBLE_EQ(rt.pos, c.pos);
    EXPECT_DOUBLE_EQ(rt.dur, c.dur);
    EXPECT_EQ(rt.vol, c.vol);
    EXPECT_EQ(rt.mute, c.mute);
    EXPECT_EQ(rt.posAt, 42);
    EXPECT_EQ(rt.kind, 2);
    EXPECT_EQ(rt.win, 3);
  }
}

TEST(VxStateTest, QzoraStateReplies) {
  struct Case {
    const char* name;
    Json reply;
    bool playing;
    double pos, dur;
    bool mute;
  };
  const Case cases[] = {
      {"video", Json::parse(R"({"playback":{"state":"playing","file":"f","video":true,"duration":80,"position":20,
                                            "volume":50,"muted":true}})"),
       true, 20, 80, true},
      {"not a video: no duration, no position",
       Json::parse(R"({"playback":{"state":"paused","file":"f","video":false,"duration":80,"position":20}})"), false, 0,
       0, false},
      {"no playback object", Json::parse(R"({"playback":[1]})"), false, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvVxRt rt;
    rt.dur = 5;
    ZvVxState::QzApplyState(rt, c.reply, 7);
    EXPECT_EQ(rt.playing, c.playing);
    EXPECT_DOUBLE_EQ(rt.pos, c.pos);
    EXPECT_DOUBLE_EQ(rt.dur, c.dur);
    EXPECT_EQ(rt.mute, c.mute);
  }
}

TEST(VxStateTest, QzoraLibraryChoice) {
  const Json libs = Json::parse(R"({"ok":true,"libraries":[
      {"id":"main","name":"主列表","kind":"main"}, 5,
      {"id":"","name":"空","kind":"group"},
      {"id":"g1","name":"展厅A","kind":"group"},
      {"id":"g2","name":"展厅B","kind":"group"},
      {"id":"展厅A","name":"别名","kind":"group"},
      {"id":"sb","name":"待机","kind":"standby"},
      {"id":"sb2","name":"待机2","kind":"standby"}]})");
  struct Case {
    const char* name;
    const char* kind;
    const char* group;
    Json libs;
    std::string lib;
  };
  const Case cases[] = {
      {"main", "main", "", libs, "main"},
      {"group by id beats the name", "group", "展厅A", libs, "展厅A"},
      {"group by name", "group", "展厅B", libs, "g2"},
      {"first group with an id", "group", "nope", libs, "g1"},
      {"first standby", "standby", "", libs, "sb"},
      {"no standby library", "standby", "", Json::parse(R"({"libraries":[]})"), "standby"},
      {"no group at all becomes main", "group", "x", Json::parse(R"({"libraries":[]})"), "main"},
      {"no library list", "standby", "", Json::parse(R"({"ok":true})"), "standby"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZvVxState st;
    ZvWidget w = Panel(600, 400);
    w.SetType("qzora");
    w.qzKind = c.kind;
    w.qzGroup = c.group;
    EXPECT_EQ(st.QzResolveLib(w, c.libs), c.lib);
    EXPECT_EQ(st.QzCacheOf(w).libId, c.lib);
  }
  ZvVxState st;
  ZvWidget w = Panel(600, 400);
  w.SetType("qzora");
  st.QzResolveLib(w, libs);
  EXPECT_EQ(st.QzCacheOf(w).groups, (std::vector<std::string>{"空", "展厅A", "展厅B", "别名"}));
}

TEST(VxStateTest, LabelTemplates) {
  ZvVxRt rt;
  rt.media = "开场.mp4";
  rt.playing = true;
  rt.pos = 75.9;
  rt.posAt = 100;
  rt.dur = 240;
  EXPECT_EQ(ZvVxFollowers::LabelText("{media} {pos}/{dur} {pos}", rt, 100), "开场.mp4 1:15/4:00 1:15");
  EXPECT_EQ(ZvVxFollowers::LabelText("{pos}", rt, 110), "1:25");
  EXPECT_EQ(ZvVxFollowers::LabelText("{pos}", rt, 1000), "4:00");
  rt.media.clear();
  rt.playing = false;
  rt.pos = 4503;
  rt.dur = 5000;
  EXPECT_EQ(ZvVxFollowers::LabelText("{media} {pos}", rt, 0), "— 75:03");
  rt.dur = 0.1;
  EXPECT_EQ(ZvVxFollowers::LabelText("{pos} {dur}", rt, 0), "0:00 0:00");
}

// The run host asks for a window on its own threads while the UI thread adds records and moves
// windows; TSan sees every access.
TEST(VxStateTest, WindowQueryFromAnotherThread) {
  ZvVxState st;
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
  std::thread asker([&] {
    while (!stop) {
      const int w = st.WinOf("p7");
      if (w != 0) seen = w;
    }
  });
  for (int i = 0; i < 200; ++i) {
    ZvWidget w = Panel(600, 400);
    w.id = "p" + std::to_string(i);
    ZvVxRt& rt = st.VxRtOf(w);
    st.SetWin(rt, i % 5 + 1);
  }
  stop = true;
  asker.join();
  EXPECT_EQ(st.WinOf("p7"), 3);
  EXPECT_TRUE(seen == 0 || seen == 3);
}

}  // namespace
