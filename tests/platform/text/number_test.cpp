// Locale-free number patterns, shortest text and strict parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/text/Number.h"

namespace {

using namespace platform;

// Checks number formatting and parsing through tables of input and expected text. Patterns choose
// the digits, values without a usable pattern fall back to the shortest text, and the parsers take
// a whole text or give nothing.
TEST(Number, DigitPatterns) {
  struct Case {
    double v;
    const char* pattern;
    const char* out;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 2.675 is stored as 2.67499999999999982; cut to 15 significant digits it is 2.675 again and
  // rounds up to 2.68, where rounding the stored value would give 2.67.
  const Case cases[] = {
      {2.675, "0.00", "2.68"},  // half away from zero on 15 significant digits
      {1.005, "0.00", "1.01"},
      {99.995, "0.00", "100.00"},
      {0.5, "0", "1"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {3.14159, "0.##", "3.14"},
      {3.1, "0.##", "3.1"},
      {3.0, "0.##", "3"},
      {0.0, "0.##", "0"},
      {-0.001, "0.##", "0"},  // no sign on a zero result
      {-1.25, "0.#", "-1.3"},
      {7, "00", "07"},
      {123, "00", "123"},
      {9.96, "0.0", "10.0"},
      {0.5, "0.0", "0.5"},
      {12.3456, "0.###", "12.346"},
      {0.00005, "0.####", "0.0001"},
      {1.23456789e-7, "0.####", "0"},
      {1e20, "0.##", "100000000000000000000"},
      {0.5, "#.##", ".5"},
      {1.5, "0.0' ms'", "1.5 ms"},
      {42, "\\#0", "#42"},
      {inf, "0.00", "Infinity"},
      {-inf, "0", "-Infinity"},
      {std::nan(""), "0.0", "NaN"},
      {1.5, "F2", "1.5"},  // not a digit pattern: shortest text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + FormatInvariant(c.v));
    EXPECT_EQ(FormatNumber(c.v, c.pattern), c.out);
  }
  // Widened to double, 0.1f is 0.10000000149; limiting it to 7 significant digits hides the tail
  // that ten decimals would show.
  EXPECT_EQ(FormatNumber(static_cast<double>(0.1f), "0.##########", 7), "0.1");
}

TEST(Number, PatternRecognition) {
  for (const char* good : {"0", "00", "0.0", "0.00", "0.##", "0.###", "0.####", "#", "x0y"}) {
    SCOPED_TRACE(good);
    EXPECT_TRUE(IsNumberPattern(good));
  }
  // Literal letters may stand around the digits, as in "x0y" above, but not between them, as in
  // "0x0"; an unclosed quote also fails.
  for (const char* bad : {"", "F2", "N", "0,0", "0;0", "0%", "0.0.0", "0E+0", "0x0", "'0", "abc"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IsNumberPattern(bad));
  }
}

TEST(Number, IntegersExact) {
  EXPECT_EQ(FormatInteger(5, "00"), "05");
  EXPECT_EQ(FormatInteger(-7, "00"), "-07");
  EXPECT_EQ(FormatInteger(1234, "0.00"), "1234.00");
  EXPECT_EQ(FormatInteger(0, "0.##"), "0");
  // The magnitude of this value does not fit int64_t, so simply negating it would overflow.
  EXPECT_EQ(FormatInteger(std::numeric_limits<int64_t>::min(), "0"), "-9223372036854775808");
  // This is 2^53 + 1; a detour through double would print ...992.
  EXPECT_EQ(FormatInteger(9007199254740993, "0"), "9007199254740993");  // beyond double precision
}

TEST(Number, ShortestText) {
  struct Case {
    double v;
    const char* out;
  };
  // Plain digits end where the exponent form begins: 0.0001 stays plain but 1e-5 does not, and 15
  // whole digits stay plain but 1e15 does not. Exponents have at least two digits, and negative
  // zero loses its sign.
  const Case cases[] = {
      {1.0, "1"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e15, "1E+15"},
      {123456789012345.0, "123456789012345"},
      {1e-5, "1E-05"},
      {0.0001, "0.0001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "0"},
      {1.5e300, "1.5E+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(FormatInvariant(c.v), c.out);
  }
  EXPECT_EQ(FormatInvariantFloat(0.1f), "0.1");
  // Floats change to the exponent form earlier than doubles: seven digits stay plain, 1e7 does
  // not.
  EXPECT_EQ(FormatInvariantFloat(1e7f), "1E+07");
  EXPECT_EQ(FormatInvariantFloat(1234567.0f), "1234567");
}

TEST(Number, Parsing) {
  struct Case {
    const char* text;
    std::optional<double> v;
  };
  // Outer spaces are accepted, trailing text is not, and an overflow such as 1e999 gives no value
  // rather than infinity.
  const Case cases[] = {
      {"12.5", 12.5},        {" -3 ", -3.0},          {"+4e2", 400.0},        {".5", 0.5},
      {"1,5", std::nullopt}, {"abc", std::nullopt},   {"", std::nullopt},     {"inf", std::nullopt},
      {"nan", std::nullopt}, {"1e999", std::nullopt}, {"0x10", std::nullopt}, {"12.5abc", std::nullopt},
      {"+-1", std::nullopt}, {"-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDouble(c.text), c.v);
  }
  EXPECT_EQ(ParseInt("42"), 42);
  EXPECT_EQ(ParseInt(" -42 "), -42);
  EXPECT_EQ(ParseInt("9223372036854775807"), std::numeric_limits<int64_t>::max());
  // One above the maximum gives no value; it is neither clamped nor wrapped.
  EXPECT_EQ(ParseInt("9223372036854775808"), std::nullopt);
  EXPECT_EQ(ParseInt("1.0"), std::nullopt);
  EXPECT_EQ(ParseInt(""), std::nullopt);
}

}  // namespace
