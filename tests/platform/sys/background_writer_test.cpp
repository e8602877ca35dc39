// The background file writer: the latest content per path wins, writes are atomic and owner-only,
// failures reach the callback, flushes wait for their path, and nothing queued is lost.
#include "platform/sys/BackgroundWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/Files.h"
#include "support/Wait.h"

namespace fs = std::filesystem;
using platform::BackgroundWriter;

namespace {

class BackgroundWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "zv-writer-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    _dir = tmpl;
  }
  void TearDown() override { fs::remove_all(_dir); }

  std::string Path(const std::string& name) const { return platform::JoinPath(_dir, name); }
  static std::string Read(const std::string& path) { return platform::ReadFile(path, nullptr).value_or("(none)"); }

  // Holds the writer in a write to "hold" until the gate opens, so that later writes queue.
  void Hold(BackgroundWriter& w, testwait::Gate& gate) {
    auto held = std::make_shared<testwait::Counter>();
    w.Write(Path("hold"), "h", [held, &gate](bool, const std::string&) {
      held->Add();
      gate.Wait();
    });
    ASSERT_TRUE(held->WaitFor(1));
  }

  std::string _dir;
};

TEST_F(BackgroundWriterTest, LatestContentPerPathWinsAndPathsKeepTheirOrder) {
  BackgroundWriter w;
  testwait::Gate gate;
  Hold(w, gate);
  std::mutex m;
  std::vector<std::string> done;
  auto note = [&](std::string what) {
    return [&m, &done, what](bool ok, const std::string&) {
      std::lock_guard lock(m);
      done.push_back(what + (ok ? "" : " failed"));
    };
  };
  w.Write(Path("b.txt"), "b1", note("b1"));
  w.Write(Path("a.txt"), "a1", note("a1"));
  w.Write(Path("b.txt"), "b2", note("b2"));
  w.Write(Path("b.txt"), "b3", note("b3"));
  gate.Open();
  w.FlushAll();
  EXPECT_EQ(Read(Path("b.txt")), "b3");
  EXPECT_EQ(Read(Path("a.txt")), "a1");
  // b was queued first and keeps its place; its replaced contents were never written.
  EXPECT_EQ(done, (std::vector<std::string>{"b3", "a1"}));

  // Content queued while its path is being written goes after it.
  testwait::Gate inB4;
  auto writingB4 = std::make_shared<testwait::Counter>();
  w.Write(Path("b.txt"), "b4", [&inB4, writingB4](bool, const std::string&) {
    writingB4->Add();
    inB4.Wait();
  });
  ASSERT_TRUE(writingB4->WaitFor(1));
  w.Write(Path("b.txt"), "b5");
  inB4.Open();
  w.Flush(Path("b.txt"));
  EXPECT_EQ(Read(Path("b.txt")), "b5");
}

TEST_F(BackgroundWriterTest, WritesOwnerOnlyIntoANewFolderAndReportsFailures) {
  BackgroundWriter w;
  const std::string nested = Path("x/y/settings.json");
  bool ok = false;
  std::string err = "unset";
  w.Write(nested, "{}", [&](bool o, const std::string& e) {
    ok = o;
    err = e;
  });
  w.Flush(nested);
  EXPECT_TRUE(ok);
  EXPECT_EQ(err, "");
  EXPECT_EQ(Read(nested), "{}");
  struct stat st {};
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_TRUE(platform::AtomicWriteFile(Path("file"), "x", nullptr));
  const std::string blocked = Path("file/sub/perf.txt");
  w.Write(blocked, "never", [&](bool o, const std::string& e) {
    ok = o;
    err = e;
  });
  w.Flush(blocked);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(Read(Path("file")), "x");
}

TEST_F(BackgroundWriterTest, FlushWaitsForItsPathOnlyAndTheEndWritesWhatIsLeft) {
  testwait::Gate gate, again;  // outlive the writer, whose thread waits on them
  std::thread opener;
  {
    BackgroundWriter w;
    Hold(w, gate);
    w.Write(Path("later.txt"), "written at the end");
    w.Write(Path("mine.txt"), "mine");
    std::atomic<bool> flushed{false};
    std::thread flusher([&] {
      w.Flush(Path("mine.txt"));
      flushed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(flushed) << "the held write is in front of it";
    gate.Open();
    flusher.join();
    EXPECT_EQ(Read(Path("mine.txt")), "mine");
    // Held again while the writer is destroyed: what is queued behind is still written.
    Hold(w, again);
    w.Write(Path("last.txt"), "last");
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      again.Open();
    });
  }
  opener.join();
  EXPECT_EQ(Read(Path("later.txt")), "written at the end");
  EXPECT_EQ(Read(Path("last.txt")), "last");
}

TEST_F(BackgroundWriterTest, ManyThreadsEachSeeTheirLastContentOnDisk) {
  BackgroundWriter w;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i <= 200; ++i)
        w.Write(Path("f" + std::to_string(t % 3) + "-" + std::to_string(t)), std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  w.FlushAll();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(Read(Path("f" + std::to_string(t % 3) + "-" + std::to_string(t))), "200");
  // No temporary file is left beside them.
  int files = 0;
  for (const auto& e : fs::directory_iterator(_dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 6);
}

}  // namespace
