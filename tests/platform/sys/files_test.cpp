// File helpers: plain names, paths, bounded reads, atomic owner-only replacement and its failure.
#include "platform/sys/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>

#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Drives the file helpers against real files in a new temporary folder that SetUp makes and
// TearDown deletes for each fixture test. A usual test writes through a helper, reads the result
// back, then compares the permission bits and the folder listing, so a forgotten temporary file
// shows up as an extra name. The name and path tests at the top work on strings alone and need no
// folder.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "zv-files-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the writable buffer of tmpl, which
    // holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    _dir = tmpl;
  }
  void TearDown() override { fs::remove_all(_dir); }

  std::string Path(const std::string& name) const { return JoinPath(_dir, name); }
  // Lists names directly in the folder without descending; the set makes the result independent of
  // directory order.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(_dir)) names.insert(e.path().filename().string());
    return names;
  }
  // Masks off the file type and keeps the nine permission bits; -1 means stat failed and cannot be
  // mistaken for a mode.
  static int Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }

  std::string _dir;
};

}  // namespace

TEST(IsPlainFileName, AcceptsOnlySinglePathParts) {
  struct Case {
    std::string name;
    bool plain;
  };
  // The name with a NUL needs its explicit length of 3; built from the bare literal it would stop
  // at the NUL and become the plain name "a".
  const Case cases[] = {
      {"a.png", true},    {"0123abcdef.jpg", true},
      {"...", true},      {".hidden", true},
      {"名字.ttf", true}, {"a b", true},
      {"", false},        {".", false},
      {"..", false},      {"a/b", false},
      {"/etc", false},    {"a\\b", false},
      {"..\\x", false},   {"../x", false},
      {"dir/", false},    {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("name=\"" + c.name + "\"");
    EXPECT_EQ(IsPlainFileName(c.name), c.plain);
  }
}

TEST(JoinPath, AddsExactlyOneSlash) {
  struct Case {
    const char* dir;
    const char* name;
    const char* joined;
  };
  // Slashes on both sides collapse into one, while an empty folder or an empty name adds none: ""
  // with "a" must not become the absolute path "/a".
  const Case cases[] = {
      {"/data", "a.json", "/data/a.json"},
      {"/data/", "a.json", "/data/a.json"},
      {"/data/", "/a", "/data/a"},
      {"", "a", "a"},
      {"/data", "", "/data"},
      {"/", "x", "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
    EXPECT_EQ(JoinPath(c.dir, c.name), c.joined);
  }
}

TEST_F(FilesTest, EnsureDirCreatesParentsAndRefusesAFile) {
  std::string err;
  std::string deep = Path("a/b/c");
  EXPECT_TRUE(EnsureDir(deep, &err)) << err;
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(EnsureDir(deep + "/", &err)) << err;  // existing, trailing slash
  ASSERT_TRUE(AtomicWriteFile(Path("f"), "x", &err)) << err;
  // A regular file holds the name f, so it can neither count as the folder nor serve as the parent
  // of f/sub.
  EXPECT_FALSE(EnsureDir(Path("f"), &err));
  EXPECT_FALSE(EnsureDir(Path("f/sub"), &err));
  EXPECT_FALSE(err.empty());
}

TEST_F(FilesTest, SizeExistsAndCappedRead) {
  std::string err;
  EXPECT_FALSE(FileExists(Path("missing")));
  EXPECT_EQ(FileSize(Path("missing")), -1);
  EXPECT_FALSE(ReadFile(Path("missing"), &err).has_value());
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(FileExists(_dir));  // a folder is not a file
  EXPECT_EQ(FileSize(_dir), -1);

  // The content has a NUL in the middle, so a helper that treats it as a C string would write 4
  // bytes instead of 10. The literal is split because "\05" would be read as a single octal
  // escape.
  ASSERT_TRUE(AtomicWriteFile(Path("ten"),
                              std::string("0123\0"
                                          "56789",
                                          10),
                              &err))
      << err;
  EXPECT_TRUE(FileExists(Path("ten")));
  EXPECT_EQ(FileSize(Path("ten")), 10);
  // The cap is inclusive: 10 bytes pass a cap of 10, and the same file fails below with a cap of 9
  // instead of being cut short.
  auto whole = ReadFile(Path("ten"), &err, 10);
  ASSERT_TRUE(whole.has_value()) << err;
  EXPECT_EQ(*whole, std::string("0123\0"
                                "56789",
                                10));
  // Cleared so that the text searched below can only come from the capped read.
  err.clear();
  EXPECT_FALSE(ReadFile(Path("ten"), &err, 9).has_value());
  EXPECT_NE(err.find("larger"), std::string::npos) << err;
}

TEST_F(FilesTest, AtomicWriteReplacesOwnerOnlyAndLeavesNoTemp) {
  mode_t old = ::umask(0);  // a loose umask must not widen the mode
  std::string err;
  std::string target = Path("settings.json");
  // Both results are kept and asserted only after the umask is restored; an ASSERT in between
  // would return early and leave the whole process with umask 0. The second write covers replacing
  // an existing file.
  bool first = AtomicWriteFile(target, "{\"a\":1}", &err);
  bool second = AtomicWriteFile(target, "{\"a\":2}", &err);
  ::umask(old);
  ASSERT_TRUE(first && second) << err;
  EXPECT_EQ(*ReadFile(target, &err), "{\"a\":2}");
  EXPECT_EQ(Mode(target), 0600);
  EXPECT_EQ(Entries(), (std::set<std::string>{"settings.json"}));
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFileWholeAndLeavesNoTemp) {
  std::string err;
  std::string target = Path("project.json");
  const std::string original(3000, 'o');
  ASSERT_TRUE(AtomicWriteFile(target, original, &err)) << err;

  // A file-size limit makes the write of the new content fail halfway.
  FileSizeLimit limit(4096);
  // The old 3000 bytes fit under the 4096 limit and the new 100000 do not, so the failure comes
  // after the write has begun. Writing straight into the target would have destroyed the old
  // content by then.
  bool ok = AtomicWriteFile(target, std::string(100000, 'n'), &err);
  limit.Lift();

  EXPECT_FALSE(ok);
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(*ReadFile(target, &err), original);
  EXPECT_EQ(Entries(), (std::set<std::string>{"project.json"}));

  // A missing folder fails cleanly too.
  EXPECT_FALSE(AtomicWriteFile(Path("nofolder/x.json"), "x", &err));
  EXPECT_EQ(Entries(), (std::set<std::string>{"project.json"}));
}

TEST_F(FilesTest, AppendCreatesOwnerOnlyAndRemoveIsIdempotent) {
  std::string err;
  std::string log = Path("run.txt");
  EXPECT_TRUE(AppendFile(log, "one\n"));
  EXPECT_TRUE(AppendFile(log, "two\n"));
  EXPECT_EQ(*ReadFile(log, &err), "one\ntwo\n");
  EXPECT_EQ(Mode(log), 0600);
  // Append creates the file but not its folder.
  EXPECT_FALSE(AppendFile(Path("nofolder/run.txt"), "x"));
  EXPECT_TRUE(RemoveFile(log));
  EXPECT_FALSE(FileExists(log));
  // Removing a file that is already gone counts as success, so callers need no existence check
  // first.
  EXPECT_TRUE(RemoveFile(log));
}

TEST_F(FilesTest, ReadingAFifoFailsInsteadOfHanging) {
  std::string fifo = Path("pipe");
  // A blocking open of a FIFO for reading waits for a writer, and none ever comes here, so a plain
  // open would stall the test run.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string err;
  EXPECT_FALSE(ReadFile(fifo, &err).has_value());
  EXPECT_FALSE(FileExists(fifo));
}

TEST_F(FilesTest, ReplacingFileCommitsWholeOrLeavesTheOldFile) {
  std::string err;
  const std::string target = Path("a.png");
  ASSERT_TRUE(AtomicWriteFile(target, "old", &err)) << err;
  ASSERT_TRUE(AtomicWriteFile(Path("a.png.2.part"), "stale bytes of a crashed upload", &err));
  ::chmod(Path("a.png.2.part").c_str(), 0644);

  // Written in pieces over a stale temporary file: truncated, owner-only, nothing visible until
  // the commit.
  {
    // The inner scope destroys the writer before the folder is checked, so the listing also covers
    // what its destructor does after a commit.
    ReplacingFile f;
    mode_t old = ::umask(0);
    bool opened = f.Open(Path("a.png.2.part"), &err);
    ::umask(old);
    ASSERT_TRUE(opened) << err;
    ASSERT_TRUE(f.Write("ne", &err) && f.Write("w", &err)) << err;
    // The stale file was set to 0644 and the umask is 0 during Open, so 0600 here shows that the
    // mode is set even on a file that already existed.
    EXPECT_EQ(Mode(Path("a.png.2.part")), 0600);
    EXPECT_EQ(*ReadFile(target, &err), "old");
    ASSERT_TRUE(f.Commit(target, &err)) << err;
    EXPECT_FALSE(f.IsOpen());
  }
  EXPECT_EQ(*ReadFile(target, &err), "new");
  EXPECT_EQ(Mode(target), 0600);
  EXPECT_EQ(Entries(), (std::set<std::string>{"a.png"}));

  // Discarded, also by going out of scope: the old file stays, the temporary file goes.
  for (bool explicitly : {true, false}) {
    // The first round discards by call and then runs the destructor as well, the second relies on
    // the destructor alone.
    ReplacingFile f;
    ASSERT_TRUE(f.Open(Path("a.png.3.part"), &err)) << err;
    ASSERT_TRUE(f.Write("half", &err));
    if (explicitly) f.Discard();
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"a.png"}));

  // The final name cannot be replaced (a folder holds it): the message alone, no path, nothing left.
  fs::create_directories(Path("b.png/x"));
  ReplacingFile f;
  ASSERT_TRUE(f.Open(Path("b.png.2.part"), &err));
  ASSERT_TRUE(f.Write("data", &err));
  // A file cannot be renamed over a folder. The listing below is taken while f is still alive, so
  // the failed commit itself must have removed the temporary file.
  EXPECT_FALSE(f.Commit(Path("b.png"), &err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(err.find(_dir), std::string::npos) << err;
  EXPECT_EQ(Entries(), (std::set<std::string>{"a.png", "b.png"}));

  // A symbolic link in place of the temporary file is not followed.
  fs::create_symlink(target, Path("c.part"));
  EXPECT_FALSE(f.Open(Path("c.part"), &err));
  // Open truncates what it opens, so following the link would have emptied a.png.
  EXPECT_EQ(*ReadFile(target, &err), "new");
}

TEST_F(FilesTest, FileReaderKeepsTheBytesOfTheFileItOpened) {
  std::string err;
  const std::string target = Path("asset.png");
  ASSERT_TRUE(AtomicWriteFile(target, "first version", &err));
  FileReader r;
  ASSERT_TRUE(r.Open(target, &err)) << err;
  EXPECT_EQ(r.Size(), 13);
  // The replacement puts a new file under the name, while the open reader stays on the old one: it
  // goes on to deliver all 13 bytes, not the 6 of "second".
  ASSERT_TRUE(AtomicWriteFile(target, "second", &err));  // an upload replaces it meanwhile
  std::string got;
  // Smaller than the content on purpose: 13 bytes need at least four reads, and a successful read
  // of 0 bytes marks the end.
  char buf[4];
  size_t n = 0;
  while (r.Read(buf, sizeof buf, &n, &err) && n > 0) got.append(buf, n);
  EXPECT_EQ(got, "first version");
  EXPECT_FALSE(r.Open(Path("missing"), &err));
  // The reader was open before; the failed Open leaves it without a file, which Size reports as
  // -1.
  EXPECT_EQ(r.Size(), -1);
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(r.Open(Path("pipe"), &err));
}

TEST_F(FilesTest, StaleFilesAreRemovedByAgeAndSuffixOnly) {
  std::string err;
  const int64_t now = static_cast<int64_t>(::time(nullptr)) * 1000;
  // Creates a file and sets its times relative to now; a negative age puts them in the future, so
  // -60 means one minute after the cut-off.
  auto age = [&](const std::string& name, int64_t secondsAgo) {
    ASSERT_TRUE(AtomicWriteFile(Path(name), "x", &err));
    struct timespec times[2] = {{now / 1000 - secondsAgo, 0}, {now / 1000 - secondsAgo, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
  };
  age("old.png.2.part", 3600);
  age("old.png", 3600);
  age("fresh.png.3.part", -60);  // written by a running upload after the cut-off
  fs::create_directories(Path("dir.part"));
  // Both conditions must hold: old.png is old enough but lacks the suffix, fresh.png.3.part has
  // the suffix but is too new, so the count is 1.
  EXPECT_EQ(RemoveFilesModifiedBefore(_dir, ".part", now), 1);
  EXPECT_EQ(Entries(), (std::set<std::string>{"dir.part", "fresh.png.3.part", "old.png"}));
  EXPECT_EQ(RemoveFilesModifiedBefore(Path("missing"), ".part", now), 0);

  EXPECT_GT(FreeDiskBytes(_dir), 0);
  // An unknown amount is -1, which keeps it apart from a full disk with 0 bytes free.
  EXPECT_EQ(FreeDiskBytes(Path("missing")), -1);
}
