// UTF-8 validation, U+FFFD decoding and UTF-16 conversion.
#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace {

using platform::DecodeUtf8Lossy;
using platform::FromUtf16;
using platform::IsValidUtf8;
using platform::ToUtf16;
using platform::Utf16Length;

const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8, ValidityAndLossyDecoding) {
  struct Case {
    std::string in;
    bool valid;
    std::string decoded;
  };
  const Case cases[] = {
      {"", true, ""},
      {"abc", true, "abc"},
      {"\xE4\xB8\xAD\xE6\x96\x87", true, "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},                  // emoji
      {"a\xFF"
       "b",
       false, "a" + kR + "b"},
      {"\xE4\xB8", false, kR},  // truncated: one replacement
      {"\xE4\xB8"
       "a",
       false, kR + "a"},
      {"\xC0\x80", false, kR + kR},                    // overlong NUL
      {"\xED\xA0\x80", false, kR + kR + kR},           // surrogate half
      {"\xF4\x90\x80\x80", false, kR + kR + kR + kR},  // above U+10FFFF
      {"\x80", false, kR},
      {"\xF0\x9F\x98", false, kR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(IsValidUtf8(c.in), c.valid);
    EXPECT_EQ(DecodeUtf8Lossy(c.in), c.decoded);
    EXPECT_TRUE(IsValidUtf8(DecodeUtf8Lossy(c.in)));
  }
}

TEST(Utf8, Utf16RoundTripAndLength) {
  const std::string text = "a\xF0\x9F\x98\x80\xE4\xB8\xAD\n";  // a, emoji, 中, LF
  const std::u16string units = ToUtf16(text);
  EXPECT_EQ(units, std::u16string(u"a\xD83D\xDE00\x4E2D\n"));
  EXPECT_EQ(Utf16Length(text), 5u);
  EXPECT_EQ(FromUtf16(units), text);
  // Unpaired surrogates become U+FFFD; bad bytes count as one unit each replacement.
  EXPECT_EQ(FromUtf16(u"x\xD800y\xDC00"), "x" + kR + "y" + kR);
  EXPECT_EQ(Utf16Length("\xFF\xFF"), 2u);
}

}  // namespace
