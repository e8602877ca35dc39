// The click-sound player: outcomes, the cache by path and the volume clamp.
#include "platform/audio/ZvAudio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string TempDir() {
  char tmpl[] = "/tmp/zv-audio-XXXXXX";
  return mkdtemp(tmpl);
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// One second of 16-bit mono silence at 8 kHz.
std::string SilentWav() {
  std::string s = "RIFF";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&](uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
  };
  put32(0);
  s += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(16000);
  put16(2);
  put16(16);
  s += "data";
  put32(16000);
  s += std::string(16000, '\0');
  return s;
}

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

TEST_F(ZvAudioTest, RefusesFilesAboveTheSizeCapUnread) {
  const std::string path = dir + "/huge.wav";
  {
    std::ofstream f(path, std::ios::binary);
    f << SilentWav();
  }
  ASSERT_EQ(truncate(path.c_str(), ZvAudio::kMaxFileBytes + 1), 0);
  auto r = ZvAudio::PlayFile(path, 1);
  EXPECT_EQ(r.result, ZvAudioOutcome::Result::ReadFailed);
  EXPECT_FALSE(r.error.empty());
}
