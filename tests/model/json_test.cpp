// Compact JSON writing and the bounded parse.
#include <gtest/gtest.h>

#include "model/ZvJson.h"

namespace {

// Covers member order, number forms, escapes and nesting in one string compare, so a change in
// spacing or key order also fails here.
TEST(ZvJson, DumpIsCompactInMemberOrder) {
  Json m;
  m["t"] = "sub";
  m["n"] = 5;
  m["b"] = true;
  // A float with no fraction keeps its ".0", so it stays distinct from the integer 5, which is
  // written bare.
  m["f"] = 1.0;
  m["g"] = 0.1;
  // The space after \x01 ends the hex escape. Only the quote, backslash, newline and control byte
  // are escaped; the Chinese text and the slash pass through unchanged.
  m["s"] = "a\"b\\c\nd\x01 中文/";
  m["z"] = nullptr;
  m["list"] = Json::array({1, "x", Json::object({{"k", false}})});
  EXPECT_EQ(
      ZvJson::Dump(m),
      R"({"t":"sub","n":5,"b":true,"f":1.0,"g":0.1,"s":"a\"b\\c\nd\u0001 中文/","z":null,"list":[1,"x",{"k":false}]})");
  // A byte that is not valid UTF-8 is written as U+FFFD (EF BF BD); the dump neither fails nor
  // emits it raw.
  EXPECT_EQ(ZvJson::Dump(Json("bad \xFF byte")), "\"bad \xEF\xBF\xBD byte\"");
}

TEST(ZvJson, ParseBoundsNestingAndReportsFaults) {
  std::string err;
  // The limit is inclusive: exactly kMaxDepth open brackets still parse, one more does not.
  const std::string ok = std::string(ZvJson::kMaxDepth, '[') + std::string(ZvJson::kMaxDepth, ']');
  EXPECT_TRUE(ZvJson::Parse(ok, &err).has_value()) << err;

  const std::string deep = std::string(ZvJson::kMaxDepth + 1, '[') + std::string(ZvJson::kMaxDepth + 1, ']');
  err.clear();
  EXPECT_FALSE(ZvJson::Parse(deep, &err).has_value());
  EXPECT_FALSE(err.empty());

  // Brackets inside strings are text, not nesting.
  const std::string inString = "[\"" + std::string(1000, '[') + "\\\"" + "\"]";
  EXPECT_TRUE(ZvJson::Parse(inString, nullptr).has_value());

  using namespace std::string_literals;
  // The s suffix keeps the full length of a literal with embedded NULs. From a plain char pointer,
  // the hb case with a tail would be cut to valid JSON and the expected failure would not come.
  for (const std::string& bad : {""s, "{"s, "{\"a\":}"s, "[1,]"s, "nul"s, "{\"a\":1} x"s,
                                 // A NUL byte is not the end of the text.
                                 "{\"name\":\"nul-tail\"}\0xyz"s, "{\"t\":\"hb\"}\0junk"s, "{\"t\":\"hb\"}\0"s,
                                 "\0{\"t\":\"hb\"}"s, "{\"t\":\0\"hb\"}"s, "{\"t\":\"h\0b\"}"s, "[1,\xFF\0]"s}) {
    SCOPED_TRACE(bad);
    // Cleared on each round so that a message left by the previous case cannot satisfy the check.
    err.clear();
    EXPECT_FALSE(ZvJson::Parse(bad, &err).has_value());
    EXPECT_FALSE(err.empty());
  }
  // An escaped NUL inside a string is JSON.
  const auto escaped = ZvJson::Parse("{\"t\":\"a\\u0000b\"}", nullptr);
  ASSERT_TRUE(escaped.has_value());
  EXPECT_EQ((*escaped)["t"], "a\0b"s);
}

TEST(ZvJson, ParseRepairsBytesAndLastDuplicateWins) {
  // The stray byte becomes U+FFFD instead of failing the parse. The repeated "a" leaves two
  // members, not three, and "z" replaces the earlier value.
  const auto j = ZvJson::Parse("{\"a\":\"x\xFFy\",\"b\":1,\"a\":\"z\"}", nullptr);
  ASSERT_TRUE(j.has_value());
  ASSERT_TRUE(j->is_object());
  EXPECT_EQ(j->size(), 2u);
  EXPECT_EQ((*j)["a"], "z");
  const auto k = ZvJson::Parse("[\"x\xFFy\"]", nullptr);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ((*k)[0], "x\xEF\xBF\xBDy");
}

}  // namespace
