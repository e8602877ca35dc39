// Click sounds: loads run on the pool, clicks only play what is ready; the lines of each outcome;
// the host prepares the sounds of each page and popup it is told about.
#include "host/ZvSoundPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "host/HostTestKit.h"
#include "platform/audio/ZvAudio.h"
#include "support/TestWav.h"

namespace hosttest {
namespace {

using ::testing::ElementsAre;

using testwav::SilentWav;

class SoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ZvAudio::ClearCache();
    char tmpl[] = "/tmp/zv-sound-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string dir;
  platform::ManualScheduler pool;
  LogCapture log;
  ZvSoundPlayer player{pool};
};

TEST_F(SoundPlayerTest, AClickBeforeTheSoundIsReadyIsSilentNotedOnceAndLoadsIt) {
  const std::string path = File("click.wav", SilentWav());
  EXPECT_FALSE(player.PlayFile(path, 1));
  EXPECT_FALSE(player.PlayFile(path, 1));
  EXPECT_EQ(pool.PendingCount(), 1) << "one load, on the pool";
  EXPECT_EQ(log.Count("点击音效还在加载，这一下不发声：click.wav"), 1u);
  EXPECT_FALSE(ZvAudio::IsLoaded(path)) << "nothing was read on the clicking thread";
  pool.RunPending();
  EXPECT_TRUE(player.PlayFile(path, 0.5f));
  EXPECT_TRUE(log.Has("点击音效播放 click.wav（1声道 8000Hz 8000帧，音量 0.50）"));
  EXPECT_EQ(pool.PendingCount(), 0);
}

TEST_F(SoundPlayerTest, APreparedSoundPlaysOnTheFirstClick) {
  const std::string path = File("ready.wav", SilentWav());
  player.Prepare(path);
  player.Prepare(path);
  EXPECT_EQ(pool.RunPending(), 1);
  player.Prepare(path);
  EXPECT_EQ(pool.PendingCount(), 0) << "a loaded sound is not loaded again";
  EXPECT_TRUE(player.PlayFile(path, 1));
  EXPECT_FALSE(log.Has("还在加载"));
}

TEST_F(SoundPlayerTest, MissingAndFailedFiles) {
  // A missing file stays silent, also once it is known; each click looks again.
  const std::string none = dir + "/none.wav";
  player.Prepare(none);
  pool.RunPending();
  EXPECT_FALSE(player.PlayFile(none, 1));
  EXPECT_FALSE(log.Has("none.wav"));
  File("none.wav", SilentWav());  // the asset arrives
  pool.RunPending();
  EXPECT_TRUE(player.PlayFile(none, 1));

  // A file that is not a WAV warns on every click, not on every page shown.
  const std::string mp3 = File("song.mp3", std::string("ID3\x03") + std::string(100, 'x'));
  const std::string warning = "音效不是 WAV（运行时两端只认 WAV；mp3 请在编辑器里导入以便转码）：song.mp3";
  player.Prepare(mp3);
  pool.RunPending();
  EXPECT_EQ(log.Count(warning), 1u);
  player.Prepare(mp3);
  EXPECT_EQ(pool.RunPending(), 0);
  for (int click = 2; click <= 3; ++click) {
    EXPECT_FALSE(player.PlayFile(mp3, 1));
    pool.RunPending();
    EXPECT_EQ(log.Count(warning), size_t(click));
  }
  EXPECT_FALSE(log.Has("还在加载，这一下不发声：song.mp3")) << "a known failure is not a sound on its way";

  const std::string bad = File("bad.wav", [] {
    std::string b = SilentWav();
    b[34] = 12;  // 12 bits per sample
    return b;
  }());
  player.Prepare(bad);
  pool.RunPending();
  EXPECT_TRUE(log.Has("音效解码失败（采样格式不支持，建议 16bit PCM WAV）：bad.wav"));
}

// The host prepares the sounds of a page when it is shown and of a popup when it opens, with the
// extension from the asset table.
class HostSoundsTest : public HostFixture {};

TEST_F(HostSoundsTest, PagesAndPopupsPrepareTheirSounds) {
  Use(R"({"pages":[
    {"id":"p1","widgets":[{"id":"a","style":{"sound":"s1"}},{"id":"b"},{"id":"c","style":{"sound":"../x"}}]},
    {"id":"p2","widgets":[{"id":"d","style":{"sound":"s2"}}]},
    {"id":"pop","overlay":true,"widgets":[{"id":"e","style":{"sound":"s3"}}]}],
    "assets":[{"hash":"s2","ext":"mp3"},{"hash":"s1","ext":""}]})");
  host->SetCurrentPage("p1");
  host->NotePopupOpened("pop");
  host->SetCurrentPage("none");
  host->SetCurrentPage("p2");
  EXPECT_THAT(sound->prepared, ElementsAre("s1.wav", "s3.wav", "s2.mp3"));
}

}  // namespace
}  // namespace hosttest
