// The video player against test videos written by zv_make_video: events, pacing under a manual
// clock, frames in order and never dropped, looping and playing once, bad files, and stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/gfx/Texture.h"
#include "platform/video/VideoClock.h"
#include "platform/video/VideoPlayer.h"
#include "support/VideoMaker.h"

namespace {

namespace fs = std::filesystem;
using platform::ManualVideoClock;
using platform::Texture;
using platform::VideoEvent;
using platform::VideoPlayer;
using Kind = VideoEvent::Kind;

// The frame numbers and square positions expected below rest on this count, so it must agree with
// the seconds asked of the tool in SetUpTestSuite.
constexpr int kFrames = 50;  // 2 s at 25 frames per second
constexpr double kStep = 1.0 / 25;

bool RunTool(std::vector<std::string> args) { return videomaker::Run(ZV_MAKE_VIDEO, std::move(args)); }

// The URL the video widget makes: spaces as "%20".
std::string UrlOf(const fs::path& p) {
  // Only spaces are encoded, matching VideoPathOfUrl, which turns back only "%20"; a "%" in the
  // path passes through both unchanged.
  std::string url = "file://";
  for (char c : p.string()) url += c == ' ' ? std::string("%20") : std::string(1, c);
  return url;
}

class VideoPlayerTest : public testing::Test {
 protected:
  // The files are made once and then only read, so all tests share them. The process id in the
  // folder name keeps test runs at the same time apart.
  static void SetUpTestSuite() {
    // A folder with a space in its name: the URL carries it as "%20".
    dir = fs::path(testing::TempDir()) / ("zv video " + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_TRUE(RunTool({(dir / "clip one.mp4").string(), "--size", "320x240", "--seconds", "2", "--audio"}));
    ASSERT_TRUE(RunTool({(dir / "short.mp4").string(), "--size", "320x240", "--seconds", "0.4"}));
    ASSERT_TRUE(RunTool({(dir / "sound only.mp4").string(), "--no-video"}));
    std::ifstream in(dir / "clip one.mp4", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    // Half of the ordinary file cannot be opened as a video, which BadFilesAndUrls expects to be
    // an error. The temporary stream is closed at the end of the statement, so the file is
    // complete before it is used.
    std::ofstream(dir / "cut.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    ASSERT_TRUE(RunTool({(dir / "index first.mp4").string(), "--index-first"}));
    std::ifstream in2(dir / "index first.mp4", std::ios::binary);
    bytes.assign((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    // With the index at the front, a cut file still says where its frames are, so the part that
    // was kept can play. Multiplying before dividing keeps the integer result exact to the byte.
    std::ofstream(dir / "cut index first.mp4", std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);
    std::ofstream(dir / "notes.mp4") << "this is not a video\n";
  }
  static void TearDownTestSuite() {
    // The overload with an error code does not throw, so a failed cleanup cannot break the end of
    // the suite.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void Make(const std::string& file, bool loop, platform::VideoPlayerSettings settings = {}) {
    // A caller's own clock wins; otherwise the player shares the fixture's clock, which the tests
    // move by hand.
    if (!settings.clock) settings.clock = clock;
    player = platform::CreateVideoPlayer(settings);
    player->SetUrl(UrlOf(dir / file));
    player->SetLooping(loop);
  }

  // Polls like the frame loop until `done` holds, for at most 20 s.
  bool PollUntil(const std::function<bool()>& done) {
    // The deadline uses real time and not the player's clock, so a player that is stuck fails the
    // test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      // Poll returns true when it has put a new picture into `target`, so `changes` counts
      // pictures shown. Events pile up in `events` over all polls.
      if (player->Poll(*target, &events)) ++changes;
      // The condition is checked right after each poll and before the deadline, so a result that
      // arrives in the last poll still counts.
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int Count(Kind kind) const {
    return int(std::count_if(events.begin(), events.end(), [&](const VideoEvent& e) { return e.kind == kind; }));
  }

  // Centre of the white square on the middle row of the picture, in texture pixels; -1 if none.
  double SquareCentre() const {
    double sum = 0;
    int n = 0;
    for (int x = 0; x < target->Width(); ++x) {
      // The square is white on a dark ground, so red above one half picks its columns; their mean
      // is the centre, which blurred edges from scaling hardly move.
      if (target->PixelAt(x, target->Height() / 2).r > 0.5f) {
        sum += x;
        ++n;
      }
    }
    return n ? sum / n : -1;
  }
  // Where frame i of the test video has its square, scaled from 320 to 1280 wide.
  static double ExpectedCentre(int i) { return (i * (320 - 32) / (kFrames - 1) + 16) * 4.0 - 0.5; }

  static inline fs::path dir;
  // Time stands still until a test calls Set, so each test decides exactly which frame is due.
  std::shared_ptr<ManualVideoClock> clock = std::make_shared<ManualVideoClock>();
  // The texture starts at a size unlike the video's, so a test can see that the first picture
  // gives it the fixed size.
  std::shared_ptr<Texture> target = Texture::Filled(16, 16, platform::Color::Black());
  std::unique_ptr<VideoPlayer> player;
  std::vector<VideoEvent> events;
  int changes = 0;
};

TEST_F(VideoPlayerTest, PreparesStartsAndShowsEveryFrameInOrder) {
  Make("clip one.mp4", false);
  EXPECT_FALSE(player->IsPrepared());
  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_TRUE(PollUntil([&] { return Count(Kind::Started) == 1; }));
  ASSERT_GE(events.size(), 2u);
  // The order is fixed: the size and length are known with Prepared, and Started follows with the
  // first picture.
  EXPECT_EQ(events[0].kind, Kind::Prepared);
  EXPECT_EQ(events[0].width, 320);
  EXPECT_EQ(events[0].height, 240);
  EXPECT_NEAR(events[0].length, 2.0, 0.05);
  EXPECT_EQ(events[1].kind, Kind::Started);
  EXPECT_TRUE(player->IsPrepared());
  EXPECT_EQ(player->Width(), 320);
  EXPECT_NEAR(player->Length(), 2.0, 0.05);
  EXPECT_EQ(player->Frame(), 0);
  EXPECT_EQ(changes, 1);
  // Scaled into the fixed picture, opaque.
  EXPECT_EQ(target->Width(), VideoPlayer::kTextureWidth);
  EXPECT_EQ(target->Height(), VideoPlayer::kTextureHeight);
  // Frame 0 has its centre at 16 * 4 - 0.5 = 63.5 and frame 49 at 304 * 4 - 0.5 = 1215.5.
  // Neighbours are about 23.5 pixels apart, so a tolerance of 6 cannot mistake one frame for the
  // next.
  EXPECT_NEAR(SquareCentre(), ExpectedCentre(0), 6);
  EXPECT_FLOAT_EQ(target->PixelAt(1000, 100).a, 1.0f);
  EXPECT_LT(target->PixelAt(1000, 100).r, 0.25f);

  // The clock holds the next frame back until its time.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The pause gave the next frame time to be decoded, but the clock still reads 0, so this poll
  // must not show it.
  player->Poll(*target, &events);
  EXPECT_EQ(player->Frame(), 0);

  for (int i = 1; i < kFrames; ++i) {
    SCOPED_TRACE(i);
    // The extra millisecond puts the clock clearly past the frame's time, so rounding cannot hold
    // the frame back.
    clock->Set(i * kStep + 0.001);
    // Waiting for any change, and not for frame i itself, lets the next check catch a skipped
    // frame.
    ASSERT_TRUE(PollUntil([&] { return player->Frame() != i - 1; }));
    ASSERT_EQ(player->Frame(), i);
    // Time is the time of the frame shown and not of the clock, which is a millisecond ahead.
    EXPECT_NEAR(player->Time(), i * kStep, 1e-6);
    EXPECT_NEAR(SquareCentre(), ExpectedCentre(i), 6);
  }
  ASSERT_TRUE(PollUntil([&] { return !player->IsPlaying(); }));
  EXPECT_EQ(player->Frame(), kFrames - 1);
  // Each of the 50 frames changed the picture once, and the end of the video added no change.
  EXPECT_EQ(changes, kFrames);
  EXPECT_EQ(Count(Kind::Started), 1);
  EXPECT_EQ(Count(Kind::Error), 0);
}

TEST_F(VideoPlayerTest, LateFramesAreShownLateNeverDropped) {
  Make("clip one.mp4", false);
  player->Play();
  ASSERT_TRUE(PollUntil([&] { return player->Frame() == 0; }));
  // The UI falls three seconds behind: the next frame comes, then the pace goes on from there.
  clock->Set(3.0);
  // Frame 1 was due at 0.04 and is shown at 3.0. The schedule moves with it: frame 2 is now due at
  // 3.04, although its first time of 0.08 has long passed.
  ASSERT_TRUE(PollUntil([&] { return player->Frame() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  player->Poll(*target, &events);
  EXPECT_EQ(player->Frame(), 1);
  clock->Set(3.0 + kStep + 0.001);
  ASSERT_TRUE(PollUntil([&] { return player->Frame() == 2; }));
  EXPECT_NEAR(SquareCentre(), ExpectedCentre(2), 6);
  // A consumer that does not poll for a while misses nothing either.
  clock->Set(100.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  for (int i = 3; i < 6; ++i) {
    // With >= a skipped frame ends the wait at once and fails the next check, instead of running
    // into the deadline.
    ASSERT_TRUE(PollUntil([&] { return player->Frame() >= i; }));
    EXPECT_EQ(player->Frame(), i);
    // After the jump to 100, frame 3 comes at once and sets the new pace: this gives 100.041 for
    // frame 4 and 100.081 for frame 5.
    clock->Set(100.0 + (i - 2) * kStep + 0.001);
  }
}

TEST_F(VideoPlayerTest, LoopsOrPlaysOnce) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    // Each pass starts again from zero with its own clock, because `t` below does too.
    clock = std::make_shared<ManualVideoClock>();
    events.clear();
    changes = 0;
    Make("clip one.mp4", loop);
    player->Play();
    double t = 0;
    int64_t last = -1;
    int shown = 0;
    // Two passes' worth of frames, or the end.
    while (shown < 2 * kFrames) {
      const bool moved = PollUntil([&] { return player->Frame() != last || !player->IsPlaying(); });
      ASSERT_TRUE(moved);
      // The wait also ends when playback stops; an unchanged frame number then means that there
      // was nothing more to show.
      if (player->Frame() == last) break;  // ended
      // The remainder covers both starts: -1 leads to 0 at the beginning, and 49 leads to 0 when
      // the video loops.
      ASSERT_EQ(player->Frame(), (last + 1) % kFrames);
      last = player->Frame();
      ++shown;
      // The time keeps growing across the loop: after 50 frames it is 2.0, when frame 0 of the
      // second pass is due.
      t += kStep;
      clock->Set(t + 0.001);
    }
    if (loop) {
      EXPECT_EQ(shown, 2 * kFrames);
      EXPECT_TRUE(player->IsPlaying());
      EXPECT_NEAR(SquareCentre(), ExpectedCentre(kFrames - 1), 6);
    } else {
      EXPECT_EQ(shown, kFrames);
      EXPECT_FALSE(player->IsPlaying());
      // A clock far past the end must not bring back a picture or start the video over.
      clock->Set(t + 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      player->Poll(*target, &events);
      EXPECT_EQ(player->Frame(), kFrames - 1);
    }
    // Looping is not a new start, so even two passes report Started once.
    EXPECT_EQ(Count(Kind::Started), 1);
    EXPECT_EQ(Count(Kind::Error), 0);
  }
}

TEST_F(VideoPlayerTest, CutFileWithItsIndexFirstPlaysWhatIsThere) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    clock = std::make_shared<ManualVideoClock>();
    events.clear();
    Make("cut index first.mp4", loop);
    player->Play();
    int shown = 0;
    int64_t last = -1, highest = -1;
    bool wrapped = false, inOrder = true;
    // The condition drives the clock itself: each new frame moves it one step on, so the next
    // frame becomes due without a second loop.
    ASSERT_TRUE(PollUntil([&] {
      if (player->Frame() != last) {
        // The step from -1 to 0 counts as the next frame; a 0 after a frame above 0 is the wrap
        // back to the start.
        inOrder = inOrder && (player->Frame() == last + 1 || (player->Frame() == 0 && last > 0));
        wrapped = wrapped || (player->Frame() == 0 && last > 0);
        last = player->Frame();
        highest = std::max(highest, last);
        clock->Set(++shown * kStep + 0.001);
      }
      return loop ? wrapped : !player->IsPlaying();
    }));
    EXPECT_TRUE(inOrder);
    // Where exactly the cut falls among the frames is not fixed, so the last one may be any from
    // 11 to 39: well past the start and clearly short of the end.
    EXPECT_GT(highest, 10);
    EXPECT_LT(highest, kFrames - 10);
    EXPECT_EQ(Count(Kind::Started), 1);
    EXPECT_EQ(Count(Kind::Error), 0);
  }
}

TEST_F(VideoPlayerTest, PlaysOnRealTime) {
  platform::VideoPlayerSettings settings;
  settings.clock = platform::MakeSteadyVideoClock();
  Make("short.mp4", false, settings);
  player->Play();
  int64_t last = -1;
  bool inOrder = true;
  ASSERT_TRUE(PollUntil([&] {
    if (player->Frame() != last) {
      inOrder = inOrder && player->Frame() == last + 1;
      last = player->Frame();
    }
    return !player->IsPlaying();
  }));
  EXPECT_TRUE(inOrder);
  // 0.4 s at 25 frames per second is 10 frames, so the last number is 9.
  EXPECT_EQ(last, 9);
  EXPECT_EQ(Count(Kind::Started), 1);
}

TEST_F(VideoPlayerTest, BadFilesAndUrls) {
  struct Case {
    const char* what;
    std::string url;
    int64_t maxPixels;
    Kind outcome;
    const char* messagePart;
  };
  const Case cases[] = {
      {"missing file", UrlOf(dir / "gone.mp4"), 0, Kind::Error, "gone.mp4"},
      {"not a video", UrlOf(dir / "notes.mp4"), 0, Kind::Error, "notes.mp4"},
      {"truncated", UrlOf(dir / "cut.mp4"), 0, Kind::Error, "cut.mp4"},
      {"not a file URL", "http://127.0.0.1/clip.mp4", 0, Kind::Error, "not a local file URL"},
      {"empty URL", "", 0, Kind::Error, "not a local file URL"},
      {"above the pixel limit", UrlOf(dir / "clip one.mp4"), 320 * 240 - 1, Kind::Error, "320x240"},
      {"no picture at all", UrlOf(dir / "sound only.mp4"), 0, Kind::Prepared, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    changes = 0;
    platform::VideoPlayerSettings settings;
    // A 0 in the table keeps the player's own default limit. The case that sets one uses 76799,
    // one less than the video's 320 * 240 = 76800 pixels.
    if (c.maxPixels) settings.maxPixels = c.maxPixels;
    settings.clock = clock;
    player = platform::CreateVideoPlayer(settings);
    player->SetUrl(c.url);
    player->Play();
    // Bad input is not reported by SetUrl or Play; the outcome arrives as an event from Poll,
    // after which the player no longer counts as playing.
    ASSERT_TRUE(PollUntil([&] { return !player->IsPlaying(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, c.outcome);
    EXPECT_NE(events[0].message.find(c.messagePart), std::string::npos) << events[0].message;
    // A file with sound alone is not an error: it is prepared with its length and a size of 0 x 0,
    // then stops without a Started event.
    if (c.outcome == Kind::Prepared) {
      EXPECT_EQ(events[0].width, 0);
      EXPECT_EQ(events[0].height, 0);
      EXPECT_NEAR(events[0].length, 2.0, 0.1);
      EXPECT_TRUE(player->IsPrepared());
    }
    EXPECT_EQ(changes, 0);
    // -1 means that no frame has been shown since the player was made.
    EXPECT_EQ(player->Frame(), -1);
  }
}

TEST_F(VideoPlayerTest, PlayAgainAfterTheEndStartsOver) {
  Make("short.mp4", false);
  player->Play();
  double t = 0;
  ASSERT_TRUE(PollUntil([&] {
    // The clock moves one frame time at every poll, usually faster than frames can come. That is
    // harmless, because late frames are shown and not dropped.
    clock->Set(t += kStep);
    return !player->IsPlaying();
  }));
  EXPECT_EQ(player->Frame(), 9);
  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_TRUE(PollUntil([&] { return player->Frame() == 0; }));
  // Playing again opens the file anew, so both events come a second time, and frame 0 appears
  // without the clock being moved.
  EXPECT_EQ(Count(Kind::Prepared), 2);
  EXPECT_EQ(Count(Kind::Started), 2);
}

TEST_F(VideoPlayerTest, DestroyingThePlayerStopsItsThreadWhereverItWaits) {
  // Waiting for its time (the clock never moves), for the UI to take a picture (never polled),
  // and while still opening.
  for (int where = 0; where < 3; ++where) {
    SCOPED_TRACE(where);
    Make("clip one.mp4", true);
    player->Play();
    if (where == 0) {
      ASSERT_TRUE(PollUntil([&] { return player->Frame() == 0; }));
    } else if (where == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // If the player's thread missed the request to stop in one of these waits, the test would hang
    // here. The third round gets here right after Play.
    player.reset();
  }
  // A second Play while one runs changes nothing.
  events.clear();
  Make("clip one.mp4", true);
  player->Play();
  ASSERT_TRUE(PollUntil([&] { return player->Frame() == 0; }));
  player->Play();
  player->Poll(*target, &events);
  // A restart would have prepared the file again, so a count of 1 shows that the second Play was
  // ignored.
  EXPECT_EQ(Count(Kind::Prepared), 1);
  EXPECT_EQ(player->Frame(), 0);
}

TEST(VideoPathOfUrl, FileUrlsOnly) {
  struct Case {
    std::string url;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///data/Zelvane/assets/a.mp4", "/data/Zelvane/assets/a.mp4"},
      {"file:///data/my%20clips/a%20b.mp4", "/data/my clips/a b.mp4"},
      {"file:///data/100%25.mp4", "/data/100%25.mp4"},  // only "%20" is turned back
      {"file://", std::nullopt},
      {"http://host/a.mp4", std::nullopt},
      {"/data/a.mp4", std::nullopt},
      {"", std::nullopt},
      {std::string("file:///a\0b.mp4", 15), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(platform::VideoPathOfUrl(c.url), c.path);
  }
}

}  // namespace
