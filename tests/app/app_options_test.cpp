// Command-line parsing of zelvane-pad.
#include "AppOptions.h"

#include <gtest/gtest.h>

TEST(AppOptions, ParsesEveryOption) {
  std::string err;
  // The arguments come without a program name, each value as the entry after its option. One
  // "800x600" word has to fill both width and height.
  auto o =
      ParseAppOptions({"--data-dir", "/tmp/d", "--device-name", "大厅", "--size", "800x600", "--headless",
                       "--screenshot", "s.png", "--dump-tree", "t.json", "--exit-after", "2.5", "--input", "taps.json"},
                      &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->deviceName, "大厅");
  EXPECT_EQ(std::make_pair(o->width, o->height), std::make_pair(800, 600));
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->screenshot, "s.png");
  EXPECT_EQ(o->dumpTree, "t.json");
  EXPECT_DOUBLE_EQ(o->exitAfter, 2.5);
  EXPECT_EQ(o->input, "taps.json");
}

TEST(AppOptions, HeadlessDefaultsToDesignSize) {
  std::string err;
  auto o = ParseAppOptions({"--headless"}, &err);
  ASSERT_TRUE(o);
  EXPECT_EQ(std::make_pair(o->width, o->height), std::make_pair(1920, 1200));
  // A negative time marks that no exit time was given; it can't be mistaken for a parsed one, as
  // "-1" is refused below.
  EXPECT_LT(o->exitAfter, 0);
}

TEST(AppOptions, RefusesBadInput) {
  // The size must be two nonzero numbers with nothing after them, so "800x600px" fails;
  // "--data-dir" and "--input" fail here for want of a value.
  const std::vector<std::vector<std::string>> bad = {
      {"--size", "800"},        {"--size", "0x600"}, {"--size", "800x600px"}, {"--exit-after", "-1"},
      {"--exit-after", "soon"}, {"--data-dir"},      {"--frobnicate"},        {"--input"},
  };
  for (const auto& args : bad) {
    // Some cases hold only the option, so args[1] is read only when it exists.
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    std::string err;
    EXPECT_FALSE(ParseAppOptions(args, &err));
    EXPECT_FALSE(err.empty());
  }
}
