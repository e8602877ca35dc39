// The background appender: texts reach their files in order, the size limit deletes a file past
// it as if each text were appended alone, the caller never waits on the file, flushes wait.
#include "platform/sys/BackgroundAppender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sys/Files.h"

namespace fs = std::filesystem;
using platform::BackgroundAppender;

namespace {

class BackgroundAppenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "zv-appender-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    _dir = tmpl;
  }
  void TearDown() override { fs::remove_all(_dir); }

  std::string Path(const std::string& name) const { return platform::JoinPath(_dir, name); }
  static std::string Read(const std::string& path) { return platform::ReadFile(path, nullptr).value_or("(none)"); }

  std::string _dir;
};

TEST_F(BackgroundAppenderTest, TextsArriveInOrderAndTheLimitDeletesAFilePastIt) {
  BackgroundAppender a;
  std::string want;
  for (int i = 0; i < 1000; ++i) {
    const std::string line = std::to_string(i) + "\n";
    a.Append(Path(i % 3 ? "a.txt" : "b.txt"), line);
    if (i % 3) want += line;
  }
  a.Flush();
  EXPECT_EQ(Read(Path("a.txt")), want);

  // A limit of 10 bytes: the file is deleted before the text that finds it larger than that.
  struct Case {
    std::string before;
    std::vector<std::string> texts;
    std::string after;
  };
  const Case cases[] = {
      {"", {"12345", "67890", "x"}, "1234567890x"},       // 10 is not past the limit
      {"", {"123456", "78901", "x", "y"}, "xy"},          // 11 is
      {std::string(11, 'o'), {"a"}, "a"},                 // already past
      {std::string(11, 'o'), {"abcdefghijk", "z"}, "z"},  // past again within the batch
      {std::string(10, 'o'), {"a", "b"}, "b"},            // the first text takes it past
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    const std::string path = Path("limit.txt");
    platform::RemoveFile(path);
    if (!c.before.empty()) {
      ASSERT_TRUE(platform::AppendFile(path, c.before));
    }
    for (const auto& t : c.texts) a.Append(path, t, 10);
    a.Flush();
    EXPECT_EQ(Read(path), c.after);
  }
}

// A file whose open blocks (a FIFO with no reader yet) holds the appender's thread only: Append
// returns, and the texts arrive once the file can be written.
TEST_F(BackgroundAppenderTest, TheCallerNeverWaitsOnTheFile) {
  const std::string fifo = Path("slow");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  BackgroundAppender a;
  a.Append(fifo, "held\n");
  a.Append(Path("other.txt"), "a");
  a.Append(Path("other.txt"), "b");
  std::ifstream in(fifo);  // opening for reading lets the appender's open finish
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "held\n");
  a.Flush();
  EXPECT_EQ(Read(Path("other.txt")), "ab");
}

TEST_F(BackgroundAppenderTest, TextPastTheQueueCapIsDroppedNotHeld) {
  const std::string fifo = Path("slow");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  BackgroundAppender a;
  a.Append(fifo, "held\n");  // the thread waits in this file's open from here
  const std::string big(BackgroundAppender::kQueueCapBytes / 4, 'x');
  for (int i = 0; i < 8; ++i) a.Append(Path("big.txt"), big);
  std::ifstream in(fifo);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  a.Flush();
  EXPECT_EQ(got, "held\n");
  // The held text and what was queued behind it stayed within the cap; the rest was dropped.
  EXPECT_LE(platform::FileSize(Path("big.txt")), static_cast<int64_t>(BackgroundAppender::kQueueCapBytes));
  EXPECT_GE(platform::FileSize(Path("big.txt")), static_cast<int64_t>(3 * big.size()));
}

}  // namespace
