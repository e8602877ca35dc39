// The fixture page with a widget of every type, rendered headless: tree dump and pixel probes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "panel/WidgetFixture.h"
#include "panel/WidgetHarness.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"

namespace {

using platform::Color;
using platform::Vec2;
using OJson = nlohmann::ordered_json;

// Checks a node before its children and returns a pointer into the given tree, so the parsed dump
// must outlive the result. Null means that no node has the name.
const OJson* FindNode(const OJson& node, const std::string& name) {
  if (node.value("name", "") == name) return &node;
  // Every visited node must have "children": operator[] on a const JSON object cannot add a
  // missing key, unlike the tolerant lookup of the name above.
  for (const auto& c : node["children"])
    if (const OJson* f = FindNode(c, name)) return f;
  return nullptr;
}

std::string TextOf(const OJson& node) {
  if (const OJson* t = FindNode(node, "Text"))
    for (const auto& c : (*t)["components"])
      if (c["kind"] == "Text") return c["text"];
  return "<none>";
}

class WidgetFixtureTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pictures must be on disk before Build makes the widgets that show them. Their plain
    // colours return in the pixel probes: (230, 40, 40) is #E62828 and (40, 200, 90) is #28C85A.
    const std::string dir = h.MakeAssetsDir("fixture");
    WritePng(dir + "/imgA.png", 32, 32, QColor(230, 40, 40));
    WritePng(dir + "/imgB.png", 40, 20, QColor(40, 200, 90));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // page is built.
    std::ofstream(dir + "/bad.png") << "not a picture";
    h.Build(WidgetFixtureJson());
    h.Frames(0.5);
  }
  // Takes design coordinates with y down from the top, unlike WorldRect and the dump's rectangles,
  // whose y runs up.
  Color Px(float x, float y) { return h.hooks.PixelAt(Vec2(x, y)); }
  // Compares red, green and blue on a scale of 0 to 1 and leaves alpha out. The default tolerance
  // of 0.02 is about 5 steps of 255.
  void ExpectPx(const char* what, float x, float y, const char* hex, float tol = 0.02f) {
    SCOPED_TRACE(testing::Message() << what << " at " << x << "," << y);
    const Color want = ZvColor::Parse(hex, Color(1, 0, 1, 1)), got = Px(x, y);
    EXPECT_NEAR(want.r, got.r, tol);
    EXPECT_NEAR(want.g, got.g, tol);
    EXPECT_NEAR(want.b, got.b, tol);
  }
  WidgetHarness h;
};

TEST_F(WidgetFixtureTest, EveryTypeBuildsItsObject) {
  const OJson dump = OJson::parse(h.hooks.DumpTree());
  const OJson& root = dump["root"];
  for (const auto& w : h.project->pages[0].widgets) {
    SCOPED_TRACE(w.id);
    const OJson* node = FindNode(root, "W_" + w.id);
    // A timer is the one type with neither an object in the tree nor a record, so it leaves the
    // loop before the checks that need both.
    if (w.type == ZvWidgetType::Timer) {
      EXPECT_EQ(nullptr, node);
      EXPECT_EQ(nullptr, h.Rec(w.id));
      continue;
    }
    ASSERT_NE(nullptr, node);
    ASSERT_NE(nullptr, h.Rec(w.id));
    EXPECT_EQ(w.id != "hidden", (*node)["active"].get<bool>());
    // Only the type text "Button" may end up as Unknown. Any other widget whose type is not
    // recognised fails here and prints its text.
    EXPECT_TRUE(w.type != ZvWidgetType::Unknown || w.typeText == "Button") << w.typeText;
  }
  EXPECT_EQ(ZvWidgetType::Group, h.Rec("frame")->Type());
  EXPECT_TRUE(h.Rec("unknown")->btn) << "an unknown type builds as a button";
  EXPECT_TRUE(h.Rec("absurd")->btn);
  // Later types are bare objects until their builders are registered.
  for (const char* bare : {"W_echoview", "W_keyboard", "W_tabs", "W_video", "W_vxctl"}) {
    SCOPED_TRACE(bare);
    const OJson& n = *FindNode(root, bare);
    EXPECT_TRUE(n["children"].empty());
    // A handler without any graphic is allowed: it has nothing to draw and gives touches nothing
    // to hit.
    for (const auto& c : n["components"]) EXPECT_EQ("PointerHandler", c["kind"]);
  }
  // Texts, including the placeholder and the option caption.
  EXPECT_EQ("Temp -- C", TextOf(*FindNode(root, "W_label")));
  EXPECT_EQ("-- C", TextOf(*FindNode(root, "W_readout")));
  EXPECT_EQ("关", TextOf(*FindNode(root, "W_dropdown")));
  EXPECT_EQ("60%", TextOf(*FindNode(root, "W_progress")));
  EXPECT_EQ("25%", TextOf(*FindNode(root, "W_sliderval")));
  // A child of the scroll list lies in its clipped content layer, placed relative to the list.
  const OJson* content = FindNode(*FindNode(root, "W_list"), "Content");
  ASSERT_NE(nullptr, content);
  ASSERT_NE(nullptr, FindNode(*content, "W_inlist"));
  // The dump gives canvas coordinates even for a nested object, so placement relative to the list
  // must still end at the design position. The lower edge at design y 340 becomes 800 - 340 = 460.
  EXPECT_EQ(OJson::array({680, 800 - 340, 200, 60}), (*FindNode(*content, "W_inlist"))["rect"]);
  // A child of a plain group stays on the page.
  EXPECT_EQ(h.root, h.Obj("ingroup")->Parent());
}

TEST_F(WidgetFixtureTest, PlacementFollowsTheDesignRectangle) {
  struct Case {
    const char* id;
    platform::Rect want;
  };
  // WorldRect starts at the lower edge with y up. The button spans design y 20 to 80, so its y is
  // 800 - 80 = 720.
  const Case cases[] = {
      {"btn", {20, 800 - 80, 160, 60}},
      {"slider", {380, 800 - 160, 400, 50}},
      {"group", {20, 800 - 480, 400, 220}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.want, h.Obj(c.id)->WorldRect());
  }
}

TEST_F(WidgetFixtureTest, AbsurdGeometryStaysFiniteAndSmall) {
  WidgetUI& r = *h.Rec("absurd");
  const platform::Rect rr = r.go->WorldRect();
  // One NaN or infinity in the parsed geometry would spread through the layout, so all four
  // numbers are checked.
  EXPECT_TRUE(std::isfinite(rr.x) && std::isfinite(rr.y) && std::isfinite(rr.width) && std::isfinite(rr.height));
  // Must be an ASSERT, because the next check reads the sprite's texture.
  ASSERT_TRUE(r.img->GetSprite());
  EXPECT_LE(r.img->GetSprite()->GetTexture()->Width(), 1024);
  // A NaN size would fail here too, since every ordered comparison with NaN is false.
  EXPECT_LE(r.txt->PixelSize(), 512.f);
}

TEST_F(WidgetFixtureTest, PixelProbes) {
  ExpectPx("button fill", 28, 30, "#2563EB");
  ExpectPx("cool button", 388, 30, "#DC2626");
  ExpectPx("picture button", 575, 35, "#E62828");
  ExpectPx("contained picture", 1040, 50, "#28C85A");
  ExpectPx("above the contained picture", 1040, 14, "#0D0F14", 0.03f);
  ExpectPx("missing picture keeps its fill", 1150, 30, "#334155");
  ExpectPx("toggle off", 120, 135, "#475569");
  ExpectPx("toggle knob", 45, 135, "#FFFFFF", 0.06f);
  ExpectPx("slider fill", 400, 135, "#38BDF8");
  ExpectPx("slider track", 760, 135, "#39465A");
  ExpectPx("progress fill", 40, 208, "#31C48D");
  ExpectPx("progress track", 400, 208, "#39465A");
  ExpectPx("indicator off", 702, 208, "#39465A");
  ExpectPx("group", 300, 450, "#1E293B");
  ExpectPx("frame interior shows the page", 540, 330, "#0D0F14", 0.03f);
  ExpectPx("hidden widget not drawn", 1060, 310, "#0D0F14", 0.03f);
  ExpectPx("lockbutton border", 201, 50, "#FFFFFF", 0.1f);
  // Half opacity white over the dark page.
  const Color faded = Px(990, 445);
  // Red of half white over the page colour #0D0F14: 0x0D / 255 is about 0.05, so 0.5 * 1 + 0.5 *
  // 0.05 = 0.525.
  EXPECT_NEAR(0.5f * 1 + 0.5f * 0.05f, faded.r, 0.03f);
}

TEST_F(WidgetFixtureTest, WritesThePictureForPeople) {
  // An unset or empty variable falls back to the test's own assets directory; otherwise its value
  // is the full path of the picture.
  const char* out = std::getenv("ZV_FIXTURE_PNG");
  const std::string path = out && *out ? out : h.host.assetsDir + "/widgets-fixture.png";
  std::string err;
  ASSERT_TRUE(h.hooks.SavePng(path, &err)) << err;
}

}  // namespace

namespace {

TEST(WidgetRegistrationTest, LaterBuildersReplaceTheBareObject) {
  WidgetHarness h;
  std::vector<std::string> built;
  // Builders have to be registered before Build, which calls them while it makes the page. The
  // text stored in the record here is what Rec("clock") shows afterwards.
  h.factory->RegisterBuilder(ZvWidgetType::Clock, [&](WidgetUI& r) {
    built.push_back("clock:" + r.Id());
    r.txt = r.go->AddChild("Time")->AddComponent<platform::UiText>();
  });
  h.factory->RegisterMediaGrid([&](WidgetUI& r) { built.push_back("grid:" + r.Id()); });
  h.Build(WidgetFixtureJson());
  // The media grid hook runs only for a group with a media grid, after its frame.
  EXPECT_EQ((std::vector<std::string>{"clock:clock", "grid:grid"}), built);
  EXPECT_TRUE(h.Rec("clock")->txt);
  EXPECT_TRUE(h.Rec("grid")->img) << "the grid keeps its frame";
}

}  // namespace

namespace {

TEST(WidgetRegistrationTest, ScrollBoxSeamsReceiveViewportsAndTheirChildren) {
  WidgetHarness h;
  // Set before Build, because the seam is called during it.
  h.boxes.onContent = [](WidgetUI& vp) { EXPECT_TRUE(vp.content) << "the layer exists when the seam runs"; };
  h.Build(R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[
      {"id":"list","type":"scrolllist","x":100,"y":200,"w":200,"h":400},
      {"id":"box","type":"group","tabBox":true,"x":400,"y":200,"w":0.4,"h":400},
      {"id":"a","type":"button","parent":"list","x":110,"y":220,"w":50,"h":40},
      {"id":"b","type":"button","parent":"box","x":410,"y":220,"w":50,"h":40},
      {"id":"c","type":"button","parent":"nowhere","x":110,"y":220,"w":50,"h":40}]}]})");
  // A scroll list makes its layer when built, a tab box when its first child is built.
  EXPECT_EQ((std::vector<std::string>{"content:list", "drag:W_a>list", "content:box"}), h.boxes.calls);
  // Placed against the viewport: (10, 20) in 200 x 400; a viewport narrower than 1 counts as 1 wide.
  platform::UiObject* a = h.Obj("a");
  // Left is 10 / 200 = 0.05. Anchors run upwards, so the lower edge is 1 - (20 + 40) / 400 = 0.85;
  // in the same way right is 60 / 200 = 0.3 and top is 1 - 20 / 400 = 0.95.
  EXPECT_EQ(platform::Vec2(0.05f, 0.85f), a->AnchorMin());
  EXPECT_EQ(platform::Vec2(0.3f, 0.95f), a->AnchorMax());
  // The box is 0.4 wide and counts as 1, so the offset of 10 pixels becomes the anchor 10 / 1 =
  // 10.
  EXPECT_EQ(platform::Vec2(10, 0.85f), h.Obj("b")->AnchorMin());
  EXPECT_EQ(h.root, h.Obj("c")->Parent()) << "a parent that names no widget: page coordinates";
}

TEST(WidgetRegistrationTest, MediaFollowersAttachToOwnedLabelsAndSeekSliders) {
  WidgetHarness h;
  // Switched on before Build, since the followers are attached while the widgets are built.
  h.media.on = true;
  h.Build(R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[
      {"id":"pl","type":"vexlo","x":0,"y":0,"w":400,"h":300},
      {"id":"now","type":"label","vxOw":"pl","style":{"text":"{media} {pos}"}},
      {"id":"plain","type":"label","vxOw":"pl","style":{"text":"no placeholder"}},
      {"id":"ownerless","type":"label","style":{"text":"{pos}"}},
      {"id":"seek","type":"slider","actions":{"change":[{"kind":"vxseek","vxOw2":"pl"}]}},
      {"id":"bar","type":"progress","actions":{"change":[{"kind":"vxseek"}]}},
      {"id":"still","type":"slider","actions":{"change":[{"kind":"send","target":"t"}]}}]}]})");
  // Calls come in page order. A label needs both an owner and a placeholder, so "plain" and
  // "ownerless" are absent. "bar" follows although its action names no owner, and "still" does not
  // because its action is no seek.
  EXPECT_EQ(h.seamCalls, (std::vector<std::string>{"labelFollow:now", "progressFollow:seek", "progressFollow:bar"}));
}

}  // namespace

namespace {

// Every label-carrying type centres its text's ink on the widget's middle, measured on the pixels
// the text engine draws: the centring offset is taken at the size the text is drawn at.
TEST(WidgetLabelTest, TextInkSitsOnTheWidgetsMiddle) {
  // The texts differ in ink on purpose: capitals without descenders, "gy" with them, a single
  // Chinese character and a mix. Centring by line height alone would shift some of them.
  for (const char* type : {"label", "button", "readout", "clock"}) {
    for (const char* text : {"开关 12", "ABC", "字", "gy"}) {
      for (int size : {18, 32, 64}) {
        SCOPED_TRACE(testing::Message() << type << " '" << text << "' at " << size);
        WidgetHarness h;
        // The text also goes in as clockFormat, because a clock takes its text from there. The
        // comparison below makes sure that each type really shows it.
        h.Build(std::string(R"({"screenW":1280,"screenH":800,"pages":[{"id":"p","widgets":[{"id":"w","type":")") +
                type + R"(","x":100,"y":100,"w":300,"h":100,"clockFormat":")" + text + R"(","style":{"text":")" + text +
                R"(","fontSize":)" + std::to_string(size) + "}}]}]}");
        const platform::UiText* t = h.Rec("w")->txt.Get();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->Text(), text);
        const platform::Rect ink = t->InkBounds();
        // Without ink there is no middle to measure, so an empty result stops the test here.
        ASSERT_GT(ink.height, 0);
        // Ink in the text's local space, moved into the canvas with the text's rectangle.
        const platform::Rect local = t->Object()->LocalRect();
        const platform::Rect box = t->Object()->WorldRect();
        const platform::Rect widget = h.Obj("w")->WorldRect();
        // `ink.y - local.y` is the ink's height above the lower edge of the text's rectangle;
        // adding box.y moves it into the canvas. The widget spans design y 100 to 200, so the
        // target middle is 800 - 200 + 50 = 650.
        const float inkMiddle = box.y + (ink.y - local.y) + ink.height / 2;
        EXPECT_NEAR(inkMiddle, widget.y + widget.height / 2, 1.0f);
      }
    }
  }
}

}  // namespace
