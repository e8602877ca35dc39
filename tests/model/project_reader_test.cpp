// The project reader: documents that are refused whole, odd documents that still read, the
// defaults of the root, page, tab, target and asset records, and the page migrations.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "ModelText.h"
#include "model/ZvLog.h"
#include "platform/sys/PlatformLog.h"

namespace {

TEST(ProjectReader, RefusesFaultyDocumentsWhole) {
  const std::string deep = "{\"x\":" + std::string(300, '[') + std::string(300, ']') + "}";
  // Leaves the page object open after a valid widget, so the case built on it shows that good
  // content earlier in the page does not save the document.
  const char* pageWith = R"({"pages":[{"widgets":[{"id":"ok"}], )";
  // A null or scalar where a page, widget or action must stand refuses the document, and so does a
  // vxSeek that is not a number. Integers are range-checked too: 2147483648 is one more than a
  // signed 32-bit integer holds.
  const std::string cases[] = {
      R"({"pages":[)",  // truncated text
      "[]",
      "5",
      "\"text\"",
      "null",  // root not an object
      R"({"pages":[null]})",
      R"({"pages":[5]})",
      R"({"pages":[{"widgets":[null]}]})",
      R"({"pages":[{"widgets":["x"]}]})",
      R"({"pages":[{"onEnter":[null]}]})",
      R"({"pages":[{"onEnter":[1]}]})",
      R"({"pages":[{"tabs":[{"id":"t","acts":[null]}]}]})",
      R"({"pages":[{"tabs":[5]}]})",
      R"({"pages":[{"tabs":[[]]}]})",
      R"({"pages":[{"widgets":[{"actions":{"click":[null]}}]}]})",
      R"({"pages":[{"widgets":[{"actions":{"up":[], "click":[3]}}]}]})",
      R"({"targets":[5]})",
      R"({"targets":["udp"]})",
      R"({"screenW":3e9})",
      R"({"pages":[{"widgets":[{"z":2147483648}]}]})",
      R"({"pages":[{"widgets":[{"style":{"align":-1e12}}]}]})",
      R"({"pages":[{"overlayW":2147483648}]})",
      R"({"targets":[{"port":1e10}]})",
      R"({"assets":[{"hash":"h","w":5e9}]})",
      R"({"pages":[{"onEnter":[{"kind":"delay","ms":4294967296}]}]})",
      R"({"pages":[{"onEnter":[{"vxSeek":{}}]}]})",
      R"({"pages":[{"onEnter":[{"vxSeek":"abc"}]}]})",
      R"({"pages":[{"onEnter":[{"vxSeek":[1]}]}]})",
      R"({"cmdSets":[{"nodes":[{"id":"n","act":{"vxSeek":"x"}}]}]})",
      R"({"pages":[{"widgets":[{"actions":{"click":[{"kind":"run","targets":[{"widget":"b","ms":3e10}]}]}}]}]})",
      std::string(pageWith) + R"("tabs":[{"id":"t","acts":[{"swvis":9e9}]}]}]})",
      deep,  // nesting deeper than the limit
  };
  for (const std::string& text : cases) {
    // Cut to 120 characters because the deeply nested case would fill the failure output with
    // brackets.
    SCOPED_TRACE(text.substr(0, 120));
    const ReadResult r = ReadProjectText(text);
    EXPECT_EQ(r.project, nullptr);
    EXPECT_FALSE(r.err.empty());
  }
}

// Marks the line between tolerated and refused input: a list or object member of the wrong type
// reads as absent, while faulty elements are skipped or defaulted depending on the list they stand
// in.
TEST(ProjectReader, OddDocumentsStillRead) {
  struct Case {
    std::string text;
    // An ASSERT inside such a callback ends only the callback, so the loop goes on to the next
    // document.
    std::function<void(const ZvProject&)> check;
  };
  const Case cases[] = {
      {R"({"name":"a","name":"b"})", [](const ZvProject& p) { EXPECT_EQ(p.name, "b"); }},
      {R"({"pages":[{"widgets":[{"x":1e39,"w":-1e39}]}]})",
       [](const ZvProject& p) {
         // 1e39 is beyond the largest float, about 3.4e38, and reads as infinity with its sign
         // kept; unlike an oversized integer it does not refuse the document.
         EXPECT_TRUE(std::isinf(p.pages[0].widgets[0].x) && p.pages[0].widgets[0].x > 0);
         EXPECT_TRUE(std::isinf(p.pages[0].widgets[0].w) && p.pages[0].widgets[0].w < 0);
       }},
      {"{\"name\":\"a\xFF\xFE\"}", [](const ZvProject& p) { EXPECT_EQ(p.name, "a\xEF\xBF\xBD\xEF\xBF\xBD"); }},
      {R"({"pages":{},"targets":"x","cmdSets":5,"assets":{"h":{}}})",
       [](const ZvProject& p) {
         EXPECT_TRUE(p.pages.empty() && p.targets.empty() && p.cmdSets.empty() && p.assets.empty());
       }},
      {R"({"pages":[{"widgets":{},"tabs":5,"onEnter":"x","bg":5}]})",
       [](const ZvProject& p) { EXPECT_EQ(p.pages[0], ZvPage{}); }},
      {R"({"pages":[{"widgets":[{"style":[1],"poll":"x","bind":[],"actions":[]}]}]})",
       [](const ZvProject& p) { EXPECT_EQ(p.pages[0].widgets[0], ZvWidget{}); }},
      {R"({"targets":[null,{"proto":"TCP","port":"80"}]})",
       [](const ZvProject& p) {
         ASSERT_EQ(p.targets.size(), 2u);
         // A null target is kept as a default record, so later targets keep their positions.
         EXPECT_EQ(p.targets[0], ZvTarget{});
         EXPECT_EQ(p.targets[1].proto, "tcp");
         // A port given as text is not converted; the field keeps 0.
         EXPECT_EQ(p.targets[1].port, 0);
       }},
      {R"({"pages":[{"tabs":[null,{"id":""},{"title":"no id","acts":[null]},{"id":"t1","own":"bar","ch":300,"acts":[{"kind":"goto"}]}]}]})",
       [](const ZvProject& p) {
         // Tabs that are null or have an empty or missing id are dropped. The dropped one with
         // "acts":[null] does no harm, whereas the same list under a tab with an id refuses the
         // document.
         ASSERT_EQ(p.pages[0].tabs.size(), 1u);
         const ZvPageTab& t = p.pages[0].tabs[0];
         EXPECT_EQ(t.id, "t1");
         EXPECT_EQ(t.owner, "bar");
         EXPECT_EQ(t.contentH, 300);
         ASSERT_EQ(t.acts.size(), 1u);
         EXPECT_EQ(t.acts[0].kindText, "goto");
       }},
      {R"({"cmdSets":[5,null,{"id":"s"}],"assets":["x",{"hash":""},{"name":"no hash"},{"hash":"h","ext":"jpg","w":4},{"hash":"h","name":"later"}]})",
       [](const ZvProject& p) {
         // Elements that are not objects are skipped here, while the target list above keeps its
         // null.
         ASSERT_EQ(p.cmdSets.size(), 1u);
         EXPECT_EQ(p.cmdSets[0].id, "s");
         ASSERT_EQ(p.assets.size(), 1u);
         const ZvAssetMeta& a = p.assets.at("h");
         EXPECT_EQ(a.name, "later");
         EXPECT_EQ(a.ext, "png");  // the later entry replaces the earlier whole
         EXPECT_EQ(a.w, 0);
       }},
      {R"({"screenW":1280.5,"screenH":"1280","pages":[{"isHome":"true"},{"isHome":1}]})",
       [](const ZvProject& p) {
         // Halves go to the even neighbour: 1280.5 gives 1280, and the next case has 1281.5 give
         // 1282. Rounding halves up would give 1281 here.
         EXPECT_EQ(p.screenW, 1280);
         EXPECT_EQ(p.screenH, 1200);
         // Only a JSON true sets the flag; the text "true" and the number 1 do not.
         EXPECT_FALSE(p.pages[0].isHome || p.pages[1].isHome);
       }},
      {R"({"screenW":1281.5})", [](const ZvProject& p) { EXPECT_EQ(p.screenW, 1282); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadResult r = ReadProjectText(c.text);
    ASSERT_NE(r.project, nullptr) << r.err;
    c.check(*r.project);
  }
}

TEST(ProjectReader, EmptyObjectGivesDefaults) {
  const ReadResult r = ReadProjectText("{}");
  ASSERT_NE(r.project, nullptr);
  // Compares the whole record, so a reader default that drifts from the default of the struct
  // fails even for a field not listed below.
  EXPECT_EQ(*r.project, ZvProject{});
  EXPECT_EQ(r.project->name, "展厅中控");
  EXPECT_EQ(r.project->screenW, 1920);
  EXPECT_EQ(r.project->screenH, 1200);
  EXPECT_EQ(r.project->HomePageId(), "");

  const ZvPage page;
  EXPECT_EQ(page.bgType, "color");
  EXPECT_EQ(page.bgColor, "#12161C");
  EXPECT_EQ(page.bgFit, "fill");
  EXPECT_EQ(page.bgOpacity, 100);
  EXPECT_EQ(page.overlayX, -1);
  EXPECT_EQ(page.overlayY, -1);
  EXPECT_EQ(page.overlayDim, 55);
  EXPECT_EQ(page.borderColor, "#39465A");
  EXPECT_EQ(ZvTarget{}.proto, "udp");
  EXPECT_EQ(ZvAssetMeta{}.ext, "png");
}

// Two members can mark an overlay. "overlay" decides when it is a boolean, so page a is none
// despite "isOverlay":true; on page b the text "yes" is no boolean and "isOverlay" decides.
TEST(ProjectReader, PageHeaderAndBackground) {
  const ReadResult r = ReadProjectText(R"({"pages":[
    {"id":"a","overlay":false,"isOverlay":true,"bg":{"opacity":250,"type":"image","image":"h1"}},
    {"id":"b","overlay":"yes","isOverlay":true,"bg":{"opacity":-5}},
    {"id":"c","overlayW":800,"overlayX":10,"closeOnDim":true,"passThrough":true,"parentPageId":"a","radius":6.5}]})");
  ASSERT_NE(r.project, nullptr) << r.err;
  const auto& pages = r.project->pages;
  EXPECT_FALSE(pages[0].isOverlay);
  // Opacity is clamped to 0..100: 250 becomes 100 and -5 becomes 0.
  EXPECT_EQ(pages[0].bgOpacity, 100);
  EXPECT_EQ(pages[0].bgType, "image");
  EXPECT_EQ(pages[0].bgImage, "h1");
  EXPECT_EQ(pages[0].bgColor, "#12161C");
  EXPECT_TRUE(pages[1].isOverlay);
  EXPECT_EQ(pages[1].bgOpacity, 0);
  EXPECT_EQ(pages[2].overlayW, 800);
  EXPECT_EQ(pages[2].overlayX, 10);
  EXPECT_TRUE(pages[2].closeOnDim && pages[2].passThrough);
  EXPECT_EQ(pages[2].parentPageId, "a");
  EXPECT_EQ(pages[2].radius, 6.5f);
}

// Collects the log lines written during a read, because a migration that removes widgets reports
// it there.
class MigrationTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogSink([this](platform::LogLevel, std::string_view s) { lines.emplace_back(s); });
  }
  // The sink captures this fixture, so it must be gone before the list of lines is destroyed.
  void TearDown() override { platform::SetLogSink({}); }
  std::vector<std::string> lines;
};

// A label goes only if it is a child of the slider that declared valueLabel false and also has
// that slider as its varName, which holds for l1 and l4. l2 lacks the varName, l3 has another
// parent and b1 is not a label.
TEST_F(MigrationTest, StaleValueLabelsDropped) {
  const ReadResult r = ReadProjectText(R"({"pages":[{"widgets":[
    {"id":"s1","type":"slider","style":{"valueLabel":false}},
    {"id":"l1","type":"label","parent":"s1","varName":"s1"},
    {"id":"l2","type":"label","parent":"s1"},
    {"id":"l3","type":"label","parent":"x","varName":"s1"},
    {"id":"b1","type":"button","parent":"s1","varName":"s1"},
    {"id":"l4","type":"label","parent":"s1","varName":"s1"}]}]})");
  ASSERT_NE(r.project, nullptr) << r.err;
  std::vector<std::string> ids;
  for (const ZvWidget& w : r.project->pages[0].widgets) ids.push_back(w.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"s1", "l2", "l3", "b1"}));
  // Both removals are reported in one line that carries the count.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[ZV] 迁移：删掉 2 个滑块残留的「数值」子控件（滑块已声明不要）");
}

// A slider without any label child gains one, placed after the existing widgets. For s2 the child
// lx is enough, even though it has no varName.
TEST_F(MigrationTest, MissingValueLabelAddedWithFreshId) {
  const std::string text = R"({"pages":[{"widgets":[
    {"id":"s1","type":"slider","x":100,"y":300,"w":400,"z":3},
    {"id":"s2","type":"slider"},
    {"id":"lx","type":"label","parent":"s2"}]}]})";
  const ReadResult a = ReadProjectText(text);
  const ReadResult b = ReadProjectText(text);
  ASSERT_NE(a.project, nullptr) << a.err;
  ASSERT_NE(b.project, nullptr);
  const auto& ws = a.project->pages[0].widgets;
  ASSERT_EQ(ws.size(), 4u);  // only s1 gains a label
  const ZvWidget& label = ws[3];
  EXPECT_TRUE(std::regex_match(label.id, std::regex("wg_[0-9A-F]{8}"))) << label.id;
  // The same text read twice must give different ids, so an id cannot be derived from the document
  // alone.
  EXPECT_NE(label.id, b.project->pages[0].widgets[3].id);
  ZvWidget want;
  want.id = label.id;
  want.SetType("label");
  want.name = "数值";
  want.x = 100;
  // The label sits 32 above the slider at 300; with a height of 26 it ends at 294, leaving a gap
  // of 6. Left edge and width follow the slider, and z is one higher so that the label lies on
  // top.
  want.y = 268;
  want.w = 400;
  want.h = 26;
  want.z = 4;
  want.parentId = "s1";
  want.varName = "s1";
  want.fontSize = 17;
  want.align = 1;
  want.fill = "#00000000";
  // Comparing whole records also catches a field that the migration sets but this list does not
  // name.
  EXPECT_EQ(label, want);
  EXPECT_TRUE(lines.empty());
}

TEST_F(MigrationTest, LabelsTransparentAndReadKeyMoved) {
  // The J delimiter is needed because the regex text contains a parenthesis followed by a quote,
  // which would end a plain raw string.
  const ReadResult r = ReadProjectText(R"J({"pages":[{"widgets":[
    {"type":"label"},
    {"type":"label","style":{"fill":""}},
    {"type":"label","style":{"fill":"#FF0000"}},
    {"type":"button"},
    {"type":"label","bind":{"readRegex":"v=(\\d+)"}},
    {"type":"label","bind":{"readRegex":"r","readKey":"k"}}]}]})J");
  ASSERT_NE(r.project, nullptr) << r.err;
  const auto& ws = r.project->pages[0].widgets;
  // A label with a missing or empty fill becomes transparent, while the button keeps the ordinary
  // default fill.
  EXPECT_EQ(ws[0].fill, "#00000000");
  EXPECT_EQ(ws[1].fill, "#00000000");
  EXPECT_EQ(ws[2].fill, "#FF0000");
  EXPECT_EQ(ws[3].fill, "#232C38");
  // The pattern moves to readKey only when that is not given, and readRegex is emptied. The last
  // widget has both and keeps them as they are.
  EXPECT_EQ(ws[4].bind.readKey, "v=(\\d+)");
  EXPECT_EQ(ws[4].bind.readRegex, "");
  EXPECT_EQ(ws[5].bind.readKey, "k");
  EXPECT_EQ(ws[5].bind.readRegex, "r");
}

}  // namespace
