// The click-sound player: outcomes, the cache by path, the volume clamp, loading apart from
// playing and the bounded read of long files.
#include "platform/audio/ZvAudio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/TestWav.h"

namespace {

std::string TempDir() {
  char tmpl[] = "/tmp/zv-audio-XXXXXX";
  return mkdtemp(tmpl);
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

using testwav::SilentWav;

}  // namespace

class ZvAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ZvAudio::ClearCache();
    dir = TempDir();
  }
  std::string dir;
};

TEST_F(ZvAudioTest, OutcomesForEachKindOfFile) {
  Write(dir + "/ok.wav", SilentWav());
  Write(dir + "/song.mp3", std::string("ID3\x03") + std::string(100, 'x'));
  std::string bad = SilentWav();
  bad[34] = 12;  // 12 bits per sample
  Write(dir + "/bad.wav", bad);

  struct Case {
    std::string path;
    ZvAudioOutcome::Result result;
  };
  const Case cases[] = {
      {"", ZvAudioOutcome::Result::Missing},
      {dir + "/none.wav", ZvAudioOutcome::Result::Missing},
      {dir + "/song.mp3", ZvAudioOutcome::Result::NotWav},
      {dir + "/bad.wav", ZvAudioOutcome::Result::DecodeFailed},
      {dir + "/ok.wav", ZvAudioOutcome::Result::Played},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ZvAudio::PlayFile(c.path, 0.5f).result, c.result);
  }
}

TEST_F(ZvAudioTest, CachesByPathAndClampsTheVolume) {
  const std::string path = dir + "/click.wav";
  Write(path, SilentWav());
  auto first = ZvAudio::PlayFile(path, 1.5f);
  ASSERT_EQ(first.result, ZvAudioOutcome::Result::Played);
  EXPECT_FLOAT_EQ(first.volume, 1.0f);
  EXPECT_EQ(first.channels, 1);
  EXPECT_EQ(first.rate, 8000);
  EXPECT_EQ(first.frames, 8000);
  // The cached clip keeps playing after the file changes, until the app restarts.
  Write(path, "not a wav any more");
  auto second = ZvAudio::PlayFile(path, -0.2f);
  EXPECT_EQ(second.result, ZvAudioOutcome::Result::Played);
  EXPECT_FLOAT_EQ(second.volume, 0.0f);
}

// A WAV header whose data chunk claims `dataBytes`; the file is then stretched (sparsely) to
// `fileBytes`.
void WriteLongWav(const std::string& path, int channels, uint32_t rate, int bits, uint32_t dataBytes,
                  int64_t fileBytes) {
  Write(path, testwav::PcmWav(channels, rate, bits, dataBytes, ""));
  ASSERT_EQ(truncate(path.c_str(), fileBytes), 0);
}

TEST_F(ZvAudioTest, ReadsOnlyTheFirstThirtySecondsOfALongFile) {
  // About an hour and a half of 48 kHz stereo: only its first 30 s are read and kept.
  const std::string path = dir + "/long.wav";
  const int64_t fileBytes = int64_t(1) << 30;
  WriteLongWav(path, 2, 48000, 16, 0x7ffffff0u, fileBytes);
  const auto r = ZvAudio::PlayFile(path, 1);
  EXPECT_EQ(r.result, ZvAudioOutcome::Result::Played);
  EXPECT_EQ(r.frames, 30 * 48000);
  EXPECT_NEAR(r.cutFromSeconds, double((fileBytes - 44) / 4) / 48000, 1e-6) << "the full length is reported";

  // Eight 32-bit channels at 96 kHz need more than the cap for 30 s: refused unread.
  const std::string wide = dir + "/wide.wav";
  WriteLongWav(wide, 8, 96000, 32, 0x7ffffff0u, int64_t(200) << 20);
  const auto refused = ZvAudio::PlayFile(wide, 1);
  EXPECT_EQ(refused.result, ZvAudioOutcome::Result::ReadFailed);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_FALSE(ZvAudio::IsLoaded(wide));
}

TEST_F(ZvAudioTest, LoadingAndPlayingAreApart) {
  const std::string path = dir + "/click.wav";
  Write(path, SilentWav());
  EXPECT_EQ(ZvAudio::PlayLoaded(path, 1).result, ZvAudioOutcome::Result::NotLoaded) << "playing never reads";
  EXPECT_FALSE(ZvAudio::IsLoaded(path));
  EXPECT_EQ(ZvAudio::Load(path).result, ZvAudioOutcome::Result::Played);
  EXPECT_TRUE(ZvAudio::IsLoaded(path));
  std::remove(path.c_str());
  const auto played = ZvAudio::PlayLoaded(path, 0.5f);
  EXPECT_EQ(played.result, ZvAudioOutcome::Result::Played);
  EXPECT_EQ(played.frames, 8000);
  EXPECT_EQ(ZvAudio::Load(dir + "/none.wav").result, ZvAudioOutcome::Result::Missing);
}
