// Reply match rules, the hex-form fallback and hex patterns with wildcards.
#include "devices/ZvReplyMatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "devices/detail/DevText.h"

namespace {

// Each row gives text and raw separately, so a row can leave the text empty or unrelated and prove
// that the hit came from the bytes. For example "4f-4b" with text "zz" hits: without its dash it
// is 4F4B, which is part of 4F4B0D.
TEST(ReplyMatch, Rules) {
  struct Case {
    const char* mode;
    std::string value, text, raw;
    bool hit;
  };
  // These bytes have the hex form 4F4B0D. That is why "equals" with 4F 4B misses in the table
  // while "startswith" with the same digits hits.
  const std::string okCr("\x4F\x4B\x0D", 3);
  const Case cases[] = {
      {"contains", "OK", "xOKy", "", true},
      {" Contains ", "OK", "xOKy", "", true},
      {"", "OK", "xOKy", "", true},
      {"contains", "ok", "xOKy", "", false},                     // ordinal
      {"contains", "", "anything", "anything", false},           // also not through the hex form
      {"contains", "0x4F4B", "", okCr, true},                    // hex form of the bytes
      {"contains", "BC", "", std::string("\xAB\xCD", 2), true},  // not aligned to bytes
      {"contains", "4f-4b", "zz", okCr, true},
      {"notcontains", "ERR", "OK", "OK", true},
      {"notcontains", "ERR", "ERR 5", "ERR 5", false},
      {"notcontains", "", "OK", "OK", false},
      {"equals", "", "   ", std::string("\xFF", 1), true},  // empty and all blanks
      {"equals", " ON ", "ON", "ON", true},
      {"equals", "ON", "ONE", "ONE", false},
      {"equals", "4F 4B 0D", "", okCr, true},
      {"equals", "4F 4B", "", okCr, false},
      {"startswith", "PWR", "PWR=1", "PWR=1", true},
      {"startswith", "4F4B", "", okCr, true},
      {"startswith", "", "PWR", "PWR", false},
      {"endswith", "=1", "PWR=1", "PWR=1", true},
      {"endswith", "0d", "", okCr, true},
      {"endswith", "4B", "", okCr, false},
      {"notempty", "", "", "", false},
      {"notempty", "", "", std::string("\x00", 1), true},
      {"notempty", "", "x", "", true},
      {"regex", "^PWR=(1|ON)$", "PWR=ON", "PWR=ON", true},
      {"regex", "pwr", "PWR=ON", "PWR=ON", false},  // case-sensitive
      {"regex", "0D 0A$", "", std::string("\x01\x0D\x0A", 3), true},
      {"regex", "([", "([", "([", false},  // cannot compile: miss
      {"hex", "4F ?? 0D", "", std::string("\x4F\x4B\x0D\x0A", 4), true},
      {"hex", "4F ?? 0D", "", std::string("\x4F\x4B", 2), false},
      {"hex", "4F 4", "", std::string("\x4F\x04", 2), true},
      {"hex", "4F 4", "", std::string("\x4F\x40", 2), false},
      {"hex", "???", "", std::string("\x01", 1), false},  // two wildcards, one byte
      {"hex", "zz", "", "abc", false},                    // no entries
      {"always", "", "", "", true},
      {"never", "", "x", "x", false},
      {"bogus", "x", "x", "x", false},
  };
  for (const auto& c : cases) {
    // The two "4F 4" rows share this trace, as raw is not part of it; the expected value printed
    // on a failure tells them apart.
    SCOPED_TRACE(std::string(c.mode) + " / " + c.value + " / " + c.text);
    EXPECT_EQ(ZvReplyMatch::MatchRule(c.mode, c.value, c.text, c.raw), c.hit);
  }
}

// The prefix pair is removed wherever it stands, not just in front: "10x" is a 1 followed by "0x"
// and leaves "1". Letters that are not hex digits stay and are only put in capitals.
TEST(ReplyMatch, NormHexStr) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"0x4F 0x4B", "4F4B"}, {"4f-4b:0d,\t\r\n", "4F4B0D"}, {"X1", "1"}, {"10x", "1"}, {"zz", "ZZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ZvReplyMatch::NormHexStr(c.in), c.out);
  }
}

}  // namespace

namespace {

// Reference search that tries each start in turn. An empty needle is found at from itself, up to
// and including the end of hay: with "ab" and from 2 the result is 2, with from 3 it is npos.
size_t NaiveFind(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase) {
  auto low = [&](char c) { return ignoreCase ? zv_devices_detail::AsciiLower(c) : c; };
  // Without this check a huge from such as npos could wrap round in the sum below and index
  // outside hay.
  if (from > hay.size()) return std::string_view::npos;
  // The sum is compared instead of a difference, because hay.size() - needle.size() would wrap for
  // a needle longer than hay.
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && low(hay[i + k]) == low(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// The linear searches give what a plain search gives, on texts made of few letters in both
// cases (where borders and restarts matter).
TEST(TextSearch, LinearSearchesAgreeWithAPlainOne) {
  // The fixed seed gives the same words on each run, so a failing round can be repeated.
  uint32_t seed = 12345;
  // The assignment is finished before the value after the comma is taken. The upper bits are used
  // because the low bits of such a generator repeat after very few steps.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char letters[] = {'a', 'A', 'b', 'B', ';'};
  auto word = [&](size_t maxLen) {
    std::string w(next() % (maxLen + 1), ' ');
    for (auto& c : w) c = letters[next() % 5];
    return w;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string hay = word(40), needle = word(6);
    // This reaches from 0 to one past the end, where even an empty needle must not be found.
    size_t from = next() % (hay.size() + 2);
    SCOPED_TRACE("'" + hay + "' '" + needle + "' from " + std::to_string(from));
    ASSERT_EQ(zv_devices_detail::FindIgnoreCase(hay, needle, from), NaiveFind(hay, needle, from, true));
    ASSERT_EQ(zv_devices_detail::FindOrdinal(hay, needle, from), NaiveFind(hay, needle, from, false));
  }
}

// Each start inside the 8 MiB reply matches 200 letters before the B fails, so a plain search
// would need about 1.7 billion comparisons. The value also reads as hex digits, but the bytes of
// the reply give 4141..., so the hex form brings no hit either.
TEST(ReplyMatch, ContainsOnALongNearMissReply) {
  std::string reply(8u << 20, 'A');
  const std::string value = std::string(200, 'A') + "B";
  EXPECT_FALSE(ZvReplyMatch::MatchRule("contains", value, reply, reply));
  EXPECT_TRUE(ZvReplyMatch::MatchRule("notcontains", value, reply, reply));
  // Now the single match ends at the very last byte, so the search must not stop short of the end.
  reply += "B";
  EXPECT_TRUE(ZvReplyMatch::MatchRule("contains", value, reply, reply));
}

}  // namespace
