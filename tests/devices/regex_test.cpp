// The PCRE2 wrapper: UTF and UCP on, groups, failures and limits as misses.
#include "devices/ZvRegex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/sys/PlatformLog.h"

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
}

TEST(ZvRegex, CatastrophicPatternHitsALimitAndMisses) {
  std::string subject(40, 'a');
  subject += '!';
  EXPECT_FALSE(ZvRegex::Search("^(a+)+$", subject, ZvRegex::Case::Sensitive));
  EXPECT_TRUE(ZvRegex::Search("^(a+)+!$", subject, ZvRegex::Case::Sensitive));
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
