// The library panel as built and tapped: the size rules in place, the kind, window and category
// bars, the grid of cards with its filter, badges, thumbnails, press look and plays.
#include <gtest/gtest.h>

#include "media/view/MediaHarness.h"
#include "media/view/ZvVxBoot.h"
#include "media/view/ZvVxLibrary.h"
#include "platform/ui/UiImage.h"

namespace {

using platform::UiObject;
using platform::Vec2;

const char* const kMedia = "GET /api/media?win=1&kind=default";
// The state poll that follows a media load for window 1, which is the window used when the widget
// has no vxW.
const char* const kState = "GET /api/pad/state?win=1";

// Helpers that find the panel's parts by object name and label. They return raw pointers into the
// built tree, so the tests look parts up again after a tap that may rebuild them.
class VxLibraryTest : public MediaTest {
 protected:
  ZvVxRt& Rt(const std::string& id) { return h.panels->State().VxRtOf(*h.project->FindWidgetById(id)); }
  UiObject* Grid(const std::string& id) { return h.panels->Library().ListRootOf(id); }
  // The kind bar's buttons: the three tabs first.
  std::vector<UiObject*> BarButtons(const std::string& id) {
    // Only direct children named VxBtn count, so entries inside the hidden group list stay out.
    // Indexes 0 to 2 are the tabs and 3 is the group button, which holds only while the panel is
    // wide enough for all three tabs.
    std::vector<UiObject*> out;
    UiObject* bar = h.Obj(id, "VxKindBar");
    for (int i = 0; bar && i < bar->ChildCount(); ++i)
      if (bar->Child(i)->Name() == "VxBtn") out.push_back(bar->Child(i));
    return out;
  }
  // Matches the whole label and does not descend, so for a list its Content object has to be
  // passed. A null parent or an unknown label gives null.
  UiObject* ButtonLabelled(UiObject* parent, const std::string& label) {
    for (int i = 0; parent && i < parent->ChildCount(); ++i)
      if (UiObject* t = parent->Child(i)->Find("txt"); t && t->GetComponent<platform::UiText>()->Text() == label)
        return parent->Child(i);
    return nullptr;
  }
  std::vector<std::string> CardNames(const std::string& id) {
    // Names come in card order. A missing grid and an empty one both give an empty list.
    std::vector<std::string> out;
    UiObject* grid = Grid(id);
    for (int i = 0; grid && i < grid->ChildCount(); ++i)
      out.push_back(grid->Child(i)->Find("Name")->GetComponent<platform::UiText>()->Text());
    return out;
  }
  // Puts the leading images first, then the videos, with one more image after each of the first
  // few videos. Files(2, 1, 1) gives p0, v0, q0, v1. The p images carry an ext and the q images a
  // kindText, so both ways of marking a file get used.
  static Json Files(int videos, int images, int leadingImages = 0) {
    Json files = Json::array();
    for (int i = 0; i < leadingImages; ++i)
      files.push_back({{"name", "p" + std::to_string(i) + ".png"}, {"ext", "png"}});
    for (int i = 0; i < videos; ++i) {
      files.push_back({{"name", "v" + std::to_string(i) + ".mp4"}, {"rel", "v/" + std::to_string(i)}});
      if (i < images) files.push_back({{"name", "q" + std::to_string(i) + ".jpg"}, {"kindText", "图片"}});
    }
    return files;
  }
};

TEST_F(VxLibraryTest, ThePartsOfA600By400Panel) {
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt(), Json{{"fontSize", 18}})}));
  // Checked before Settle, while no reply has been handled yet; later the status text would have
  // changed.
  EXPECT_EQ(h.Status("vx"), "连接中… " + vx->Base());
  h.Settle();
  std::vector<UiObject*> tabs = BarButtons("vx");
  ASSERT_GE(tabs.size(), 4u);
  // Each tab is 88 wide with 6 between them: 8, then 8 + 94 = 102, then 196.
  const float xs[] = {8, 102, 196};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(tabs[size_t(i)]->AnchoredPosition().x, xs[i], 1e-3);
    EXPECT_NEAR(tabs[size_t(i)]->SizeDelta().x, 88, 1e-3);
    EXPECT_NEAR(tabs[size_t(i)]->SizeDelta().y, 40, 1e-3);
  }
  // The group button sits below the tabs.
  EXPECT_NEAR(tabs[3]->AnchoredPosition().y, -44, 1e-3);
  EXPECT_NEAR(tabs[3]->SizeDelta().y, 22.572, 1e-3);
  // 442 is what 600 leaves after 16 of margins, the 132 wide window column and a gap of 10. The
  // 70.572 taken off the height is the tab row of 40, the group button of 22.572 and two gaps of
  // 4.
  EXPECT_NEAR(h.Obj("vx", "vxgrid")->LocalRect().width, 442, 1e-3);
  EXPECT_NEAR(h.Obj("vx", "vxgrid")->LocalRect().height, 400 - 16 - 70.572, 1e-3);
  UiObject* drop = h.Obj("vx", "VxWinDrop");
  EXPECT_NEAR(drop->SizeDelta().x, 132, 1e-3);
  EXPECT_NEAR(drop->SizeDelta().y, 40, 1e-3);

  // Three built-in files: two columns of 176 with a left margin of 40.
  UiObject* grid = Grid("vx");
  ASSERT_EQ(grid->ChildCount(), 3);
  // 105.6 + 31.5 + 4 = 141.1 per card. The second column starts at 40 + 176 + 10 = 226, the second
  // row at -151.1, and the two rows need a content height of 292.2.
  const float ch = 0.6f * 176 + 1.75f * 18 + 4;
  EXPECT_EQ(grid->Child(0)->AnchoredPosition(), Vec2(40, 0));
  EXPECT_EQ(grid->Child(1)->AnchoredPosition(), Vec2(226, 0));
  EXPECT_EQ(grid->Child(2)->AnchoredPosition(), Vec2(40, -(ch + 10)));
  EXPECT_EQ(grid->Child(0)->SizeDelta(), Vec2(176, ch));
  EXPECT_NEAR(grid->SizeDelta().y, 2 * ch + 10, 1e-3);
  EXPECT_EQ(CardNames("vx"), (std::vector<std::string>{"开场.mp4", "海报.png", "讲解.pptx"}));
}

TEST_F(VxLibraryTest, A200WidePanelSqueezesItsThirdTab) {
  h.Build(PageJson({WidgetJson("vx", "vexlo", Json{{"w", 200}})}));
  std::vector<UiObject*> tabs = BarButtons("vx");
  ASSERT_GE(tabs.size(), 3u);
  // Each x is the one before plus its width plus 6: 8 + 40.64 + 6 = 54.64, and 54.64 + 53.96 + 6 =
  // 114.6. The third tab gets only the 21.4 that remain, just over the limit of 20.
  const float xs[] = {8, 54.64f, 114.6f}, ws[] = {40.64f, 53.96f, 21.4f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(tabs[size_t(i)]->AnchoredPosition().x, xs[i], 1e-3);
    EXPECT_NEAR(tabs[size_t(i)]->SizeDelta().x, ws[i], 1e-3);
  }
  EXPECT_EQ(h.ButtonLabels(h.Obj("vx", "VxKindBar"))[3], "无分组  ▾");
  // 180 wide: the third tab would be narrower than 20 and is left out.
  h.Build(PageJson({WidgetJson("vx2", "vexlo", Json{{"w", 180}})}));
  EXPECT_EQ(h.ButtonLabels(h.Obj("vx2", "VxKindBar")), (std::vector<std::string>{"待机", "主媒体", "无分组  ▾"}));
}

TEST_F(VxLibraryTest, AtMost60CardsAndTheVideoFilterTakesThemFromTheVideos) {
  // 80 files: five images, then v0 to v4 each followed by an image, then v5 to v69. The first 60
  // of them hold only 50 videos, so the count of 60 video cards below is reached only if the
  // filter runs before the limit.
  ASSERT_TRUE(vx->Route("GET /api/media", Json{{"body", ZvJson::Dump(Json{{"files", Files(70, 5, 5)}})}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  EXPECT_EQ(Grid("vx")->ChildCount(), 60);
  // The category button: "分类" (all) switches to "全部" (videos only).
  UiObject* drop = h.Obj("vx", "VxWinDrop");
  EXPECT_EQ(h.ButtonLabels(drop), (std::vector<std::string>{"W1", "分类"}));
  h.Tap(ButtonLabelled(drop, "分类"));
  h.Settle();
  EXPECT_EQ(Rt("vx").cat, 1);
  std::vector<std::string> names = CardNames("vx");
  ASSERT_EQ(names.size(), 60u);
  for (const auto& n : names) EXPECT_EQ(n.substr(n.size() - 4), ".mp4") << n;
  // Looked up again, because the change of category may have rebuilt the column and left the old
  // pointer stale.
  drop = h.Obj("vx", "VxWinDrop");
  EXPECT_EQ(h.ButtonLabels(drop), (std::vector<std::string>{"W1", "全部"}));
  EXPECT_EQ(h.ButtonLabels(drop->Find("VxCatPanel")),
            (std::vector<std::string>{"视频", "图片", "PPT", "网页", "其他"}));
  // Choosing the images shows only them.
  h.Tap(ButtonLabelled(h.Obj("vx", "VxWinDrop/VxCatPanel"), "图片"));
  h.Settle();
  // Five images marked by ext and five by kindText: both count as images.
  EXPECT_EQ(CardNames("vx").size(), 10u);
  // The same button leads back from any chosen category to all files, and the category panel goes
  // away with it.
  h.Tap(ButtonLabelled(h.Obj("vx", "VxWinDrop"), "全部"));
  h.Settle();
  EXPECT_EQ(Rt("vx").cat, 0);
  EXPECT_EQ(h.Obj("vx", "VxWinDrop/VxCatPanel"), nullptr);
  EXPECT_EQ(Grid("vx")->ChildCount(), 60);
}

TEST_F(VxLibraryTest, QzoraCategoriesAndBadges) {
  // The fifth item has no name and gets no card. Of the three thumbnails, the one on another host
  // is not loaded, and the space in the last path is written as %20.
  const Json items = Json::parse(R"({"items":[
      {"name":"a.mp4","type":"video","thumb":"/t/a.jpg"},
      {"name":"b.pptx","type":"doc"},
      {"name":"c.html","type":"page","thumb":"http://elsewhere.example/c.jpg"},
      {"name":"d e.png","type":"image","thumb":"/t/d e.png"},
      {"type":"video"}]})");
  ASSERT_TRUE(qz->Route("/api/items", Json{{"body", ZvJson::Dump(items)}}));
  h.Build(PageJson({WidgetJson("qz", "qzora", QzAt())}));
  h.Settle();
  EXPECT_EQ(CardNames("qz"), (std::vector<std::string>{"a.mp4", "b.pptx", "c.html", "d e.png"}));
  // Only on this server, and written safely.
  EXPECT_EQ(h.thumbs->urls, (std::vector<std::string>{qz->Base() + "/t/a.jpg", qz->Base() + "/t/d%20e.png"}));
  UiObject* grid = Grid("qz");
  EXPECT_NEAR(grid->Child(0)->Find("Badge")->SizeDelta().x, 36, 1e-3);  // "视频": two units
  // The doc type gets no badge, yet it can still be filtered: together with page it falls under
  // the last category.
  EXPECT_EQ(grid->Child(1)->Find("Badge"), nullptr);
  // A Qzora panel has no window button; its options are video, image and other.
  EXPECT_EQ(h.ButtonLabels(h.Obj("qz", "VxWinDrop")), std::vector<std::string>{"分类"});
  h.Tap(ButtonLabelled(h.Obj("qz", "VxWinDrop"), "分类"));
  h.Settle();
  EXPECT_EQ(h.ButtonLabels(h.Obj("qz", "VxWinDrop/VxCatPanel")), (std::vector<std::string>{"视频", "图片", "其他"}));
  h.Tap(ButtonLabelled(h.Obj("qz", "VxWinDrop/VxCatPanel"), "其他"));
  h.Settle();
  EXPECT_EQ(CardNames("qz"), (std::vector<std::string>{"b.pptx", "c.html"}));
}

TEST_F(VxLibraryTest, BadgesOfOneAndTwoUnits) {
  ASSERT_TRUE(
      vx->Route("GET /api/media", Json{{"body", R"({"files":[{"name":"a","kindText":"P"},{"name":"b","kindText":"视频"},
                                          {"name":"c","kindText":"超长的类别"},{"name":"d"},7]})"}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  UiObject* grid = Grid("vx");
  ASSERT_EQ(grid->ChildCount(), 4);  // the element that is not an object leaves its place empty
  // The widths fit 13 per unit plus 10, with a floor of 34. One unit would be 23 and is raised to
  // 34, two give 36 and five give 75.
  EXPECT_NEAR(grid->Child(0)->Find("Badge")->SizeDelta().x, 34, 1e-3);
  EXPECT_NEAR(grid->Child(1)->Find("Badge")->SizeDelta().x, 36, 1e-3);
  EXPECT_NEAR(grid->Child(2)->Find("Badge")->SizeDelta().x, 75, 1e-3);
  EXPECT_EQ(grid->Child(3)->Find("Badge"), nullptr);
  EXPECT_EQ(grid->Child(1)->Find("Badge/t")->GetComponent<platform::UiText>()->Text(), "视频");
}

TEST_F(VxLibraryTest, KindTabsAndTheGroupList) {
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  // Takes the two requests of the boot out of the way, so that the silence check below concerns
  // only the taps.
  Take(*vx, 2);
  // The current kind does nothing; the group button does nothing outside kind 2.
  h.Tap(BarButtons("vx")[0]);
  h.Tap(BarButtons("vx")[3]);
  EXPECT_FALSE(h.Obj("vx", "VxKindBar/VxGroupList")->ActiveSelf());
  EXPECT_TRUE(Late(*vx, 100).empty());
  // Groups are known by now but none is chosen. Without any known group the button reads 无分组
  // instead.
  EXPECT_EQ(h.ButtonLabels(h.Obj("vx", "VxKindBar"))[3], "选择组  ▾");

  // A leftover group is planted to show that changing the kind clears it.
  Rt("vx").group = "x";
  // No frame yet: the first reply may already be in, and its frame would choose the first group.
  h.hooks.Tap(h.CentreOf(BarButtons("vx")[2]));
  EXPECT_EQ(Rt("vx").kind, 2);
  EXPECT_EQ(Rt("vx").group, "");
  h.Settle();
  // The first load asks without a group. Its reply brings the group names, the first one is
  // chosen, and a second load asks for that group. The name is sent as percent-written UTF-8,
  // three bytes for each Chinese character.
  EXPECT_EQ(Take(*vx, 3),
            (std::vector<std::string>{"GET /api/media?win=1&kind=group",
                                      "GET /api/media?win=1&kind=group&group=%e5%b1%95%e5%8e%85A", kState}));
  h.Tap(BarButtons("vx")[3]);
  UiObject* list = h.Obj("vx", "VxKindBar/VxGroupList");
  ASSERT_TRUE(list->ActiveSelf());
  EXPECT_EQ(h.ButtonLabels(list->Find("Content")), (std::vector<std::string>{"展厅A", "展厅B"}));
  EXPECT_EQ(list->Find("Content")->Child(0)->GetComponent<platform::UiImage>()->GetColor(),
            ZvRgba(0.239f, 0.741f, 0.961f, 1));
  h.Tap(ButtonLabelled(list->Find("Content"), "展厅B"));
  EXPECT_EQ(Rt("vx").group, "展厅B");
  h.Settle();
  // The groups are already known, so a choice from the list needs one load, not two.
  EXPECT_EQ(Take(*vx, 2),
            (std::vector<std::string>{"GET /api/media?win=1&kind=group&group=%e5%b1%95%e5%8e%85B", kState}));
  // Every rebuild hides the list again.
  EXPECT_FALSE(h.Obj("vx", "VxKindBar/VxGroupList")->ActiveSelf());

  h.Tap(ButtonLabelled(h.Obj("vx", "VxKindBar"), "播放该组"));
  h.Settle();
  std::vector<std::string> bodies;
  EXPECT_EQ(Take(*vx, 1, &bodies), std::vector<std::string>{"POST /api/playgroup"});
  // In the JSON body the group name stays plain UTF-8, unlike in the query above.
  EXPECT_EQ(bodies, std::vector<std::string>{R"({"win":1,"group":"展厅B"})"});
  EXPECT_EQ(h.Status("vx"), "播放组：展厅B");

  h.Tap(BarButtons("vx")[1]);
  EXPECT_EQ(Rt("vx").kind, 1);
  h.Settle();
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"GET /api/media?win=1&kind=media"});
}

TEST_F(VxLibraryTest, TheWindowList) {
  ASSERT_TRUE(vx->Route("GET /api/pad/state", Json{{"body", R"({"media":"x"})"}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  // No windows reported: the window button does nothing.
  h.Tap(ButtonLabelled(h.Obj("vx", "VxWinDrop"), "W1"));
  EXPECT_FALSE(h.Obj("vx", "VxWinDrop/List")->ActiveSelf());

  // Drops the routed reply so that the server reports its windows again. The boot is then run by
  // hand, as the panel has already been built, and Drain removes its requests before the choice is
  // tested.
  ASSERT_TRUE(vx->Reset());
  h.panels->Boot().VxBoot(h.factory->Table().FindShared("vx"));
  h.Settle();
  Drain();
  h.Tap(ButtonLabelled(h.Obj("vx", "VxWinDrop"), "W1"));
  UiObject* list = h.Obj("vx", "VxWinDrop/List");
  ASSERT_TRUE(list->ActiveSelf());
  EXPECT_EQ(h.ButtonLabels(list->Find("Content")), (std::vector<std::string>{"W1  主屏", "W2  副屏"}));
  // The current window's entry has the accent colour, the other one only a faint white.
  EXPECT_EQ(list->Find("Content")->Child(0)->GetComponent<platform::UiImage>()->GetColor(),
            ZvRgba(0.239f, 0.741f, 0.961f, 1));
  EXPECT_EQ(list->Find("Content")->Child(1)->GetComponent<platform::UiImage>()->GetColor(), ZvRgba(1, 1, 1, 0.06f));
  h.Tap(ButtonLabelled(list->Find("Content"), "W2  副屏"));
  EXPECT_EQ(h.panels->WinOf("vx"), 2);
  h.Settle();
  // A new window reloads both the files and the state, each with the new number.
  EXPECT_EQ(Take(*vx, 2), (std::vector<std::string>{"GET /api/media?win=2&kind=default", "GET /api/pad/state?win=2"}));
  EXPECT_EQ(h.ButtonLabels(h.Obj("vx", "VxWinDrop"))[0], "W2");
}

TEST_F(VxLibraryTest, TappingACardPlaysItsFile) {
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt({{"vxW", 2}}))}));
  h.Settle();
  Drain();
  // Three cards but two thumbnails: the slide deck has none and asks for nothing.
  EXPECT_EQ(h.thumbs->urls,
            (std::vector<std::string>{vx->Base() + "/thumb/open.jpg", vx->Base() + "/thumb/poster.jpg"}));
  // The boot that got through first clears the server's failed thumbnails, so the cards retry them.
  EXPECT_EQ(h.thumbs->calls,
            (std::vector<std::string>{"clear:" + vx->Base() + "/", "load:" + vx->Base() + "/thumb/open.jpg",
                                      "load:" + vx->Base() + "/thumb/poster.jpg"}));
  h.Tap(Grid("vx")->Child(0));
  h.Settle();
  std::vector<std::string> bodies;
  EXPECT_EQ(Take(*vx, 1, &bodies), std::vector<std::string>{"POST /api/play"});
  // The play request names the file by its rel path, not by the name on the card, and uses the
  // widget's window 2.
  EXPECT_EQ(bodies, std::vector<std::string>{R"({"win":2,"rel":"video/开场.mp4"})"});
  EXPECT_EQ(h.Status("vx"), "");
  // The body of a failed reply becomes the text after the failure prefix in the status line.
  ASSERT_TRUE(vx->Route("POST /api/play", Json{{"status", 404}, {"body", "没有这个文件"}}));
  h.Tap(Grid("vx")->Child(1));
  h.Settle();
  EXPECT_EQ(h.Status("vx"), "播放失败：没有这个文件");
}

TEST_F(VxLibraryTest, ThePressLookAndAPressThatScrolls) {
  // Twenty cards make the grid taller than its view. Without room to scroll, the second half of
  // the test could not turn a press into a scroll.
  ASSERT_TRUE(vx->Route("GET /api/media", Json{{"body", ZvJson::Dump(Json{{"files", Files(20, 0)}})}}));
  h.Build(PageJson({WidgetJson("vx", "vexlo", VxAt())}));
  h.Settle();
  Drain();
  UiObject* cell = Grid("vx")->Child(0);
  const Vec2 at = h.CentreOf(cell);
  h.hooks.Down(at);
  EXPECT_TRUE(cell->Find("PressHl")->ActiveSelf());
  EXPECT_EQ(cell->LocalScale(), Vec2(0.96f, 0.96f));
  // Shrinking to 0.96 from the top left corner would pull the card towards that corner. Moving it
  // by 0.02 of its size keeps it centred: x goes from 40 to 43.52 and the right edge from 216 to
  // 212.48.
  EXPECT_EQ(cell->AnchoredPosition(), Vec2(40 + 0.02f * 176, -0.02f * cell->SizeDelta().y));
  EXPECT_EQ(cell->Find("Border")->GetComponent<platform::UiImage>()->GetColor(), ZvRgba(1, 1, 1, 1));
  h.hooks.Up(at);
  EXPECT_FALSE(cell->Find("PressHl")->ActiveSelf());
  EXPECT_EQ(cell->LocalScale(), Vec2(1, 1));
  EXPECT_EQ(cell->AnchoredPosition(), Vec2(40, 0));
  h.Settle();
  EXPECT_EQ(Take(*vx, 1), std::vector<std::string>{"POST /api/play"});

  // A press that turns into a scroll of the grid plays nothing and drops its look.
  h.hooks.Down(at);
  // The move is made in steps of 10 up to 80, as a finger would do it. Once the scroll takes over,
  // the press look must go before the release, and the release must not count as a tap.
  for (int i = 1; i <= 8; ++i) h.hooks.Move(at - Vec2(0, 10.f * float(i)));
  EXPECT_FALSE(cell->Find("PressHl")->ActiveSelf());
  h.hooks.Up(at - Vec2(0, 80));
  h.Settle();
  EXPECT_TRUE(Late(*vx, 150).empty());
}

}  // namespace
