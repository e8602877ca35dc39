// The logger's pattern formatting, its levels and its verbose switch.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "model/ZvLog.h"
#include "platform/sys/PlatformLog.h"

namespace {

// One line as the sink received it; the text is copied into a string because the sink is handed
// only a view.
struct Captured {
  platform::LogLevel level;
  std::string line;
};

// Redirects the log into a list for the lifetime of the object. The list has no lock of its own,
// so the threaded test also relies on the logger calling the sink for one line at a time.
class LogCapture {
 public:
  LogCapture() {
    platform::SetLogSink([this](platform::LogLevel l, std::string_view s) { lines.push_back({l, std::string(s)}); });
  }
  // The sink holds a pointer to this object, so it is removed before the list is destroyed.
  // Verbose is static state and is set back to true so that a test which turned it off does not
  // silence later ones.
  ~LogCapture() {
    platform::SetLogSink({});
    ZvLog::Verbose = true;
  }
  std::vector<Captured> lines;
};

TEST(ZvLog, FormatsNumberedPlaceholders) {
  struct Case {
    std::string got, want;
  };
  // The double nearest 2.675 lies slightly below it, yet "2.68" is wanted, so rounding follows the
  // short decimal form and not the exact binary value. A positive width such as {0,5} pads on the
  // left, a negative one such as {1,-3} on the right. A placeholder that cannot be filled, for its
  // index, its pattern or a missing brace, stays in the text as written.
  const Case cases[] = {
      {ZvLog::Format("本地事件：未知控件 {x}{"), "本地事件：未知控件 {x}{"},  // no arguments: unchanged
      {ZvLog::Format("{0}", "abc"), "abc"},
      {ZvLog::Format("{1}", 5), "{1}"},  // index beyond the arguments
      {ZvLog::Format("a {0:0.00} b", 2.675), "a 2.68 b"},
      {ZvLog::Format("{0:00}:{1:00}", 5, 7), "05:07"},
      {ZvLog::Format("{0}:{1:00}:{2:00}", 1, 2, 3), "1:02:03"},
      {ZvLog::Format("{{{0}}}", 3), "{3}"},
      {ZvLog::Format("{0", 1), "{0"},
      {ZvLog::Format("x } y", 1), "x } y"},
      {ZvLog::Format("{0:F2}", 1.5), "{0:F2}"},  // a pattern this logger does not know
      {ZvLog::Format("{0:0.##}", std::string("text")), "text"},
      {ZvLog::Format("{0} {1}", true, 2.5f), "True 2.5"},
      {ZvLog::Format("{0:0.0}", 7), "7.0"},
      {ZvLog::Format("{0}", 1e20), "1E+20"},
      {ZvLog::Format("{0,5}|{1,-3}|", 42, "a"), "   42|a  |"},
      {ZvLog::Format("{0:0.###}", 1.0f / 3), "0.333"},
      {ZvLog::Format("{0:0.####} {1}", 0.5, 'c'), "0.5 c"},
      {ZvLog::Format("{0} {1}", static_cast<unsigned char>(200), -3LL), "200 -3"},
      {ZvLog::Format("{0}", static_cast<const char*>(nullptr)), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ZvLog, WritesTaggedLinesAtEachLevel) {
  LogCapture cap;
  ZvLog::I("{0}", "info");
  ZvLog::W("warn {0}", 1);
  ZvLog::E("err");
  // From here info lines are dropped while warnings still pass, so the five calls before and after
  // leave four lines.
  ZvLog::Verbose = false;
  ZvLog::I("hidden");
  ZvLog::W("still shown");
  // Fatal on a mismatch, since the checks below index the list.
  ASSERT_EQ(cap.lines.size(), 4u);
  EXPECT_EQ(cap.lines[0].line, "[ZV] info");
  EXPECT_EQ(cap.lines[0].level, platform::LogLevel::Info);
  EXPECT_EQ(cap.lines[1].line, "[ZV] warn 1");
  EXPECT_EQ(cap.lines[1].level, platform::LogLevel::Warning);
  EXPECT_EQ(cap.lines[2].line, "[ZV] err");
  EXPECT_EQ(cap.lines[2].level, platform::LogLevel::Error);
  EXPECT_EQ(cap.lines[3].line, "[ZV] still shown");
}

TEST(ZvLog, ConcurrentWritersKeepLinesWhole) {
  LogCapture cap;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // The thread number has one digit and the counter is padded to three, so whole lines all
      // have the same length, and text mixed in from another thread would change it.
      for (int i = 0; i < 200; ++i) ZvLog::W("t{0} line {1:000}", t, i);
    });
  // The list may be read only after all writers have ended; 4 threads of 200 lines make 800.
  for (auto& th : threads) th.join();
  ASSERT_EQ(cap.lines.size(), 800u);
  for (const Captured& c : cap.lines) EXPECT_EQ(c.line.size(), std::string("[ZV] t0 line 000").size()) << c.line;
}

}  // namespace
