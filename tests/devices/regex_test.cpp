// The PCRE2 wrapper: UTF and UCP on, groups, failures and limits as misses.
#include "devices/ZvRegex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "devices/ReadValueInput.h"
#include "platform/sys/PlatformLog.h"
#include "support/FixtureFile.h"

namespace {

TEST(ZvRegex, MatchesGroupsAndUnicode) {
  ZvRegex::Match m;
  ASSERT_TRUE(ZvRegex::Search("t(\\d+)", "x T42 y", ZvRegex::Case::Ignore, &m));
  EXPECT_EQ(m.begin, 2u);
  EXPECT_TRUE(m.hasGroup1);
  EXPECT_EQ(m.group1Begin, 3u);
  EXPECT_EQ(m.group1End, 5u);
  ASSERT_TRUE(ZvRegex::Search("a(z)?b", "ab", ZvRegex::Case::Sensitive, &m));
  EXPECT_FALSE(m.hasGroup1);
  EXPECT_TRUE(ZvRegex::Search("^\\w+$", "温度", ZvRegex::Case::Sensitive));  // UCP word characters
  EXPECT_TRUE(ZvRegex::Search("^.$", "度", ZvRegex::Case::Sensitive));       // one character, three bytes
  EXPECT_FALSE(ZvRegex::Search("(", "(", ZvRegex::Case::Sensitive));
  EXPECT_TRUE(ZvRegex::IsLetter(U'度'));
  EXPECT_TRUE(ZvRegex::IsLetter(U'V'));
  EXPECT_FALSE(ZvRegex::IsLetter(U'°'));
  EXPECT_FALSE(ZvRegex::IsLetter(U'5'));
  // Settings that only the very start of a pattern may hold stay there.
  EXPECT_TRUE(ZvRegex::Search("(*CRLF)(*LIMIT_MATCH=1000)^\\w+$", "温度", ZvRegex::Case::Sensitive));
}

TEST(ZvRegex, CatastrophicPatternHitsALimitAndMisses) {
  std::string subject(40, 'a');
  subject += '!';
  EXPECT_FALSE(ZvRegex::Search("^(a+)+$", subject, ZvRegex::Case::Sensitive));
  EXPECT_TRUE(ZvRegex::Search("^(a+)+!$", subject, ZvRegex::Case::Sensitive));
}

// PCRE2 applies its limits to each start position: the search as a whole has a time limit of its
// own, so a pattern that fails slowly at every one of many starts misses and is logged instead of
// running for minutes. Here the fuzzer's input (a pattern needing a character that the 200 KB
// display of a hex reply lacks) and one made by hand.
TEST(ZvRegex, SlowFailureAtEveryStartEndsTheWholeSearch) {
  std::mutex mu;
  std::vector<std::string> lines;
  platform::SetLogSink([&](platform::LogLevel, std::string_view line) {
    std::lock_guard lock(mu);
    lines.emplace_back(line);
  });
  const ReadValueInput in = ParseReadValueInput(ReadFixture("devices/fixtures/regex_limit_per_start_position.bin"));
  const std::string display = ZvReadValue::ParseReadValue(in.how.hexConv, in.text, in.raw);
  ASSERT_GT(display.size(), 150000u);
  EXPECT_FALSE(ZvRegex::Search(in.how.readRegex, display, ZvRegex::Case::Ignore));
  const ZvReadResult r = ZvReadValue::ResolveReadValue(in.text, in.raw, in.how);
  EXPECT_FALSE(r.hasVal);

  std::string subject;
  while (subject.size() < 200000) subject += "30 31 41 0A ";
  const std::string pattern = "0.{13}.*.{7}\\x{FFFD}";
  EXPECT_FALSE(ZvRegex::Search(pattern, subject, ZvRegex::Case::Ignore));
  // A search that passes every start position quickly still reaches a match at the end.
  ZvRegex::Match m;
  EXPECT_TRUE(ZvRegex::Search("t(\\d+)$", subject + "T42", ZvRegex::Case::Ignore, &m));
  EXPECT_EQ(m.group1Begin, subject.size() + 1);
  platform::SetLogSink({});
  bool logged = false;
  for (const auto& line : lines) logged = logged || line.find(pattern + " — search longer than") != std::string::npos;
  EXPECT_TRUE(logged) << (lines.empty() ? "" : lines.back());
}

TEST(ZvRegex, InvalidUtf8SubjectDoesNotFail) {
  EXPECT_TRUE(ZvRegex::Search("OK",
                              std::string("\xFF"
                                          "OK",
                                          3),
                              ZvRegex::Case::Sensitive));
}

TEST(ZvRegex, EachFailingPatternIsLoggedOnce) {
  std::mutex mu;
  std::vector<std::string> lines;
  platform::SetLogSink([&](platform::LogLevel, std::string_view line) {
    std::lock_guard lock(mu);
    lines.emplace_back(line);
  });
  std::string heavy(40, 'b');
  heavy += '!';
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(ZvRegex::Search("([b", "b", ZvRegex::Case::Sensitive));        // does not compile
    EXPECT_FALSE(ZvRegex::Search("^(b+)+$", heavy, ZvRegex::Case::Sensitive));  // hits the match limit
  }
  platform::SetLogSink({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("([b"), std::string::npos);
  EXPECT_NE(lines[1].find("^(b+)+$"), std::string::npos);
}

}  // namespace
