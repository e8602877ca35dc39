// The media grid: name shortening, thumbnail addresses and layout by table, then built grids on a
// headless canvas: cells, the hint, refills, the cell cap, query notices and the cell's press,
// flash and tap.
#include <gtest/gtest.h>

#include <mutex>

#include "MediaHarness.h"
#include "media/view/ZvCellTap.h"
#include "media/view/ZvMediaGrids.h"
#include "media/view/ZvThumbMarks.h"
#include "platform/sys/PlatformLog.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRawImage.h"

namespace {

using platform::Color;
using platform::UiObject;
using platform::Vec2;
using Names = std::vector<std::string>;

const std::string kFilm = "\xF0\x9F\x8E\xAC";  // U+1F3AC, a surrogate pair in UTF-16

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MediaGridText, EllipsisCountsUtf16UnitsAndKeepsPairsWhole) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"16 units stay", Repeat("a", 16), Repeat("a", 16)},
      {"17 units", Repeat("a", 17), Repeat("a", 16) + "…"},
      {"17 Chinese characters", Repeat("视", 17), Repeat("视", 16) + "…"},
      {"a pair that ends at unit 16 stays", Repeat("a", 14) + kFilm, Repeat("a", 14) + kFilm},
      {"a pair inside the cut stays", Repeat("a", 14) + kFilm + "bc", Repeat("a", 14) + kFilm + "…"},
      {"a pair across the cut goes", Repeat("a", 15) + kFilm + "b", Repeat("a", 15) + "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZvMediaGrids::Ellipsis(c.in, 16), c.out);
  }
}

TEST(MediaGridText, EscapesAsUriDataString) {
  EXPECT_EQ(ZvMediaGrids::EscapeDataString("aZ09-_.~"), "aZ09-_.~");
  EXPECT_EQ(ZvMediaGrids::EscapeDataString("海报 1.png"), "%E6%B5%B7%E6%8A%A5%201.png");
  EXPECT_EQ(ZvMediaGrids::EscapeDataString("a/b?c#%+&=:\xFF"), "a%2Fb%3Fc%23%25%2B%26%3D%3A%FF");
}

TEST(MediaGridLayout, ByTheGroupsSettings) {
  struct Case {
    const char* what;
    Json settings;
    size_t n;
    float W, cw, ch, thumbH, left;
    int cols, rows;
  };
  const float ch = 31.5f + 105.6f + 4;  // name row + 0.6 x cell width + 4
  const Case cases[] = {
      {"100 wide: one clipped column", {{"w", 100}}, 3, 84, 176, ch, 105.6f, 0, 1, 3},
      {"400 wide: two centred columns", {{"w", 400}}, 3, 384, 176, ch, 105.6f, 11, 2, 2},
      {"cell height raised to name row + 24", {{"w", 400}, {"mediaCellH", 40}}, 1, 384, 176, 55.5f, 20, 11, 2, 1},
      {"tiny width", {{"w", 4}}, 1, 8, 176, ch, 105.6f, 0, 1, 1},
      {"own sizes and gaps",
       {{"w", 500}, {"mediaPadX", 20}, {"mediaCellW", 100}, {"mediaCellH", 90}, {"mediaGapX", 30}},
       9,
       460,
       100,
       90,
       54.5f,
       50,
       3,
       3},
      {"small font counts as 11",
       {{"w", 400}, {"style", {{"fontSize", 5}}}},
       1,
       384,
       176,
       19.25f + 105.6f + 4,
       105.6f,
       11,
       2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json o = c.settings;
    o["id"] = "g";
    o["type"] = "group";
    const ZvWidget w = ZvWidget::FromJObject(o);
    const ZvMediaGridLayout l = ZvMediaGridLayout::Of(w, c.n);
    EXPECT_FLOAT_EQ(l.W, c.W);
    EXPECT_FLOAT_EQ(l.cw, c.cw);
    EXPECT_NEAR(l.ch, c.ch, 1e-4);
    EXPECT_NEAR(l.thumbH, c.thumbH, 1e-4);
    EXPECT_FLOAT_EQ(l.left, c.left);
    EXPECT_EQ(l.cols, c.cols);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_NEAR(l.contentH, l.ch * float(c.rows) + l.gy * float(c.rows - 1), 1e-3);
  }
}

class RecordingMarks : public ZvThumbMarks {
 public:
  void InvalidateThumbs(const std::string& prefix) override { calls.push_back("invalidate " + prefix); }
  void ClearFailedThumbs(const std::string& prefix) override { calls.push_back("clear " + prefix); }
  std::vector<std::string> calls;
};

// Warnings of the platform log while alive.
class Warnings {
 public:
  Warnings() {
    platform::SetLogSink([this](platform::LogLevel level, std::string_view line) {
      std::lock_guard lock(_m);
      if (level == platform::LogLevel::Warning) lines.emplace_back(line);
    });
  }
  ~Warnings() { platform::SetLogSink({}); }
  size_t Count(std::string_view part) {
    std::lock_guard lock(_m);
    size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;

 private:
  std::mutex _m;
};

bool Near(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
         std::fabs(a.a - b.a) < 1e-4f;
}

class MediaGridTest : public ::testing::Test {
 protected:
  void SetUp() override { h.panels->SetThumbMarks(marks); }

  // One page with grids: "g" (400 x 300 at 100, 50, target A), plus the widgets given.
  void Build(const Names& names, const Json& grid = Json::object(), std::vector<Json> more = {}) {
    Json g = {{"id", "g"}, {"type", "group"}, {"name", "影片"}, {"mediaGrid", true}, {"suite", "A"},
              {"x", 100},  {"y", 50},         {"w", 400},       {"h", 300}};
    for (auto it = grid.begin(); it != grid.end(); ++it) g[it.key()] = it.value();
    more.insert(more.begin(), g);
    Json targets = {{{"id", "A"}, {"proto", "tcp"}, {"ip", "127.0.0.8"}, {"port", 5000}},
                    {{"id", "noip"}, {"proto", "tcp"}, {"port", 5000}}};
    Json project = {{"name", "grid"},   {"screenW", 1280},    {"screenH", 800},
                    {"startPage", "p"}, {"targets", targets}, {"pages", {{{"id", "p"}, {"widgets", more}}}}};
    h.host.SetMedia("g", names);
    h.Build(ZvJson::Dump(project));
  }
  UiObject* Content(const std::string& id = "g") { return h.Obj(id, "MediaGrid/Content"); }
  UiObject* Cell(int i, const std::string& id = "g") { return h.Obj(id, "MediaGrid/Content/Cell" + std::to_string(i)); }
  ZvCellTap* Tap(int i) { return Cell(i)->GetComponent<ZvCellTap>(); }
  std::string NameOf(int i) { return Cell(i)->Find("Text")->GetComponent<platform::UiText>()->Text(); }
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const auto& c : h.host.calls)
      if (c.rfind("sendMedia:", 0) == 0) out.push_back(c.substr(10));
    return out;
  }

  MediaHarness h;
  std::shared_ptr<RecordingMarks> marks = std::make_shared<RecordingMarks>();
};

TEST_F(MediaGridTest, CellsFollowTheLayoutAndAskForTheirThumbnails) {
  const std::string longName = Repeat("片", 17) + ".mp4";
  Build({"开场 1.mp4", longName, "c~d.jpg"});
  UiObject* grid = h.Obj("g", "MediaGrid");
  ASSERT_TRUE(grid);
  // Insets of 8 design pixels as fractions of the design size.
  EXPECT_EQ(grid->AnchorMin(), Vec2(8.f / 400, 8.f / 300));
  EXPECT_EQ(grid->AnchorMax(), Vec2(1 - 8.f / 400, 1 - 8.f / 300));
  ASSERT_EQ(Content()->ChildCount(), 3);
  const float ch = 31.5f + 105.6f + 4;
  EXPECT_NEAR(Content()->SizeDelta().y, 2 * ch + 10, 1e-3);
  EXPECT_EQ(Cell(0)->AnchoredPosition(), Vec2(11, 0));
  EXPECT_EQ(Cell(1)->AnchoredPosition(), Vec2(11 + 186, 0));
  EXPECT_NEAR(Cell(2)->AnchoredPosition().x, 11, 1e-4);
  EXPECT_NEAR(Cell(2)->AnchoredPosition().y, -(ch + 10), 1e-3);
  EXPECT_NEAR(Cell(0)->SizeDelta().x, 176, 1e-4);
  EXPECT_NEAR(Cell(0)->SizeDelta().y, ch, 1e-3);
  EXPECT_NEAR(Cell(0)->Find("Thumb")->SizeDelta().y, 105.6f, 1e-3);
  EXPECT_EQ(Cell(0)->Find("Thumb")->GetComponent<platform::UiRawImage>()->GetColor().a, 0);
  EXPECT_EQ(Cell(0)->GetComponent<platform::UiImage>()->GetColor(), ZvCellTap::kBgIdle);
  EXPECT_EQ(Cell(0)->Find("Border")->GetComponent<platform::UiImage>()->GetColor(), ZvCellTap::kBdIdle);
  EXPECT_EQ(NameOf(0), "开场 1.mp4");
  EXPECT_EQ(NameOf(1), Repeat("片", 16) + "…");
  // In list order, so the first rows download first.
  EXPECT_EQ(h.thumbs->urls, (Names{"http://127.0.0.8:1368/zthumbnail/media/%E5%BC%80%E5%9C%BA%201.mp4.jpg",
                                   "http://127.0.0.8:1368/zthumbnail/media/" + Repeat("%E7%89%87", 17) + ".mp4.jpg",
                                   "http://127.0.0.8:1368/zthumbnail/media/c~d.jpg.jpg"}));
}

TEST_F(MediaGridTest, ThumbnailAddressesByPortTargetAndAddress) {
  struct Case {
    const char* what;
    Json grid;
    std::string url;
  };
  const Case cases[] = {
      {"thumbPort 0", {{"thumbPort", 0}}, "http://127.0.0.8:1368/zthumbnail/media/a%20b.jpg"},
      {"thumbPort -5", {{"thumbPort", -5}}, "http://127.0.0.8:1368/zthumbnail/media/a%20b.jpg"},
      {"thumbPort 8090", {{"thumbPort", 8090}}, "http://127.0.0.8:8090/zthumbnail/media/a%20b.jpg"},
      {"no suite target", {{"suite", ""}}, ""},
      {"a target that does not exist", {{"suite", "gone"}}, ""},
      {"a target without ip", {{"suite", "noip"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.thumbs->urls.clear();
    Build({"a b"}, c.grid);
    EXPECT_EQ(h.panels->Grids().ThumbUrlOf("g", "a b"), c.url);
    EXPECT_EQ(h.thumbs->urls, c.url.empty() ? Names{} : Names{c.url});  // no address, no download
    EXPECT_EQ(Content()->ChildCount(), 1);
  }
  EXPECT_EQ(h.panels->Grids().ThumbUrlOf("unknown", "a b"), "");
}

TEST_F(MediaGridTest, HintWithoutListAndRefillsWhole) {
  Build({});
  ASSERT_EQ(Content()->ChildCount(), 1);
  EXPECT_EQ(Content()->Child(0)->GetComponent<platform::UiText>()->Text(), ZvMediaGrids::kHint);
  EXPECT_EQ(Content()->SizeDelta().y, 0);
  h.host.media.erase("g");
  h.panels->OnMediaList("g");
  EXPECT_EQ(Content()->Child(0)->GetComponent<platform::UiText>()->Text(), ZvMediaGrids::kHint);

  h.host.SetMedia("g", {"x", "y"});
  h.panels->OnMediaList("g");
  h.Frame(0);
  ASSERT_EQ(Content()->ChildCount(), 2);
  EXPECT_EQ(NameOf(1), "y");
  h.panels->OnMediaList("other");
  h.panels->OnMediaList("");

  // A page rebuild forgets the grids: a late list finds nothing to fill.
  h.panels->ClearForRebuild();
  h.host.SetMedia("g", {"z"});
  h.panels->OnMediaList("g");
  h.Frame(0);
  EXPECT_EQ(Content()->ChildCount(), 2);
  EXPECT_FALSE(h.panels->Grids().Has("g"));
}

TEST_F(MediaGridTest, LongListsStopAtTheCellCapWithOneWarningPerFill) {
  Warnings warnings;
  Names names;
  for (int i = 0; i < 5000; ++i) names.push_back("m" + std::to_string(i));
  Build(names);
  EXPECT_EQ(Content()->ChildCount(), int(ZvMediaGrids::kMaxCells));
  EXPECT_EQ(h.thumbs->urls.size(), ZvMediaGrids::kMaxCells);
  EXPECT_EQ(warnings.Count("5000"), 1u);
  h.panels->OnMediaList("g");
  EXPECT_EQ(warnings.Count("5000"), 2u);
  const ZvMediaGridLayout l = ZvMediaGridLayout::Of(*h.Rec("g")->def, ZvMediaGrids::kMaxCells);
  EXPECT_NEAR(Content()->SizeDelta().y, l.contentH, 1e-1);
}

TEST_F(MediaGridTest, QueryNoticesRefreshOrRetryTheServersThumbnails) {
  Build({"a"});
  h.panels->OnMediaQuery("A", true);
  h.panels->OnMediaQuery("A", false);
  h.panels->OnMediaQuery("noip", true);
  h.panels->OnMediaQuery("gone", false);
  EXPECT_EQ(marks->calls, (Names{"invalidate http://127.0.0.8:", "clear http://127.0.0.8:"}));
}

TEST_F(MediaGridTest, PressLookFlashAndTapSendTheFullName) {
  const std::string longName = Repeat("b", 17);
  Build({"a", longName});
  const Vec2 at = h.CentreOf(Cell(1));
  h.hooks.Down(at);
  EXPECT_EQ(Cell(1)->GetComponent<platform::UiImage>()->GetColor(), ZvCellTap::kBgOn);
  EXPECT_EQ(Tap(1)->border.Get()->GetColor(), ZvCellTap::kBdOn);
  EXPECT_EQ(Tap(1)->name.Get()->GetColor(), ZvCellTap::kNameOn);
  EXPECT_EQ(Cell(1)->LocalScale(), Vec2(0.965f, 0.965f));

  h.hooks.Up(at);
  EXPECT_EQ(Sent(), Names{"g," + longName});
  EXPECT_EQ(Cell(1)->LocalScale(), Vec2(1, 1));
  EXPECT_EQ(Cell(1)->GetComponent<platform::UiImage>()->GetColor(), ZvCellTap::kBgIdle);
  auto flashed = [](const Color& idle, double k) {
    const float f = float(std::clamp(k, 0.0, 1.0));
    return Color(idle.r + (1 - idle.r) * f, idle.g + (1 - idle.g) * f, idle.b + (1 - idle.b) * f, 1);
  };
  // The first step at once, then one per frame of unscaled time.
  EXPECT_TRUE(Near(Tap(1)->border.Get()->GetColor(), flashed(ZvCellTap::kBdIdle, 0.9)));
  EXPECT_TRUE(Near(Tap(1)->name.Get()->GetColor(), flashed(ZvCellTap::kNameIdle, 0.6)));
  h.Frame(0.13);
  EXPECT_TRUE(Near(Tap(1)->border.Get()->GetColor(), flashed(ZvCellTap::kBdIdle, 0.45)));
  EXPECT_TRUE(Near(Tap(1)->name.Get()->GetColor(), flashed(ZvCellTap::kNameIdle, 0.3)));
  EXPECT_EQ(Cell(1)->GetComponent<platform::UiImage>()->GetColor(), ZvCellTap::kBgIdle);  // not flashed
  h.Frame(0.14);
  EXPECT_EQ(Tap(1)->border.Get()->GetColor(), ZvCellTap::kBdIdle);
  EXPECT_EQ(Tap(1)->name.Get()->GetColor(), ZvCellTap::kNameIdle);
  EXPECT_FALSE(Cell(1)->HasRoutine(ZvCellTap::kFlashKey));

  // A second tap restarts the flash; a refill in the middle of it takes the routine with the cell.
  h.hooks.Tap(h.CentreOf(Cell(0)));
  EXPECT_TRUE(Cell(0)->HasRoutine(ZvCellTap::kFlashKey));
  h.panels->OnMediaList("g");
  for (int i = 0; i < 20; ++i) h.Frame();
  EXPECT_EQ(Sent(), (Names{"g," + longName, "g,a"}));
  EXPECT_EQ(Tap(0)->border.Get()->GetColor(), ZvCellTap::kBdIdle);
}

TEST_F(MediaGridTest, APressThatScrollsTheGridSendsNothing) {
  Names names;
  for (int i = 0; i < 30; ++i) names.push_back("m" + std::to_string(i));
  Build(names);
  const Vec2 from = h.CentreOf(Cell(2));
  const float before = Content()->AnchoredPosition().y;
  h.hooks.Drag(from, from - Vec2(0, 120));
  h.Frame(0);
  EXPECT_GT(Content()->AnchoredPosition().y, before);  // the content moved up
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Cell(2)->LocalScale(), Vec2(1, 1));
  EXPECT_EQ(Cell(2)->GetComponent<platform::UiImage>()->GetColor(), ZvCellTap::kBgIdle);
  EXPECT_FALSE(Cell(2)->HasRoutine(ZvCellTap::kFlashKey));
}

TEST_F(MediaGridTest, OnlyGroupsWithTheSettingGetAGridAndPagesAskTheHost) {
  Json plain = {{"id", "plain"}, {"type", "group"}, {"suite", "A"}};
  Json button = {{"id", "btn"}, {"type", "button"}, {"mediaGrid", true}, {"suite", "A"}};
  Build({"a"}, Json::object(), {plain, button});
  EXPECT_TRUE(h.Obj("g", "MediaGrid"));
  EXPECT_FALSE(h.Obj("plain", "MediaGrid"));
  EXPECT_FALSE(h.Obj("btn", "MediaGrid"));
  h.panels->RequestMediaForPage(h.project->pages.at(0));
  EXPECT_EQ(h.host.calls.back(), "media");
}

}  // namespace
