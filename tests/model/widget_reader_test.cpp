// The widget reader: defaults, style, options, event actions, binding and every fix-up.
#include <gtest/gtest.h>

#include "ModelText.h"
#include "model/ZvReadFault.h"
#include "model/ZvText.h"

namespace {

// Feeds short JSON literals to the widget reader and compares the resulting fields with expected
// values. Each test turns its literal into a widget through one helper, and the larger ones run a
// table of cases whose trace prints the input, so a failure names the row that caused it. The
// tests keep no shared state and can run in any order. The last test calls the letter-spacing
// function directly, then once more through the reader, to show that reading a widget already
// applies it.
const std::string kThin = "\xE2\x80\x89";  // U+2009

// Parses and reads in one step, so a case is just its JSON text. A JSON null in place of the
// widget is tested by calling FromJObject directly.
ZvWidget Widget(const std::string& json) { return ZvWidget::FromJObject(Json::parse(json)); }

TEST(WidgetReader, EmptyObjectDefaults) {
  const ZvWidget w = Widget("{}");
  // Comparing with a default-built widget shows that reading adds nothing, but it would still pass
  // if a default itself changed. The literals below pin the values themselves.
  EXPECT_EQ(w, ZvWidget{});
  EXPECT_EQ(w.typeText, "button");
  EXPECT_EQ(w.w, 200);
  EXPECT_EQ(w.h, 64);
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(w.fill, "#232C38");
  EXPECT_EQ(w.radius, 8);
  EXPECT_EQ(w.fontSize, 18);
  // The f suffix matters: 0.92 as a double differs from the nearest float, so an exact comparison
  // without it would fail.
  EXPECT_EQ(w.clickScale, 0.92f);
  EXPECT_EQ(w.clickMs, 120);
  EXPECT_EQ(w.vxKind, "default");
  EXPECT_EQ(w.qzKind, "standby");
  EXPECT_EQ(w.vxPort, 8080);
  EXPECT_EQ(w.thumbPort, 1368);
  EXPECT_EQ(w.clockFormat, "%H:%M:%S");
  EXPECT_EQ(w.countdownSec, 60);
  EXPECT_TRUE(w.actions.empty());
  EXPECT_EQ(w.bind.mode, "state");
  EXPECT_EQ(w.bind.sourceKind, "poll");
  EXPECT_EQ(w.bind.pollMs, 2000);
  EXPECT_EQ(w.bind.matchMode, "contains");
  EXPECT_EQ(w.bind.pingTimeoutMs, 800);
  // Asking for an event that has no entry gives an empty list, so callers can loop over the result
  // without checking first.
  EXPECT_TRUE(w.ActionsOf("click").empty());
}

TEST(WidgetReader, TypesParseExactlyAndUnknownOnesKeepTheirText) {
  // Every known type reads as itself and names itself back.
  for (size_t i = 1; i < kZvWidgetTypeCount; ++i) {
    const auto t = static_cast<ZvWidgetType>(i);
    const std::string name(ZvWidgetTypeName(t));
    SCOPED_TRACE(name);
    // Fatal on purpose: an empty name would build {"type":""}, which reads as Unknown, and the
    // checks below would then report a misleading mismatch.
    ASSERT_FALSE(name.empty());
    // The name is pasted in without escaping, which works as long as no type name contains a quote
    // or a backslash.
    const ZvWidget w = Widget(R"({"type":")" + name + R"("})");
    EXPECT_EQ(w.type, t);
    EXPECT_EQ(w.typeText, name);
  }
  // The text is checked beside the type because several inputs share Unknown and differ just in
  // the text they keep. Matching is case-sensitive, so "Button" is unknown, while null counts as a
  // missing member and gives the default button.
  struct Case {
    const char* json;
    ZvWidgetType type;
    const char* text;
  };
  const Case cases[] = {
      {R"({"type":"Button"})", ZvWidgetType::Unknown, "Button"},
      {R"({"type":""})", ZvWidgetType::Unknown, ""},
      {R"({"type":"sparkle"})", ZvWidgetType::Unknown, "sparkle"},
      {R"({"type":7})", ZvWidgetType::Unknown, "7"},  // a number reads as its text
      {R"({"type":null})", ZvWidgetType::Button, "button"},
      {R"({"type":"echoview"})", ZvWidgetType::EchoView, "echoview"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const ZvWidget w = Widget(c.json);
    EXPECT_EQ(w.type, c.type);
    EXPECT_EQ(w.typeText, c.text);
  }
}

// Each row isolates one adjustment, with its own check. The last two rows cover the owner: without
// vxOw it comes from the first vx action that names one. There "up" has a vxctl with no vxOw2, the
// "send" action's "no" is ignored, and vxseek supplies "p1" ahead of the later "p2". An explicit
// vxOw wins over the actions.
TEST(WidgetReader, FixUps) {
  struct Case {
    const char* json;
    std::function<void(const ZvWidget&)> check;
  };
  // Number rows, traced: clickMs 80.9 loses its fraction and gives 80, -5 is raised to 0, and 3e9
  // is held at the int maximum 2147483647. 1e39 exceeds the float range (about 3.4e38) and gives 0
  // rather than the maximum. countdownSec is held between 1 and 86400, so 0 becomes 1 and 100000
  // becomes 86400. countdownFmt matches by exact case, so "SEC" falls back to "mmss".
  const Case cases[] = {
      {R"({"type":"frame"})",
       [](const ZvWidget& w) {
         // Type and text change together, so nothing downstream sees "frame". The fill default
         // also differs from the usual "#232C38"; an empty fill counts as missing, while a given
         // one is kept.
         EXPECT_EQ(w.type, ZvWidgetType::Group);
         EXPECT_EQ(w.typeText, "group");
         EXPECT_EQ(w.fill, "#00000000");
       }},
      {R"({"type":"frame","style":{"fill":""}})", [](const ZvWidget& w) { EXPECT_EQ(w.fill, "#00000000"); }},
      {R"({"type":"frame","style":{"fill":"#112233"}})", [](const ZvWidget& w) { EXPECT_EQ(w.fill, "#112233"); }},
      {R"({"type":"toggle","poll":{"on":true,"cmd":"Q?","hex":true,"ms":500}})",
       [](const ZvWidget& w) {
         // The separate poll member is folded into the binding: on, cmd, hex and ms become enable,
         // pollCmd, pollCmdHex and pollMs.
         EXPECT_TRUE(w.bind.enable);
         EXPECT_EQ(w.bind.pollCmd, "Q?");
         EXPECT_TRUE(w.bind.pollCmdHex);
         // A 500 coming from poll is kept here, whereas the row that gives pollMs 500 inside bind
         // expects 2000. Keep both rows when changing how the interval is read.
         EXPECT_EQ(w.bind.pollMs, 500);
       }},
      {R"({"type":"button","poll":{"on":true,"cmd":"Q?","ms":500}})",
       [](const ZvWidget& w) {
         // For a button the command and interval are still carried over, but polling is not
         // switched on.
         EXPECT_FALSE(w.bind.enable);
         EXPECT_EQ(w.bind.pollCmd, "Q?");
         EXPECT_EQ(w.bind.pollMs, 500);
       }},
      {R"({"poll":{"ms":0}})", [](const ZvWidget& w) { EXPECT_EQ(w.bind.pollMs, 2000); }},
      {R"({"bind":{"enable":true,"pollMs":500}})", [](const ZvWidget& w) { EXPECT_EQ(w.bind.pollMs, 2000); }},
      {R"({"poll":{"cmd":"old","ms":700},"bind":{"pollCmd":"new","pollMs":900}})",
       [](const ZvWidget& w) {
         // When both members give a value, the one in bind wins: "new" over "old" and 900 over
         // 700.
         EXPECT_EQ(w.bind.pollCmd, "new");
         EXPECT_EQ(w.bind.pollMs, 900);
       }},
      {R"({"type":"indicator","bind":{"use":"read"}})", [](const ZvWidget& w) { EXPECT_EQ(w.bind.mode, "state"); }},
      {R"({"type":"label","bind":{"use":"read"}})", [](const ZvWidget& w) { EXPECT_EQ(w.bind.mode, "read"); }},
      {R"({"bind":{"use":"","kind":""}})",
       [](const ZvWidget& w) {
         // Empty strings count as missing for both keys, so the defaults return. The two rows
         // above show that "read" is accepted for a label but turned back to "state" for an
         // indicator.
         EXPECT_EQ(w.bind.mode, "state");
         EXPECT_EQ(w.bind.sourceKind, "poll");
       }},
      {R"({"vxK":"","qzK":""})",
       [](const ZvWidget& w) {
         EXPECT_EQ(w.vxKind, "default");
         EXPECT_EQ(w.qzKind, "standby");
       }},
      {R"({"vxK":5})", [](const ZvWidget& w) { EXPECT_EQ(w.vxKind, "5"); }},
      {R"({"style":{"clickMs":80.9}})", [](const ZvWidget& w) { EXPECT_EQ(w.clickMs, 80); }},
      {R"({"style":{"clickMs":-5}})", [](const ZvWidget& w) { EXPECT_EQ(w.clickMs, 0); }},
      {R"({"style":{"clickMs":1e39}})", [](const ZvWidget& w) { EXPECT_EQ(w.clickMs, 0); }},
      {R"({"style":{"clickMs":3e9}})", [](const ZvWidget& w) { EXPECT_EQ(w.clickMs, 2147483647); }},
      {R"({"countdownSec":0})", [](const ZvWidget& w) { EXPECT_EQ(w.countdownSec, 1); }},
      {R"({"countdownSec":100000})", [](const ZvWidget& w) { EXPECT_EQ(w.countdownSec, 86400); }},
      {R"({"countdownFmt":"SEC"})", [](const ZvWidget& w) { EXPECT_EQ(w.countdownFmt, "mmss"); }},
      {R"({"countdownFmt":"sec"})", [](const ZvWidget& w) { EXPECT_EQ(w.countdownFmt, "sec"); }},
      {R"({"actions":{"up":[{"kind":"vxctl"}],"click":[{"kind":"send","vxOw2":"no"},{"kind":"vxseek","vxOw2":"p1"}],"x":[{"kind":"vxctl","vxOw2":"p2"}]}})",
       [](const ZvWidget& w) { EXPECT_EQ(w.vxOwner, "p1"); }},
      {R"({"vxOw":"own","actions":{"click":[{"kind":"vxctl","vxOw2":"p1"}]}})",
       [](const ZvWidget& w) { EXPECT_EQ(w.vxOwner, "own"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    c.check(Widget(c.json));
  }
}

TEST(WidgetReader, StyleBindingAndDecidedKeys) {
  // One document sets many keys at once, because several JSON names differ from their fields: cool
  // fills coolMs, ch fills contentH and echoWidget fills kbdEchoId.
  const ZvWidget w = Widget(R"({"id":"w1","type":"toggle","cool":300,"vidloop":false,
    "style":{"fill":"#101010","onColor":"#0F0","offColor":"#F00","onImage":"hOn","offImage":"hOff",
             "min":-10,"max":10.5,"valueSuffix":"%","bold":true,"align":2},
    "bind":{"enable":true,"source":"t1","mode":"equals","value":"ON","readHex":true,"readMin":1,"readMax":9,
            "onTrue":{"fill":"#1","text":"开","image":"i1","textColor":"#A"},"onFalse":{"fill":"#2","text":"关"}},
    "echoClient":"pc1","echoWidget":"ev","parent":"p","tab":"t","ch":500,"suite":"s","mediaGrid":true,"varName":"v"})");
  EXPECT_EQ(w.coolMs, 300);
  EXPECT_FALSE(w.vidLoop);
  EXPECT_EQ(w.fill, "#101010");
  EXPECT_EQ(w.onImage, "hOn");
  EXPECT_EQ(w.offImage, "hOff");
  EXPECT_EQ(w.minValue, -10);
  EXPECT_EQ(w.maxValue, 10.5f);
  EXPECT_EQ(w.valueSuffix, "%");
  EXPECT_TRUE(w.bold);
  EXPECT_EQ(w.align, 2);
  // No textColor is given in style, so the default must survive even though onTrue carries a
  // textColor of its own.
  EXPECT_EQ(w.textColor, "#E8EEF6");
  // Starts from a default binding and sets just what the JSON gives. Comparing the whole struct
  // then also catches a stray write, for example to the image or text colour that onFalse leaves
  // out.
  ZvStateBind b;
  b.enable = true;
  b.sourceTargetId = "t1";
  b.matchMode = "equals";
  b.matchValue = "ON";
  b.readHexConv = true;
  b.readMin = 1;
  b.readMax = 9;
  b.onTrueFill = "#1";
  b.onTrueText = "开";
  b.onTrueImage = "i1";
  b.onTrueTextColor = "#A";
  b.onFalseFill = "#2";
  b.onFalseText = "关";
  EXPECT_EQ(w.bind, b);
  EXPECT_EQ(w.echoClientId, "pc1");
  EXPECT_EQ(w.kbdEchoId, "ev");
  EXPECT_EQ(w.parentId, "p");
  EXPECT_EQ(w.tabId, "t");
  EXPECT_EQ(w.contentH, 500);
  EXPECT_EQ(w.suiteTargetId, "s");
  EXPECT_TRUE(w.mediaGrid);
  EXPECT_EQ(w.varName, "v");
}

TEST(WidgetReader, OptionsInThreeShapes) {
  // Pairs may be arrays, t/v objects or first/second objects. An array with one element, a bare
  // string, a number and null are dropped without shifting the others. In [7,null,"extra"] the
  // number becomes text, null becomes empty and the third element is ignored.
  const ZvWidget w = Widget(R"({"style":{"options":[["1","Low"],{"t":"2","v":"High"},{"first":"3","second":"Max"},
    ["x"],"y",5,null,[7,null,"extra"],{"t":"","v":"only v"}]}})");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"1", "Low"}, {"2", "High"}, {"3", "Max"}, {"7", ""}, {"", "only v"}};
  EXPECT_EQ(w.options, want);
  // An object in place of the options array gives no options rather than a fault.
  EXPECT_TRUE(Widget(R"({"style":{"options":{"a":1}}})").options.empty());
}

TEST(WidgetReader, EventMapKeepsMemberOrder) {
  const ZvWidget w =
      Widget(R"({"actions":{"up":[{"kind":"goto","page":"p2"}],"click":{},"down":[{},{"kind":"back"}],"change":5}})");
  // Fatal because the indexing below needs four entries. The names are out of alphabetical order,
  // so a reader that sorted its keys would fail. Members that are not arrays, {} and 5, still take
  // their place in the map.
  ASSERT_EQ(w.actions.size(), 4u);
  EXPECT_EQ(w.actions[0].first, "up");
  EXPECT_EQ(w.actions[1].first, "click");
  EXPECT_EQ(w.actions[2].first, "down");
  EXPECT_EQ(w.actions[3].first, "change");
  EXPECT_TRUE(w.ActionsOf("click").empty());
  // The empty action object is kept as an entry, so "back" stays at index 1.
  ASSERT_EQ(w.ActionsOf("down").size(), 2u);
  EXPECT_EQ(w.ActionsOf("down")[1].kindText, "back");
  EXPECT_EQ(w.ActionsOf("up")[0].pageId, "p2");
  // A null inside an action list is a fault, as is a null widget, unlike a null type, which takes
  // its default.
  EXPECT_THROW(Widget(R"({"actions":{"click":[null]}})"), ZvReadFault);
  EXPECT_THROW(ZvWidget::FromJObject(Json(nullptr)), ZvReadFault);
}

// The expected counts follow n = sp / (0.2 x font size), rounded half to even and capped at 4.
// With size 20 the divisor is 4: sp 8 gives 2, sp 10 gives 2.5 and so 2, sp 2 gives 0.5 and so
// none, and sp 100 gives 25, cut to 4. Spaces go between characters, not bytes, and none follows
// the last one.
TEST(LetterSpacing, InsertsThinSpaces) {
  struct Case {
    std::string text;
    float sp, fs;
    std::string want;
  };
  const Case cases[] = {
      {"AB", 8, 20, "A" + kThin + kThin + "B"},
      {"AB", 10, 20, "A" + kThin + kThin + "B"},  // 2.5 rounds to even
      {"AB", 2, 20, "AB"},                        // n < 1
      {"AB", 0, 20, "AB"},
      {"AB", -4, 20, "AB"},
      {"AB", 100, 20, "A" + kThin + kThin + kThin + kThin + "B"},  // at most 4
      {"AB", 0.2f, 0, "A" + kThin + "B"},                          // font size at least 1
      {"A\nB", 4, 20, "A" + kThin + "\nB"},                        // none after a line feed
      {"", 8, 20, ""},
      {"\xF0\x9F\x98\x80"
       "B",
       4, 20, "\xF0\x9F\x98\x80" + kThin + "B"},  // a surrogate pair stays whole
      {"中文", 4, 20, "中" + kThin + "文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " sp=" + std::to_string(c.sp));
    EXPECT_EQ(ZvText::ApplyLetterSpacing(c.text, c.sp, c.fs), c.want);
  }
  // The stored text already contains the thin spaces, so code that compares or shows w.text must
  // expect them.
  EXPECT_EQ(Widget(R"({"style":{"text":"AB","fontSize":20,"sp":8}})").text, "A" + kThin + kThin + "B");
}

}  // namespace
