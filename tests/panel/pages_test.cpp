// Pages and popups: start page choice, the page tree on two screens, popup layers, dims, the host's
// popup stack and the missing-asset recount.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "host/ZvHost.h"
#include "panel/PagesFixture.h"
#include "panel/ZvPanelHostAdapter.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvToast.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiRawImage.h"

namespace {

using platform::UiObject;

std::vector<std::string> ChildNames(const UiObject* o) {
  std::vector<std::string> out;
  for (int i = 0; i < o->ChildCount(); ++i) out.push_back(o->Child(i)->Name());
  return out;
}

TEST(ZvPopupGeometryTest, ShownRectKeepsTheAspectOfAContainPicture) {
  struct Case {
    const char* what;
    ZvIRect p;
    bool picture;
    int tw, th;
    bool contain, colour;
    std::optional<ZvIRect> want;
  } cases[] = {
      {"wide picture: full width, centred band",
       {100, 50, 400, 200},
       true,
       800,
       200,
       true,
       false,
       ZvIRect{100, 100, 400, 100}},
      {"narrow picture: full height, centred column",
       {100, 50, 400, 200},
       true,
       100,
       200,
       true,
       false,
       ZvIRect{250, 50, 100, 200}},
      {"band of 2.5 rounds to even 2", {100, 50, 10, 10}, true, 4, 1, true, false, ZvIRect{100, 54, 10, 2}},
      {"band of 3.5 rounds to even 4", {100, 50, 7, 10}, true, 2, 1, true, false, ZvIRect{100, 53, 7, 4}},
      {"column of 2.5 rounds to even 2", {100, 50, 10, 5}, true, 1, 2, true, false, ZvIRect{104, 50, 2, 5}},
      {"odd leftover halves toward zero", {100, 50, 10, 9}, true, 4, 1, true, false, ZvIRect{100, 53, 10, 2}},
      {"texture without height counts as height 1", {0, 0, 10, 10}, true, 20, 0, true, false, ZvIRect{0, 5, 10, 0}},
      {"picture with any other fit: the whole rectangle",
       {1, 2, 3, 4},
       true,
       100,
       200,
       false,
       false,
       ZvIRect{1, 2, 3, 4}},
      {"colour that shows: the whole rectangle", {1, 2, 3, 4}, false, 0, 0, false, true, ZvIRect{1, 2, 3, 4}},
      {"nothing that shows", {1, 2, 3, 4}, false, 0, 0, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZvPopups::ShownRect(c.p, c.picture, c.tw, c.th, c.contain, c.colour), c.want);
  }
}

TEST(ZvPopupGeometryTest, DimsSurroundTheShownPartInsideTheDimArea) {
  const ZvIRect page{0, 0, 1280, 800};
  const ZvIRect p{340, 200, 600, 400};
  struct Case {
    const char* what;
    ZvIRect d;
    std::optional<ZvIRect> v;
    std::vector<ZvIRect> want;
  } cases[] = {
      {"no shown part: one dim over the area", page, std::nullopt, {page}},
      {"shown part is the popup: one dim", page, p, {page}},
      {"narrow picture: above, below, left and right",
       page,
       ZvIRect{540, 200, 200, 400},
       {{0, 0, 1280, 200}, {0, 600, 1280, 200}, {0, 200, 540, 400}, {740, 200, 540, 400}}},
      {"wide picture: above and below only inside the popup column",
       page,
       ZvIRect{340, 300, 600, 200},
       {{0, 0, 1280, 300}, {0, 500, 1280, 300}, {0, 300, 340, 200}, {940, 300, 340, 200}}},
      {"popup over a popup: only the lower popup is darkened",
       p,
       ZvIRect{490, 300, 300, 200},
       {{340, 200, 600, 100}, {340, 500, 600, 100}, {340, 300, 150, 200}, {790, 300, 150, 200}}},
      {"shown part outside the dim area: one dim",
       ZvIRect{0, 0, 100, 100},
       ZvIRect{490, 300, 300, 200},
       {ZvIRect{0, 0, 100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZvPopups::DimRects(c.d, c.v, p), c.want);
  }
}

TEST(ZvStartPageTest, JumpThenStartThenHomeAndOverlaysGiveWayToTheirParent) {
  auto proj = ReadProject(PagesFixtureJson());
  auto noStart = ReadProject(R"({"pages":[{"id":"a"},{"id":"h","isHome":true},{"id":"o","isOverlay":true}]})");
  struct Case {
    const ZvProject* p;
    const char* jump;
    const char* want;
  } cases[] = {
      {proj.get(), "", "home"},     {proj.get(), "scroll", "scroll"}, {proj.get(), "sub", "tabs"},
      {proj.get(), "pop1", "home"}, {noStart.get(), "", "h"},         {noStart.get(), "o", "h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jump);
    EXPECT_EQ(ZvPages::StartPageOf(*c.p, c.jump), c.want);
  }
}

class PagesScreenTest : public PagesTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(PagesScreenTest, StartPageFillsTheScreenInTheDesignSize) {
  Make(GetParam().first, GetParam().second);
  pages->OnApplyProject(ReadProject(PagesFixtureJson()), "");
  EXPECT_EQ(calls, (std::vector<std::string>{"current:home", "enter:home"}));
  ASSERT_TRUE(Root());
  EXPECT_EQ(Root()->Name(), "Page_home");
  EXPECT_EQ(Root()->Parent(), canvas->Root());
  EXPECT_EQ(Root()->SizeDelta(), platform::Vec2(1280, 800));
  EXPECT_TRUE(
      RectNear(Root()->WorldRect(), platform::Rect(0, 0, float(GetParam().first), float(GetParam().second)), 0.01f));
  EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Bg", "W_title", "W_b1", "W_b2", "W_corner"}));
  EXPECT_EQ(DesignRect(W("corner")), (ZvIRect{1180, 700, 100, 100}));
  EXPECT_EQ(DesignRect(W("b1")), (ZvIRect{40, 120, 240, 80}));
  EXPECT_TRUE(NearColor(Root()->Find("Bg")->GetComponent<platform::UiImage>()->GetColor(),
                        ZvColor::Parse("#1E293B", ZvColor::FallbackPage)));
  // The same in the tree dump that black-box runs read.
  const auto dump = nlohmann::json::parse(hooks->DumpTree());
  const nlohmann::json* page = nullptr;
  for (const auto& c : dump["root"]["children"])
    if (c["name"] == "Page_home") page = &c;
  ASSERT_TRUE(page);
  EXPECT_EQ((*page)["rect"], nlohmann::json::array({0.0, 0.0, double(GetParam().first), double(GetParam().second)}));
  std::vector<std::string> dumped;
  for (const auto& c : (*page)["children"]) dumped.push_back(c["name"]);
  EXPECT_EQ(dumped, (std::vector<std::string>{"Bg", "W_title", "W_b1", "W_b2", "W_corner"}));

  // Every page of the fixture, one screenshot each; the home page with a popup for the docs.
  const std::string dir = ::testing::TempDir();
  for (const char* id : {"home", "scroll", "tabs"}) {
    pages->ShowPage(id);
    Frame();
    std::string err;
    EXPECT_TRUE(hooks->SavePng(dir + "pages-" + id + "-" + std::to_string(GetParam().first) + ".png", &err)) << err;
  }
  popups->OpenPopup("pop1");
  Frame();
  std::string err;
  EXPECT_TRUE(hooks->SavePng(dir + "pages-popup-" + std::to_string(GetParam().first) + ".png", &err)) << err;
  // The whole page, to the screen's corner, lies under the popup's dim.
  EXPECT_EQ(Hit(1270, 790)->Name(), "Dim");
}

INSTANTIATE_TEST_SUITE_P(Screens, PagesScreenTest,
                         ::testing::Values(std::pair{1280, 800}, std::pair{1920, 1080}, std::pair{800, 1280}));

TEST_F(PagesTest, DesignSizeKeepsTheLastPositiveProjectSize) {
  EXPECT_EQ(state.DesignW(), 1920);
  EXPECT_EQ(state.DesignH(), 1200);
  Apply();
  EXPECT_EQ(state.DesignW(), 1280);
  Apply(R"({"screenW":0,"screenH":600,"pages":[{"id":"x","isHome":true}]})");
  EXPECT_EQ(state.DesignW(), 1280);
  EXPECT_EQ(state.DesignH(), 600);
  EXPECT_EQ(Root()->SizeDelta(), platform::Vec2(1280, 600));
}

TEST_F(PagesTest, ShowPageRebuildsAndAnOverlayOpensOverIt) {
  Apply();
  UiObject* homeRoot = Root();
  EXPECT_TRUE(Root()->HasRoutine("ZvSliderLabels"));  // the slider labels refresh on the new root
  pages->ShowPage("nope");                            // no such page: the home page
  EXPECT_EQ(calls, (std::vector<std::string>{"current:home", "enter:home"}));
  EXPECT_NE(Root(), homeRoot);
  calls.clear();

  pages->ShowPage("pop1");
  EXPECT_EQ(state.curPageId, "home");
  EXPECT_EQ(calls, (std::vector<std::string>{"opened:pop1", "enter:pop1"}));
  EXPECT_EQ(ChildNames(Root()).back(), "Popup_pop1");
  calls.clear();

  Apply(R"({"pages":[]})");  // nothing to show: the screen stays as it was
  EXPECT_EQ(Root()->Name(), "Page_home");
  warnings.clear();
  pages->ShowPage("x");
  EXPECT_EQ(warnings, (std::vector<std::string>{"页面不存在 x"}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(PagesTest, PopupsStackToThreeAndCloseInOrder) {
  Apply();
  for (const char* id : {"pop1", "pop2", "pop3", "pop4"}) popups->OpenPopup(id);
  EXPECT_EQ(calls, (std::vector<std::string>{"opened:pop1", "enter:pop1", "opened:pop2", "enter:pop2", "opened:pop3",
                                             "enter:pop3"}));
  EXPECT_EQ(warnings, (std::vector<std::string>{"弹窗层数已到上限（3）"}));
  std::vector<std::string> names = ChildNames(Root());
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"Popup_pop1", "Popup_pop2", "Popup_pop3"}));
  calls.clear();
  popups->OpenPopup("pop2");  // open already: nothing, no enter actions
  popups->OpenPopup("home");  // not an overlay
  EXPECT_TRUE(calls.empty());

  for (const char* id : {"pop3", "pop2", "pop1"}) {
    SCOPED_TRACE(id);
    UiObject* top = Root()->Find(std::string("Popup_") + id);
    ASSERT_TRUE(top);
    EXPECT_EQ(Root()->Child(Root()->ChildCount() - 1), top);
    popups->ClosePopup();
    EXPECT_FALSE(top->Alive());
    EXPECT_EQ(calls.back(), std::string("closed:") + id);
  }
  EXPECT_FALSE(popups->HasPopup());
  popups->ClosePopup();  // nothing open: nothing happens
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(PagesTest, PopupTreeHasItsDimsBlockerBackgroundBorderAndWidgets) {
  Apply();
  popups->OpenPopup("pop1");
  UiObject* root = Root()->Find("Popup_pop1");
  ASSERT_TRUE(root);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Dim", "Dim", "Content"}));
  EXPECT_EQ(DesignRect(root->Child(0)), (ZvIRect{0, 0, 1280, 800}));
  EXPECT_TRUE(NearColor(root->Child(0)->GetComponent<platform::UiImage>()->GetColor(), {0, 0, 0, 0.55f}));
  EXPECT_EQ(DesignRect(root->Child(1)), (ZvIRect{340, 200, 600, 400}));  // the blocker
  EXPECT_EQ(root->Child(1)->GetComponent<platform::UiImage>()->GetColor().a, 0.f);
  UiObject* content = root->Find("Content");
  EXPECT_EQ(ChildNames(content), (std::vector<std::string>{"Bg", "PageBorder", "W_pb"}));
  EXPECT_EQ(DesignRect(content->Find("W_pb")), (ZvIRect{360, 220, 200, 60}));  // popup-relative placement
  EXPECT_EQ(content->Find("Bg")->GetComponent<platform::UiImage>()->GetType(), platform::UiImage::Type::Sliced);
  EXPECT_EQ(popups->Layers()[0].ids, (std::vector<std::string>{"pb"}));

  // A nearly transparent colour has no shown part; over pop1 one dim covers pop1's rectangle only.
  popups->OpenPopup("pop2");
  UiObject* second = Root()->Find("Popup_pop2");
  EXPECT_EQ(ChildNames(second), (std::vector<std::string>{"Dim", "Dim", "Content"}));
  EXPECT_EQ(DesignRect(second->Child(0)), (ZvIRect{340, 200, 600, 400}));

  // A "contain" picture 2:1 in a 200 x 100 popup shows whole: one dim; the rounded clip is absent.
  popups->OpenPopup("pop3");
  UiObject* third = Root()->Find("Popup_pop3");
  EXPECT_EQ(ChildNames(third->Find("Content")), (std::vector<std::string>{"Bg"}));
  EXPECT_EQ(DesignRect(third->Child(0)), (ZvIRect{490, 300, 300, 200}));
}

TEST_F(PagesTest, ContainPictureNarrowerThanThePopupGetsSideDims) {
  Apply(R"({"screenW":1000,"screenH":500,"pages":[{"id":"h","isHome":true},
    {"id":"o","isOverlay":true,"overlayW":400,"overlayH":400,"radius":20,"closeOnDim":true,
     "bg":{"type":"image","image":"wide","fit":"contain"}}]})");
  popups->OpenPopup("o");  // the picture is 2:1, so it shows as 400 x 200 in the middle
  UiObject* root = Root()->Find("Popup_o");
  std::vector<ZvIRect> dims;
  for (int i = 0; i < root->ChildCount(); ++i)
    if (root->Child(i)->Name() == "Dim") dims.push_back(DesignRect(root->Child(i)));
  EXPECT_EQ(
      dims,
      (std::vector<ZvIRect>{
          {0, 0, 1000, 150}, {0, 350, 1000, 150}, {0, 150, 300, 200}, {700, 150, 300, 200}, {300, 50, 400, 400}}));
  UiObject* clip = root->Find("Content/BgClip");
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->Find("Bg"));
  // The blocker is made after the dims: taps on the dark strips inside the rectangle do not close it.
  hooks->Tap(At(500, 100));
  EXPECT_TRUE(popups->HasPopup());
  hooks->Tap(At(100, 20));
  EXPECT_FALSE(popups->HasPopup());
}

TEST_F(PagesTest, DimTapClosesOnlyTheTopLayerAndPassThroughLetsTouchesReachThePage) {
  Apply();
  popups->OpenPopup("pop1");
  popups->OpenPopup("pop2");
  calls.clear();
  hooks->Tap(At(100, 100));  // pop1's dim, but pop2 is on top
  EXPECT_EQ(popups->Layers().size(), 2u);
  hooks->Tap(At(400, 250));  // pop2's dim over pop1
  EXPECT_EQ(popups->Layers().size(), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"closed:pop2"}));
  hooks->Tap(At(100, 100));
  EXPECT_FALSE(popups->HasPopup());
  Frame();

  popups->OpenPopup("pop3");  // passThrough: outside reaches the page, inside is blocked
  EXPECT_EQ(Hit(50, 130), W("b1"));
  EXPECT_EQ(Hit(640, 400)->Parent()->Name(), "Popup_pop3");
}

TEST_F(PagesTest, PageChangeRebuildAndNewProjectTellTheHostOfEveryClosedLayer) {
  Apply();
  popups->OpenPopup("pop1");
  popups->OpenPopup("pop2");
  calls.clear();
  pages->RebuildPage();  // layers go with the old root
  EXPECT_FALSE(popups->HasPopup());
  EXPECT_EQ(calls, (std::vector<std::string>{"closed:pop2", "closed:pop1"}));

  popups->OpenPopup("pop1");
  calls.clear();
  pages->ShowPage("scroll");
  EXPECT_EQ(calls, (std::vector<std::string>{"closed:pop1", "current:scroll", "enter:scroll"}));

  popups->OpenPopup("pop4");
  calls.clear();
  Apply();
  EXPECT_FALSE(popups->HasPopup());
}

TEST_F(PagesTest, TheHostsPopupStackMirrorsTheLayersSoTheBackKeyClosesWhatIsShown) {
  // The run host keeps its settings in a folder of the test's own, not in the working folder.
  const std::filesystem::path data = std::filesystem::path(::testing::TempDir()) / "zv_pages_run_host";
  std::filesystem::create_directories(data);
  const std::string before = platform::Device().persistentDataPath;
  platform::Device().persistentDataPath = data.string();
  struct Restore {
    std::string path;
    std::filesystem::path made;
    ~Restore() {
      platform::BackgroundWriter::Shared().FlushAll();
      platform::Device().persistentDataPath = path;
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    }
  } restore{before, data};
  platform::ManualScheduler pool;
  ZvHost runHost(pool);
  ZvPanelHostAdapter adapter(runHost);
  host.forward = &adapter;
  runHost.onClosePopup = [this] { popups->ClosePopup(); };
  auto layers = [this] {
    std::vector<std::string> ids;
    for (const auto& l : popups->Layers()) ids.push_back(l.pageId);
    return ids;
  };
  Apply();
  popups->OpenPopup("pop1");
  popups->OpenPopup("pop2");
  EXPECT_EQ(runHost.PopupStack(), layers());
  runHost.UiBack();  // the back key
  EXPECT_EQ(layers(), (std::vector<std::string>{"pop1"}));
  EXPECT_EQ(runHost.PopupStack(), layers());
  hooks->Tap(At(100, 100));  // pop1's dim
  EXPECT_TRUE(runHost.PopupStack().empty());
  runHost.UiBack();  // nothing left: nothing happens
  EXPECT_FALSE(popups->HasPopup());

  popups->OpenPopup("pop1");
  pages->RebuildPage();  // as the missing-asset recount does
  EXPECT_TRUE(runHost.PopupStack().empty());
  popups->OpenPopup("pop4");
  pages->ShowPage("scroll");
  EXPECT_TRUE(runHost.PopupStack().empty());
  popups->OpenPopup("pop3");
  Apply();
  EXPECT_TRUE(runHost.PopupStack().empty());
}

TEST_F(PagesTest, LaterSubsystemsAreCalledAtTheirPoints) {
  echo.on = media.on = true;
  // What the echo views would find at each call: the built table and the popup layer's objects.
  std::vector<std::string> seen;
  echo.onCall = [this, &seen](const std::string& what) {
    const bool popupBuilt = Root() && Root()->Find("Popup_pop1");
    seen.push_back(what + " table=" + std::to_string(widgets->Table().Size()) +
                   (widgets->Table().Find("pb") ? " pb" : "") + (popupBuilt ? " layer" : ""));
  };
  Apply();
  pages->ShowPage("tabs");
  EXPECT_EQ(calls, (std::vector<std::string>{"current:tabs", "echoClear", "mediaClear", "echoSweep", "echoSync",
                                             "vxPoll", "media:tabs", "enter:tabs"}));
  EXPECT_TRUE(Root()->HasRoutine("ZvSliderLabels"));
  calls.clear();
  seen.clear();
  popups->OpenPopup("pop1");
  popups->ClosePopup();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"opened:pop1", "enter:pop1", "echoLeaveFull:pb", "echoClose:pb", "closed:pop1"}));
  // A rebuild clears the echo maps with the built table, before anything is built, and sweeps once
  // the page is built; a popup close leaves full screen while the layer is still built, and sweeps
  // once its ids left the table, before its objects go.
  const size_t tabsPage = 11;
  EXPECT_EQ(seen, (std::vector<std::string>{"echoLeaveFull:pb table=" + std::to_string(tabsPage + 1) + " pb layer",
                                            "echoClose:pb table=" + std::to_string(tabsPage) + " layer"}));
  seen.clear();
  pages->RebuildPage();
  EXPECT_EQ(seen, (std::vector<std::string>{"echoClear table=0", "echoSweep table=" + std::to_string(tabsPage),
                                            "echoSync table=" + std::to_string(tabsPage)}));
}

class MissingAssetsTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    dir = std::filesystem::path(::testing::TempDir()) /
          (std::string("zv_assets_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    host.assetsDir = dir.string();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    PagesTest::TearDown();
  }
  void Arrive(const std::string& file) { std::ofstream(dir / file) << "x"; }
  static std::string Json() {
    return R"({"pages":[{"id":"h","isHome":true}],"assets":[{"hash":"a1","ext":"jpg"},{"hash":"a2","ext":""},
      {"hash":"","ext":"png"},{"hash":"../up","ext":"png"}]})";
  }
  // Runs frames of 1/60 s; gives how many times the page root was replaced.
  int Frames(int n) {
    int rebuilds = 0;
    for (int i = 0; i < n; ++i) {
      UiObject* before = Root();
      Frame(1.0 / 60);
      if (Root() != before) ++rebuilds;
    }
    return rebuilds;
  }
  static constexpr int kOneCheck = 40;     // frames covering the next check
  static constexpr int kAllChecks = 3800;  // frames covering 100 checks
  std::filesystem::path dir;
};

TEST_F(MissingAssetsTest, RecountRebuildsWhenTheCountChangesAndWarnsAfterTheLastCheck) {
  Apply(Json());
  EXPECT_EQ(pages->MissingAssetCount(), 3);  // a1.jpg, a2.png and the name that is no file name
  EXPECT_EQ(Frames(kOneCheck), 0);           // same count: no rebuild
  Arrive("a1.jpg");
  EXPECT_EQ(Frames(kOneCheck), 1);
  EXPECT_EQ(Frames(kAllChecks), 0);
  EXPECT_EQ(warnings, (std::vector<std::string>{"仍有 2 个资源没到本机，可能没上传成功"}));
  EXPECT_FALSE(canvas->Root()->HasRoutine(ZvPages::kAssetRoutineKey));
  Arrive("a2.png");  // after the last check: shown only at the next page change
  EXPECT_EQ(Frames(kOneCheck), 0);
}

TEST_F(MissingAssetsTest, ACountReachingZeroRebuildsOnceAndEndsSilently) {
  Apply(R"({"pages":[{"id":"h","isHome":true}],"assets":[{"hash":"a1","ext":"png"}]})");
  Arrive("a1.png");
  EXPECT_EQ(Frames(kOneCheck), 1);
  EXPECT_FALSE(canvas->Root()->HasRoutine(ZvPages::kAssetRoutineKey));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(MissingAssetsTest, ANewProjectCancelsTheRecountOfTheOneBefore) {
  Apply(Json());
  Frames(kOneCheck);
  Apply(Json());
  Arrive("a1.jpg");
  Arrive("a2.png");
  // One rebuild and one warning: the earlier project's routine would rebuild and warn again.
  EXPECT_EQ(Frames(kAllChecks), 1);
  EXPECT_EQ(warnings, (std::vector<std::string>{"仍有 1 个资源没到本机，可能没上传成功"}));

  Apply(R"({"pages":[{"id":"h","isHome":true}]})");  // nothing missing: no routine at all
  EXPECT_FALSE(canvas->Root()->HasRoutine(ZvPages::kAssetRoutineKey));
}

}  // namespace

// The screen background behind the page: a picture laid out against the design size in force
// (here the default 1920 x 1200 of a project without a size), never against the screen; without a
// picture one plain colour.
TEST_F(PagesTest, ScreenBackgroundFollowsTheDesignSizeInForce) {
  Make(1280, 800);
  Apply(R"({"pages":[{"id":"pic","isHome":true,"bg":{"type":"image","image":"wide","opacity":60}},
                     {"id":"col","bg":{"type":"color","color":"#336699","opacity":40}}]})");
  ASSERT_EQ(state.DesignW(), 1920);
  UiObject* fillObj = canvas->Root()->Find("ZvBgFill");
  ASSERT_TRUE(fillObj);
  EXPECT_EQ(fillObj->SiblingIndex(), 0);
  auto* raw = fillObj->GetComponent<platform::UiRawImage>();
  auto* plain = fillObj->GetComponent<platform::UiImage>();
  ASSERT_TRUE(raw && plain);
  // 200 x 100 texels over 1920 x 1200 at one scale: k = max(9.6, 12); 1280 x 800 of it is shown.
  EXPECT_TRUE(raw->Enabled());
  EXPECT_FALSE(plain->Enabled());
  EXPECT_TRUE(RectNear(
      raw->UvRect(),
      platform::Rect(0.5f - 1280.f / 12 / 200 / 2, 0.5f - 800.f / 12 / 100 / 2, 1280.f / 12 / 200, 800.f / 12 / 100),
      1e-5f));
  EXPECT_NEAR(raw->GetColor().a, 0.6f, 1e-6);

  pages->ShowPage("col");
  EXPECT_FALSE(raw->Enabled());
  EXPECT_TRUE(plain->Enabled());
  EXPECT_TRUE(NearColor(plain->GetColor(), ZvColor::Parse("#336699", ZvColor::FallbackPage).WithAlpha(0.4f)));
}

// A toast on screen stays above the page when the page is rebuilt or another page is shown.
TEST_F(PagesTest, ARebuildKeepsAShownToastAboveThePage) {
  ZvToast toast(canvas->Root());
  toast.Toast("提示", 3);
  Apply();
  auto order = [this] {
    std::vector<std::string> names = ChildNames(canvas->Root());
    names.erase(std::remove(names.begin(), names.end(), "ZvBgFill"), names.end());
    return names;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"Page_home", "Toast"}));
  pages->RebuildPage();
  EXPECT_EQ(order(), (std::vector<std::string>{"Page_home", "Toast"}));
  pages->ShowPage("tabs");
  EXPECT_EQ(order(), (std::vector<std::string>{"Page_tabs", "Toast"}));
  Frame();
  // Drawn over the new page: the bubble's pixels are its own colour, not the page's.
  const platform::Rect bubble = toast.Bubble()->WorldRect();
  const platform::Color at =
      hooks->PixelAt({bubble.x + 6, float(canvas->ScreenHeight()) - bubble.y - bubble.height / 2});
  EXPECT_FALSE(NearColor(at, ZvColor::Parse("#0B1220", ZvColor::FallbackPage), 6));
}
