// Toast: placement, look and hide timing under a hand-driven frame loop.
#include "panel/kit/ZvToast.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>

#include "panel/kit/ZvFont.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/PlatformLog.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTestHooks.h"
#include "platform/ui/UiText.h"
#include "support/UiTestSupport.h"

namespace {

using Json = nlohmann::ordered_json;

class ZvToastTest : public testing::Test {
 protected:
  static constexpr int kW = 960, kH = 600;
  void SetUp() override {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    canvas = std::make_unique<platform::UiCanvas>(kW, kH);
    canvas->SetClearColor(platform::Color::White());
    hooks = std::make_unique<platform::UiTestHooks>(*canvas);
    toast = std::make_unique<ZvToast>(canvas->Root());
  }
  void TearDown() override { platform::SetLogSink({}); }
  // Runs frames of 1/60 s until the frame time reaches t.
  void RunUntil(double t) {
    while (now + 1e-9 < t) {
      now = std::min(now + 1.0 / 60, t);
      canvas->Tick(now, now);
    }
  }
  bool Showing() const { return toast->Bubble() && toast->Bubble()->ActiveInHierarchy(); }
  // The node of the tree dump with that name, depth first.
  static const Json* FindNode(const Json& node, const std::string& name) {
    if (node["name"] == name) return &node;
    for (const auto& child : node["children"])
      if (const Json* hit = FindNode(child, name)) return hit;
    return nullptr;
  }
  Json Dump() const {
    canvas->UpdateLayout();
    return Json::parse(hooks->DumpTree());
  }
  // Canvas rectangle (x, y up, w, h) of the bubble from the tree dump.
  std::vector<double> BubbleRect() {
    Json tree = Dump();
    const Json* node = FindNode(tree["root"], "Toast");
    return node ? (*node)["rect"].get<std::vector<double>>() : std::vector<double>{};
  }

  std::unique_ptr<platform::UiCanvas> canvas;
  std::unique_ptr<platform::UiTestHooks> hooks;
  std::unique_ptr<ZvToast> toast;
  double now = 0;
};

TEST_F(ZvToastTest, ANewToastReplacesTheTextAndRestartsTheTimer) {
  toast->Toast("第一条", 3);
  ASSERT_TRUE(Showing());
  RunUntil(1);
  toast->Toast("第二条", 3);
  EXPECT_EQ(toast->Text()->Text(), "第二条");
  struct Probe {
    double t;
    bool showing;
  };
  for (Probe p : {Probe{2.9, true}, Probe{3.1, true}, Probe{3.95, true}, Probe{4.05, false}, Probe{9, false}}) {
    SCOPED_TRACE(p.t);
    RunUntil(p.t);
    EXPECT_EQ(Showing(), p.showing);
  }
  EXPECT_EQ(toast->HideRoutine(), 0u);
  EXPECT_EQ(canvas->Routines().Count(), 0u);

  // Shown again after hiding: the same bubble, a fresh timer of its own length.
  platform::UiObject* bubble = toast->Bubble();
  toast->Toast("又一条", 2);
  EXPECT_EQ(toast->Bubble(), bubble);
  EXPECT_NE(toast->HideRoutine(), 0u);
  RunUntil(now + 1.9);
  EXPECT_TRUE(Showing());
  RunUntil(now + 0.2);
  EXPECT_FALSE(Showing());
}

TEST_F(ZvToastTest, EmptyTextChangesNothing) {
  toast->Toast("", 3);
  EXPECT_EQ(toast->Bubble(), nullptr);  // not even made
  toast->Toast("提示一下", 3);
  RunUntil(2);
  toast->Toast("", 3);  // neither replaces the text nor restarts the timer
  EXPECT_EQ(toast->Text()->Text(), "提示一下");
  RunUntil(2.95);
  EXPECT_TRUE(Showing());
  RunUntil(3.05);
  EXPECT_FALSE(Showing());
}

TEST_F(ZvToastTest, BubbleSitsAtTheBottomCentreAboveEverything) {
  std::vector<std::string> logged;
  std::mutex mu;
  platform::SetLogSink([&](platform::LogLevel, std::string_view line) {
    std::lock_guard lock(mu);
    logged.emplace_back(line);
  });
  toast->Toast("已复位为初始视图", 2);
  platform::UiObject* page = canvas->Root()->AddChild("Page");  // built after the bubble
  page->Stretch();
  toast->Toast("已复位为初始视图", 2);
  EXPECT_EQ(canvas->Root()->Child(canvas->Root()->ChildCount() - 1), toast->Bubble());

  Json tree = Dump();
  const Json* node = FindNode(tree["root"], "Toast");
  ASSERT_TRUE(node);
  const Json& image = (*node)["components"][0];
  EXPECT_EQ(image["kind"], "Image");
  EXPECT_EQ(image["type"], "sliced");
  EXPECT_EQ(image["color"], Json::parse("[0.094, 0.122, 0.161, 0.9]"));
  EXPECT_EQ(image["raycastTarget"], false);
  const Json& text = (*node)["children"][0]["components"][0];
  EXPECT_EQ((*node)["children"][0]["name"], "t");
  EXPECT_EQ(text["text"], "已复位为初始视图");
  EXPECT_EQ(text["family"], ZvFont::Shared()->Family());
  EXPECT_EQ(text["pixelSize"], ZvFont::PadSize(ZvFont::Shared().get(), 20));
  EXPECT_EQ(text["color"], Json::parse("[0.91, 0.93, 0.96, 1.0]"));
  EXPECT_EQ(text["raycastTarget"], false);

  std::vector<double> r = (*node)["rect"].get<std::vector<double>>();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(r[0] + r[2] / 2, kW / 2.0, 0.01);  // centred
  EXPECT_NEAR(r[1], 40, 0.01);                   // 40 above the bottom edge
  EXPECT_NEAR(r[3], 28 + 24, 0.01);              // the text's least height and both margins
  const double shortWidth = r[2];
  EXPECT_GT(shortWidth, 56 + 7 * ZvFont::PadSize(ZvFont::Shared().get(), 20));

  // Probes (y down from the top): the bubble's colour over the white backdrop inside its margin,
  // light text in its middle row, the backdrop beside its cut corners and above it.
  const double top = kH - (r[1] + r[3]), left = r[0];
  const platform::Color bubble(0.9f * 0.094f + 0.1f, 0.9f * 0.122f + 0.1f, 0.9f * 0.161f + 0.1f, 1);
  EXPECT_TRUE(NearColor(hooks->PixelAt({float(left + 16), float(top + 26)}), bubble, 5));
  EXPECT_TRUE(NearColor(hooks->PixelAt({float(left + r[2] - 16), float(top + 26)}), bubble, 5));
  EXPECT_TRUE(NearColor(hooks->PixelAt({float(left + 1), float(top + 1)}), platform::Color::White(), 5));
  EXPECT_TRUE(NearColor(hooks->PixelAt({float(kW / 2.0), float(top - 4)}), platform::Color::White()));
  bool lightInk = false;
  for (double x = left + 28; x < left + r[2] - 28 && !lightInk; x += 1)
    for (double dy = -4; dy <= 4 && !lightInk; dy += 1)
      lightInk = hooks->PixelAt({float(x), float(top + 26 + dy)}).r > 0.7f;
  EXPECT_TRUE(lightInk);
  {
    std::lock_guard lock(mu);
    EXPECT_NE(std::find(logged.begin(), logged.end(), "[ZV] 提示: 已复位为初始视图"), logged.end());
  }

  // A long text widens the bubble on one line; it stays centred and as high.
  toast->Toast(std::string("已进入全屏模式（顶部一排可缩放/复位，X 退出）已进入缩放模式（单指拖动 / 双指捏合缩放）"),
               2);
  r = BubbleRect();
  EXPECT_GT(r[2], 2 * shortWidth);
  EXPECT_NEAR(r[0] + r[2] / 2, kW / 2.0, 0.01);
  EXPECT_NEAR(r[3], 52, 0.01);
  EXPECT_EQ(toast->Text()->VisibleLineCount(), 1);

  RunUntil(2.1);
  EXPECT_FALSE(Showing());
  EXPECT_TRUE(NearColor(hooks->PixelAt({float(left + 16), float(top + 26)}), platform::Color::White()));
}

}  // namespace
