// The video widget on the real player and a test video written by zv_make_video, paced by a
// manual video clock: its elements, log lines and diagnostics, the cover crop, the status line,
// looping, the set-up failures, and the player going with the widget.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "media/view/MediaHarness.h"
#include "media/view/ZvVideoWidget.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiRawImage.h"
#include "platform/video/VideoClock.h"
#include "platform/video/VideoPlayer.h"
#include "support/LogCapture.h"
#include "support/VideoMaker.h"

namespace {

namespace fs = std::filesystem;
using platform::Rect;
using platform::UiObject;
using platform::UiRawImage;
using platform::UiText;

// The fixed 320x240 size is 4:3, and the logged size and the crop numbers expected below depend on
// it. Returns false when the tool run fails.
bool MakeVideo(const fs::path& out, const std::string& seconds) {
  return videomaker::Run(ZV_MAKE_VIDEO, {out.string(), "--size", "320x240", "--seconds", seconds});
}

// The folder and its two files are made once for the suite and only read by the tests. Each test
// has its own log, harness, clock and widget, so nothing logged or played carries over.
class VideoWidgetTest : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running side by side from deleting each
  // other's files when the suite ends.
  static void SetUpTestSuite() {
    // A folder with a space: the URL carries it as "%20".
    dir = fs::path(testing::TempDir()) / ("zv video widget " + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(MakeVideo(dir / "clip.mp4", "2"));
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // test opens the file.
    std::ofstream(dir / "notes.mp4") << "this is not a video\n";
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  void SetUp() override {
    // The folder has to be set before Build, because a widget looks up its asset file while it is
    // being built.
    h.host.assetsDir = dir.string();
    h.factory->RegisterBuilder(ZvWidgetType::Video, [this](WidgetUI& rec) { widget.BuildVideo(*h.factory, rec); });
  }

  // A page with one video widget of w x h and the asset table given.
  void Build(const Json& settings, int w = 640, int hh = 360,
             const std::string& assets = R"([{"hash":"clip","ext":"mp4"},{"hash":"notes","ext":"mp4"},)"
                                         R"({"hash":"noext","ext":""},{"hash":"gone","ext":"mp4"}])") {
    Json top = settings;
    top["w"] = w;
    top["h"] = hh;
    const std::string page = PageJson({WidgetJson("v", "video", top)});
    // Joins the asset table to the page by dropping the page's opening brace: {"assets":[...], is
    // followed by the rest of the page object. This needs PageJson to return a non-empty object
    // that starts with its brace.
    h.Build(R"({"assets":)" + assets + "," + page.substr(1));
  }
  UiRawImage* Raw() { return h.Obj("v", "video")->GetComponent<UiRawImage>(); }
  UiText* Diag() { return h.Obj("v", "vidDiag")->GetComponent<UiText>(); }
  UiText* Probe() { return h.Obj("v", "vidProbe")->GetComponent<UiText>(); }
  // Frames, the video clock moving one video frame (1/25 s) each, until done() or 20 s of waiting.
  bool FramesUntil(const std::function<bool()>& done, bool moveClock = true) {
    // The limit runs on the real clock, so a stuck player ends the wait with false however far the
    // video clock has moved. done() is asked first, so a condition that already holds runs no
    // frame.
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > hang) return false;
      if (moveClock) clock->Set(clock->Now() + 1.0 / 25);
      h.Frame(0);
      // The video clock is moved by hand, but decoding needs real time. Without this pause the
      // loop would race through video time before pictures are ready.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  std::string ClipUrl() {
    std::string url = "file://";
    // Escapes spaces only, so the expected URL is right as long as the temp path holds no other
    // character that needs escaping.
    for (char c : (dir / "clip.mp4").string()) url += c == ' ' ? std::string("%20") : std::string(1, c);
    return url;
  }

  static fs::path dir;
  LogCapture log;
  MediaHarness h;
  std::shared_ptr<platform::ManualVideoClock> clock = std::make_shared<platform::ManualVideoClock>();
  // The function reads the clock member each time a player is made. A test that puts in another
  // clock must do so before Build, or the player keeps running on the old one.
  ZvVideoWidget widget{[this] {
    platform::VideoPlayerSettings s;
    s.clock = clock;
    return platform::CreateVideoPlayer(s);
  }};
};
fs::path VideoWidgetTest::dir;

TEST_F(VideoWidgetTest, PlaysItsAssetCroppedToFillAndReportsEachStep) {
  Build({{"vid", "clip"}});
  const std::string url = ClipUrl();
  // Makes sure the path really has a space to escape; otherwise the URL checks would pass without
  // testing the escaping.
  EXPECT_NE(url.find("%20"), std::string::npos);
  EXPECT_EQ(log.With("背景视频 URL: " + url).size(), 1u);
  EXPECT_EQ(log.With("背景视频 Play() 已调用").size(), 1u);
  EXPECT_EQ(log.With("背景视频诊断: 准备播放：\n" + url).size(), 1u);
  EXPECT_EQ(Diag()->Text(), "准备播放：\n" + url);
  EXPECT_TRUE(Diag()->Object()->ActiveSelf());
  // No frame has run yet: the image already holds the player's texture but stays black, and turns
  // white only once playback has started.
  EXPECT_EQ(Raw()->GetColor(), platform::Color::Black());
  ASSERT_TRUE(Raw()->GetTexture());
  EXPECT_EQ(Raw()->GetTexture()->Width(), platform::VideoPlayer::kTextureWidth);
  EXPECT_FALSE(Raw()->RaycastTarget());
  EXPECT_EQ(Probe()->Text(), "");
  ASSERT_TRUE(h.Rec("v")->video);

  ASSERT_TRUE(FramesUntil([&] { return !log.With("背景视频开始播放").empty(); }));
  const auto prepared = log.With("背景视频 prepare 完成: 320x240 len=");
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_NE(prepared[0].find("len=2"), std::string::npos) << prepared[0];
  EXPECT_EQ(Raw()->GetColor(), platform::Color::White());
  // A 4:3 video in a 16:9 widget: full width, the middle three quarters of its height.
  const Rect uv = Raw()->UvRect();
  // The widget's aspect is 640/360 = 1.778 and the video's 320/240 = 1.333. The share of height
  // shown is 1.333/1.778 = 0.75, and the remaining 0.25 is split evenly, which puts y at 0.125.
  EXPECT_NEAR(uv.x, 0, 1e-6);
  EXPECT_NEAR(uv.y, 0.125, 1e-6);
  EXPECT_NEAR(uv.width, 1, 1e-6);
  EXPECT_NEAR(uv.height, 0.75, 1e-6);
  EXPECT_FALSE(Diag()->Object()->ActiveSelf());
  EXPECT_FALSE(Raw()->GetTexture()->IsUniform()) << "no frame reached the picture";
}

TEST_F(VideoWidgetTest, TheStatusLineChangesEvery20FramesAndStays) {
  Build({{"vid", "clip"}});
  ASSERT_TRUE(FramesUntil([&] { return !log.With("背景视频开始播放").empty(); }));
  // Count from the next rewrite.
  const std::string before = Probe()->Text();
  // Where the widget stands in its 20-frame cycle is unknown here. Waiting for the text to change
  // puts the test right on a rewrite, so the counts below start from zero.
  ASSERT_TRUE(FramesUntil([&] { return Probe()->Text() != before; }));
  const std::string line = Probe()->Text();
  // rfind with position 0 tests for a prefix. The frame number after it is left open, since it
  // depends on how far decoding has come.
  EXPECT_EQ(line.rfind("isPrepared=True  playing=True  len=2.0  frame=", 0), 0u) << line;
  EXPECT_NE(line.find("  time="), std::string::npos) << line;
  // If the line had no url part, find would give npos and substr would throw, which fails the test
  // as well.
  EXPECT_EQ(line.substr(line.find("\nurl=")), "\nurl=" + ClipUrl());
  // The clock moves 19/25 = 0.76 s in these frames, so an unchanged text shows that the rewrite
  // goes by frames and not by video time.
  for (int i = 0; i < 19; ++i) {
    clock->Set(clock->Now() + 1.0 / 25);
    h.Frame(0);
    EXPECT_EQ(Probe()->Text(), line) << i;
  }
  // The line is rewritten every 20th frame; a rewrite shows a change once the decode thread has
  // shown a newer picture, which a loaded machine may delay past the 20th frame, never off the
  // 20-frame rhythm.
  int frames = 19;
  // The count goes on from the 19 frames above, so the first pass here is the 20th. The bound of
  // 4000 frames ends the wait if the text never changes.
  while (Probe()->Text() == line && frames < 20 * 200) {
    clock->Set(clock->Now() + 1.0 / 25);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    h.Frame(0);
    ++frames;
  }
  // Needed beside the remainder check: a wait that ran out stops at 4000 frames, which also
  // divides by 20.
  EXPECT_NE(Probe()->Text(), line);
  EXPECT_EQ(frames % 20, 0) << frames;
  EXPECT_TRUE(Probe()->Object()->ActiveSelf());
}

TEST_F(VideoWidgetTest, LoopsOrPlaysOnceByVidloop) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    // A new clock for each pass, set before Build. With the old one the second pass would start
    // with its time already past 2.6 s.
    clock = std::make_shared<platform::ManualVideoClock>();
    Build({{"vid", "clip"}, {"vidloop", loop}});
    const std::shared_ptr<platform::VideoPlayer> vp = h.Rec("v")->video;
    ASSERT_TRUE(vp);
    EXPECT_EQ(vp->Looping(), loop);
    ASSERT_TRUE(FramesUntil([&] { return vp->IsPlaying(); }));
    // Past the end of the 2 s video.
    ASSERT_TRUE(FramesUntil([&] { return clock->Now() > 2.6; }));
    if (loop) {
      EXPECT_TRUE(FramesUntil([&] { return vp->IsPlaying() && vp->Time() < 1.0; }));
    } else {
      EXPECT_TRUE(FramesUntil([&] { return !vp->IsPlaying(); }));
    }
  }
}

TEST_F(VideoWidgetTest, SetUpFailuresShowTheirMessageAndStayBlack) {
  struct Case {
    const char* name;
    Json settings;
    std::string diag;     // the red line and the logged diagnostic
    std::string warning;  // a further warning, "" for none
    bool noHost = false;
  };
  const std::string missing = (dir / "gone.mp4").string();
  const Case cases[] = {
      {"no video chosen", Json::object(), "背景视频：素材为空或文件不存在\nvidAsset=(空)", ""},
      {"no asset record", {{"vid", "nope"}}, "背景视频：素材为空或文件不存在\nvidAsset=nope", ""},
      {"an empty extension", {{"vid", "noext"}}, "背景视频：素材为空或文件不存在\nvidAsset=noext", ""},
      {"the file is missing",
       {{"vid", "gone"}},
       "背景视频：素材为空或文件不存在\nvidAsset=gone",
       "背景视频：文件不存在 " + missing},
      {"no run host", {{"vid", "clip"}}, "背景视频：素材为空或文件不存在\nvidAsset=clip", "", true},
      {"not a file name", {{"vid", "../clip"}}, "背景视频：素材为空或文件不存在\nvidAsset=../clip", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty folder stands for the missing run host; the asset record and the clip itself are
    // still there in that case.
    h.host.assetsDir = c.noHost ? "" : dir.string();
    // One log collects the lines of all cases, so this shared warning is compared with its earlier
    // count. The diagnostic is expected exactly once, which works because each row names a
    // different asset; a row repeating one would break it.
    const size_t warned = log.With("背景视频：素材未选择或文件不存在").size();
    Build(c.settings);
    EXPECT_EQ(Diag()->Text(), c.diag);
    EXPECT_TRUE(Diag()->Object()->ActiveSelf());
    EXPECT_EQ(log.With("背景视频诊断: " + c.diag).size(), 1u);
    EXPECT_EQ(log.With("背景视频：素材未选择或文件不存在").size(), warned + 1);
    if (!c.warning.empty()) {
      EXPECT_EQ(log.With(c.warning).size(), 1u);
    }
    EXPECT_EQ(Raw()->GetColor(), platform::Color::Black());
    // A failed set-up still leaves a player in the record, but one that has been given nothing to
    // play.
    EXPECT_TRUE(h.Rec("v")->video);
    for (int i = 0; i < 5; ++i) h.Frame();
    EXPECT_FALSE(h.Rec("v")->video->IsPlaying());
  }
  h.host.assetsDir = dir.string();
  // A ".." extension from the project is no file name either.
  Build({{"vid", "clip"}}, 640, 360, R"([{"hash":"clip","ext":".."}])");
  // Only the text is checked: the row without a run host has already logged this same diagnostic
  // once.
  EXPECT_EQ(Diag()->Text(), "背景视频：素材为空或文件不存在\nvidAsset=clip");
}

TEST_F(VideoWidgetTest, AFileThatIsNoVideoShowsThePlayersError) {
  Build({{"vid", "notes"}});
  // The file exists, so the set-up passes and the error comes later from the player itself. That
  // is why this waits for it, unlike the failures above that show right after Build.
  ASSERT_TRUE(FramesUntil([&] { return Diag()->Text().rfind("视频错误：\n", 0) == 0; }));
  EXPECT_GT(Diag()->Text().size(), std::string("视频错误：\n").size());
  EXPECT_TRUE(Diag()->Object()->ActiveSelf());
  EXPECT_EQ(log.With("背景视频诊断: 视频错误：\n").size(), 1u);
  EXPECT_EQ(Raw()->GetColor(), platform::Color::Black());
}

TEST_F(VideoWidgetTest, ThePlayerGoesWithTheWidget) {
  Build({{"vid", "clip"}});
  ASSERT_TRUE(FramesUntil([&] { return h.Rec("v")->video->IsPlaying(); }));
  // A weak pointer keeps nothing alive, so it expires only when the last owner of the player has
  // let go.
  std::weak_ptr<platform::VideoPlayer> vp = h.Rec("v")->video;
  h.DropPage();
  h.canvas.FreeDestroyed();
  EXPECT_TRUE(vp.expired());
}

TEST(VideoCoverTest, FillsTheRectangleCentred) {
  struct Case {
    const char* name;
    int videoW, videoH;
    float rectW, rectH;
    Rect uv;
  };
  // A rectangle that no row's crop gives. It is set before each call, so finding it unchanged
  // proves that a size of zero or below leaves the image alone.
  const Rect untouched(0.1f, 0.2f, 0.3f, 0.4f);
  const Case cases[] = {
      {"16:9 video in a 4:3 widget", 1920, 1080, 400, 300, Rect(0.125f, 0, 0.75f, 1)},
      {"4:3 video in a 16:9 widget", 320, 240, 640, 360, Rect(0, 0.125f, 1, 0.75f)},
      {"same aspect", 320, 240, 400, 300, Rect(0, 0, 1, 1)},
      {"video without a size", 0, 240, 400, 300, untouched},
      {"negative size", 320, -1, 400, 300, untouched},
      {"rectangle without a size", 320, 240, 0, 300, untouched},
  };
  platform::EnsureGuiRuntime(platform::GuiMode::Headless);
  platform::UiCanvas canvas(800, 600);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiObject* o = canvas.Root()->AddChild("v");
    o->SetAnchors(platform::Vec2(0.5f, 0.5f), platform::Vec2(0.5f, 0.5f));
    o->SetSizeDelta(platform::Vec2(c.rectW, c.rectH));
    auto* raw = o->AddComponent<UiRawImage>();
    raw->SetUvRect(untouched);
    ZvVideoWidget::ApplyVideoCover(raw, c.videoW, c.videoH);
    const Rect uv = raw->UvRect();
    EXPECT_NEAR(uv.x, c.uv.x, 1e-6);
    EXPECT_NEAR(uv.y, c.uv.y, 1e-6);
    EXPECT_NEAR(uv.width, c.uv.width, 1e-6);
    EXPECT_NEAR(uv.height, c.uv.height, 1e-6);
    o->Destroy();
  }
  ZvVideoWidget::ApplyVideoCover(nullptr, 320, 240);
  canvas.FreeDestroyed();
}

}  // namespace
