// Panel diagnostics: the 5-second self-check and perf.txt, performance notes, screen.txt.
#include "panel/ZvPerfDiag.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/sys/PlatformLog.h"

namespace {

// Gives each test its own temporary folder, a hand-set clock and a list of the log lines. Clock
// and sink are installed process-wide and point into this object, so TearDown has to take both out
// before it dies.
class DiagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template must be a writable array, not
    // a pointer to a literal.
    char tmpl[] = "/tmp/zv-diag-XXXXXX";
    dir = mkdtemp(tmpl);
    clock.SetUtcMs(1767225600123);  // a fixed wall time; only the formats are checked
    platform::SetClock(&clock);
    platform::SetLogSink([this](platform::LogLevel, std::string_view line) {
      std::lock_guard<std::mutex> g(lock);
      lines.emplace_back(line);
    });
    // Notes are static and outlive a diag object; without the reset, one test's notes could show
    // up in the next.
    ZvPerfDiag::ResetNotes();
  }
  void TearDown() override {
    platform::SetLogSink({});
    platform::SetClock(nullptr);
  }
  // Flushes the background writer for this path first, so queued text is on disk before it is
  // read. A file that can't be read gives an empty string.
  std::string Read(const char* name) {
    const std::string path = platform::JoinPath(dir, name);
    platform::BackgroundWriter::Shared().Flush(path);
    std::string err;
    return platform::ReadFile(path, &err).value_or("");
  }
  // Counts matching lines, not matches, under the lock the sink also takes.
  int CountLines(const std::string& needle) {
    std::lock_guard<std::mutex> g(lock);
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }

  std::string dir;
  platform::ManualClock clock;
  std::mutex lock;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(DiagTest, SelfCheckComesAfterFiveSecondsWithNotesOnce) {
  ZvPerfDiag diag(dir);
  diag.PerfTick(0.016, 1.0, {});  // the first frame only starts the window
  ZvPerfDiag::NoteFocus(false);
  // The last of these 249 ticks is at 4.984, just short of five seconds after 1.0. With the first
  // frame and the tick at 6.0 that makes 251 frames, 251 / 5 = 50.2 fps, and a mean of 4.066 s /
  // 251 = 16.2 ms.
  for (int i = 1; i < 250; ++i) diag.PerfTick(i == 100 ? 0.050 : 0.016, 1.0 + i * 0.016, {});
  EXPECT_EQ(CountLines("卡顿自检: "), 0);
  diag.PerfTick(0.016, 6.0, {});
  ASSERT_EQ(CountLines("卡顿自检: "), 1);
  EXPECT_EQ(CountLines("卡顿自检(事件):"), 1);

  const std::string perf = Read("perf.txt");
  // The note, then the line: time, frames, fps, longest, mean and the collection count.
  EXPECT_TRUE(
      std::regex_search(perf, std::regex(R"(\d\d:\d\d:\d\d\.\d{3}  ·  窗口焦点 → 丢失（软键盘/系统界面常见）\n)")))
      << perf;
  EXPECT_TRUE(std::regex_search(
      perf, std::regex(R"(\d\d:\d\d:\d\d  帧 251（50\.2 fps） 最长 50 ms / 平均 16\.\d ms   GC0 \+0\n$)")))
      << perf;
  EXPECT_EQ(perf.find("回显"), std::string::npos);

  // The notes are gone after they were written once.
  for (int i = 1; i <= 320; ++i) diag.PerfTick(0.016, 6.0 + i * 0.016, {});
  // The second window closes at the 313th tick (6.0 + 5.008), and the seven ticks left can't close
  // a third.
  EXPECT_EQ(CountLines("卡顿自检(事件):"), 1);
  EXPECT_EQ(CountLines("卡顿自检: "), 2);
}

TEST_F(DiagTest, EchoPartOnlyWhenStreamsCountedSomething) {
  ZvPerfDiag diag(dir);
  diag.PerfTick(0.02, 1.0, {});
  // The 25 decoded frames are spread over the 5-second window, which gives 5.0 fps.
  diag.PerfTick(0.02, 6.0, ZvEchoFrameStats{30, 25, 5, 12.34});
  EXPECT_NE(Read("perf.txt").find("  ｜ 回显: 收 30 帧 / 解 25 帧（5.0 fps 上屏）/ 跳 5 帧  解码 12.3 ms"),
            std::string::npos);
}

TEST_F(DiagTest, PerfTextStartsOverPastItsBound) {
  ZvPerfDiag diag(dir);
  diag.PerfTick(0.02, 1.0, {});
  double t = 1.0;
  // Every step closes one window. Forty lines of roughly 70 bytes would come to about 2800, well
  // past the limit checked below.
  for (int i = 0; i < 40; ++i) {
    t += 5.0;
    diag.PerfTick(0.02, t, {});
  }
  EXPECT_LE(Read("perf.txt").size(), 1600u + 300u);
}

TEST_F(DiagTest, ScreenFileHoldsTheMessageAndTheHints) {
  ZvPerfDiag diag(dir);
  diag.WriteScreenDiag("画布拉伸铺满: 屏幕 2560x1600");
  const std::string text = Read("screen.txt");
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\[\d\d-\d\d \d\d:\d\d:\d\d\] 画布拉伸铺满: 屏幕 2560x1600\n)")))
      << text;
  EXPECT_NE(text.find("  判定: scaleFactor 应为 1.000（屏幕 == 工程画布尺寸时）；\n"), std::string::npos);
  EXPECT_NE(text.find("        参考区 = 画布覆盖的设计坐标范围，正常情况下应等于 设计尺寸。\n"), std::string::npos);
  diag.WriteScreenDiag("second");
  EXPECT_EQ(Read("screen.txt").find("2560x1600"), std::string::npos) << "the file is replaced, not appended";
}
