// Read values and substitution: tables of replies, keys and expected displays and numbers.
#include "devices/ZvReadValue.h"

#include <gtest/gtest.h>

#include <optional>

#include "devices/ReadValueInput.h"
#include "support/FixtureFile.h"

namespace {

TEST(SubstValue, FillsPlaceholders) {
  struct Case {
    const char* text;
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {"{time}", "65.4", "01:05"},
      {"{time}", "3725", "1:02:05"},
      {"{time}", "59.5", "01:00"},  // rounds half up to a whole minute
      {"{time}", "59.4", "00:59"},
      {"{time}", "3599.5", "1:00:00"},  // rounding crosses into the hour form
      {"{time}", "3600", "1:00:00"},
      {"{time}", "3599.4", "59:59"},
      {"{time}", "-3", "00:00"},
      {"{time}", "abc", "00:00"},
      {"{time}", " 1e2 ", "01:40"},
      {"{time}", "NaN", "00:00"},
      {"t={time} / {time}", "5", "t=00:05 / 00:05"},
      {"{v}%", "40", "40%"},
      {"set {value} {v} {VALUE}", "7", "set 7 7 {VALUE}"},
      {"no braces", "7", "no braces"},
      {"", "7", ""},
      {"{value}", "", ""},
      // One pass over the template: an inserted value is never searched again.
      {"{value}", "{v}", "{v}"},
      {"{v}", "a{v}b", "a{v}b"},
      {"{value}", "a{v}b", "a{v}b"},
      {"<{v}|{value}>", "{value}{v}", "<{value}{v}|{value}{v}>"},
      {"{time} {v}", "{time}", "00:00 {time}"},
      {"{va{v}lue}", "x", "{vaxlue}"},
      {"{{v}}", "1", "{1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " <- " + c.value);
    EXPECT_EQ(ZvReadValue::SubstValue(c.text, c.value), c.want);
  }
}

TEST(ValueToPercent, RoundsAndClamps) {
  struct Case {
    const char* value;
    double lo, hi;
    std::optional<const char*> want;
  };
  const Case cases[] = {
      {"50", 0, 200, "25"},
      {"250", 0, 200, "100"},
      {"-5", 0, 200, "0"},
      {"50", 200, 0, "25"},
      {"0.5", 0, 1, "50"},
      {"5.", 0, 10, "50"},
      {".5", 0, 1, "50"},
      {" 1 ", 0, 4, "25"},
      {"0.125", 0, 1, "13"},
      {"abc", 0, 100, std::nullopt},
      {".", 0, 100, std::nullopt},
      {"+", 0, 100, std::nullopt},
      {"1e3", 0, 100, std::nullopt},
      {"", 0, 100, std::nullopt},
      {"  ", 0, 100, std::nullopt},
      {"50", 7, 7, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string pct = "junk";
    bool ok = ZvReadValue::ValueToPercent(c.value, c.lo, c.hi, &pct);
    EXPECT_EQ(ok, c.want.has_value());
    EXPECT_EQ(pct, c.want.value_or(""));
  }
}

TEST(ReadValue, DisplayCleaning) {
  struct Case {
    bool hex;
    std::string text, raw, want;
  };
  const Case cases[] = {
      {false, "VOL:35\\r\\n", "VOL:35\r\n", "VOL:35"},
      {false, "a\\tb\tc", "", "a b c"},
      {false, "x\\0y\\\\z\\x07", "", "x\\0y\\\\z\\x07"},  // other escapes stay as written
      {false,
       std::string("a\x01\x7F"
                   "b",
                   4),
       "", "ab"},
      {false, "", std::string("\xFF\x00\x10", 3), "FF 00 10"},
      {true, "41 42 43", "", "ABC"},
      {true, "01 02 FF", "", "1 2 255"},
      {true, "4G", "", "4G"},
      {true, "414", "", "414"},                      // a lone last digit leaves the text
      {true, "41:4-2,4 3", "", "ABC"},               // separators also between the two digits of a pair
      {true, "", std::string("\x41\x42", 2), "AB"},  // the hex form of the bytes, read back
      {true, "C3 28", "", "\xEF\xBF\xBD("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ZvReadValue::ParseReadValue(c.hex, c.text, c.raw), c.want);
  }
}

TEST(ReadValue, NumberPieces) {
  struct Case {
    const char* text;
    std::optional<double> whole, first;
  };
  const Case cases[] = {
      {"35", 35, 35},
      {"=: 35%", 35, 35},
      {"12.5V", 12.5, 12.5},
      {"5.", 5, 5},
      {".5", 0.5, 0.5},
      {"-3", -3, -3},
      {".", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"1e5", std::nullopt, 1},
      {"V", std::nullopt, std::nullopt},
      {"12 V", 12, 12},
      {"12VV", std::nullopt, 12},
      {"20度", 20, 20},
      {"a-12.5.3V", std::nullopt, -12.5},
      {"x.5", std::nullopt, 0.5},
      {"+-7", std::nullopt, -7},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto w = ZvReadValue::IsWholeNumber(c.text);
    EXPECT_EQ(w.found, c.whole.has_value());
    if (c.whole) {
      EXPECT_DOUBLE_EQ(w.value, *c.whole);
    }
    auto f = ZvReadValue::ExtractFirstNumber(c.text);
    EXPECT_EQ(f.found, c.first.has_value());
    if (c.first) {
      EXPECT_DOUBLE_EQ(f.value, *c.first);
    }
  }
  for (const char* t : {"nan", " -NaN ", "inf", "+Inf %", "Infinity", "-inf%"}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(ZvReadValue::IsNonFiniteToken(t));
  }
  for (const char* t : {"in", "-infinity", "nanx", "%"}) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(ZvReadValue::IsNonFiniteToken(t));
  }
}

TEST(ReadValue, ReadNumberByKey) {
  struct Case {
    std::string text, key, regex;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"VOL:35\\r\\n", "", "", 35},
      {"VOL:35%;MUTE:0", "VOL:{value}", "", 35},
      {"VOL: 35%;MUTE:0", "VOL:{value}", "", std::nullopt},  // a template is final
      {"VOL: 35%;MUTE:0", "VOL:{value};", "", 35},
      {"vol:35", "VOL:{VALUE}", "", 35},  // tag and prefix ignore case
      {"12.5V", "{value}V", "", 12.5},
      {"ab 7V", "{value}V", "", 7},
      {"ab 7", "{value}V", "", std::nullopt},  // no first-number fallback
      {"A=nan;B=2", "A={value}", "", 0},
      {"temp=-4.5", "temp", "", 4.5},  // a plain key never reads a sign
      {"TEMP 21.5 C", "temp", "", 21.5},
      {"x=1 t42", "t(\\d+)", "", 42},   // a key with regex characters
      {"x=1 T42", "t(\\d+)", "", 42},   // ignoring case
      {"x=9 y", "nokey", "y(\\d)", 9},  // plain key misses: readRegex, then first number
      {"x=9 y5", "nokey", "y(\\d)", 5},
      {"x=9", "bad(", "", 9},     // broken pattern: first number
      {"a 3 b", "", "(z)?b", 3},  // group 1 not taking part: whole match "b" has none
      {"", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " | " + c.key + " | " + c.regex);
    auto n = ZvReadValue::ParseReadNumber(c.text, "", false, c.key, c.regex);
    EXPECT_EQ(n.found, c.want.has_value());
    if (c.want) {
      EXPECT_DOUBLE_EQ(n.value, *c.want);
    }
  }
}

TEST(ReadValue, Resolve) {
  struct Case {
    const char* name;
    std::string text;
    ZvReadSpec how;
    std::string wantText;
    std::optional<float> wantVal, wantSpan;
  };
  auto how = [](std::string key, bool want, double rmin = 0, double rmax = 0, bool inv = false, bool toInt = false,
                double cmin = 0, double cmax = 100, std::string span = "") {
    ZvReadSpec s;
    s.readKey = std::move(key);
    s.wantNumber = want;
    s.readMin = rmin;
    s.readMax = rmax;
    s.invert = inv;
    s.readInt = toInt;
    s.ctlMin = cmin;
    s.ctlMax = cmax;
    s.readSpanKey = std::move(span);
    return s;
  };
  const Case cases[] = {
      {"label shows text, no value", "VOL:35\\r\\n", how("", false), "VOL:35", {}, {}},
      {"slider without key", "VOL:35\\r\\n", how("", true), "VOL:35", 35.f, {}},
      {"key shows the number", "VOL:35.25%;M", how("VOL:{value}", true), "35.25", 35.25f, {}},
      {"0.### rounds", "v=1.23456", how("v={value}", false), "1.235", {}, {}},
      {"readInt", "v=3.9", how("v={value}", true, 0, 0, false, true), "3", 3.f, {}},
      {"readInt negative", "v=-3.9", how("v={value}", true, 0, 0, false, true, -10, 10), "-3", -3.f, {}},
      {"scaling", "25", how("", true, 0, 100, false, false, 0, 1000), "25", 250.f, {}},
      {"scaling inverted", "25", how("", true, 0, 100, true, false, 0, 1000), "25", 750.f, {}},
      {"invert without scaling", "30", how("", true, 5, 5, true), "30", 70.f, {}},
      {"clamped", "250", how("", true), "250", 100.f, {}},
      {"text template", "NAME:abc;X", how("NAME:{value}", true), "abc", {}, {}},
      {"span replaces max", "P:50;MAX:500", how("P:{value}", true, 0, 0, false, false, 0, 100, "MAX:{value}"), "50",
       50.f, 500.f},
      {"span scales", "P:50;MAX:200", how("P:{value}", true, 0, 100, false, false, 0, 100, "MAX:{value}"), "50", 100.f,
       200.f},
      {"span zero gives none",
       "P:50;MAX:0",
       how("P:{value}", true, 0, 0, false, false, 0, 100, "MAX:{value}"),
       "50",
       50.f,
       {}},
      {"span negative gives none",
       "P:50;MAX:-5",
       how("P:{value}", true, 0, 0, false, false, 0, 100, "MAX:{value}"),
       "50",
       50.f,
       {}},
      {"span by its prefix as a plain key", "P:50;MAX= 300",
       how("P:{value}", true, 0, 0, false, false, 0, 100, "MAX={value}"), "50", 50.f, 300.f},
      {"nothing found", "none here", how("v={value}", true), "none here", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ZvReadValue::ResolveReadValue(c.text, "", c.how);
    EXPECT_EQ(r.text, c.wantText);
    EXPECT_EQ(r.hasVal, c.wantVal.has_value());
    EXPECT_FLOAT_EQ(r.val, c.wantVal.value_or(0.f));
    EXPECT_EQ(r.hasSpan, c.wantSpan.has_value());
    EXPECT_FLOAT_EQ(r.span, c.wantSpan.value_or(0.f));
  }
}

TEST(ReadValue, HexRepliesAndMapping) {
  ZvReadSpec s;
  s.hexConv = true;
  s.wantNumber = true;
  auto r = ZvReadValue::ResolveReadValue("33 35", "", s);  // "35" in ASCII
  EXPECT_EQ(r.text, "35");
  EXPECT_TRUE(r.hasVal);
  EXPECT_FLOAT_EQ(r.val, 35.f);
  EXPECT_FLOAT_EQ(ZvReadValue::MapReadValue(5, 0, 10, 100, 0, false), 50.f);  // reversed range
  EXPECT_FLOAT_EQ(ZvReadValue::MapReadValue(-1, 0, 0, 0, 100, false), 0.f);
}

TEST(ReadValue, EmptyPrefixTemplateOnALongReplyEnds) {
  // One candidate per position: the ends are found once, so this finishes quickly (no time is
  // asserted; a quadratic search would make the test run for minutes).
  std::string body(4u << 20, 'x');
  body += " 7V";
  auto n = ZvReadValue::ParseByTemplateOnly(body, "{value}V");
  EXPECT_TRUE(n.found);
  EXPECT_DOUBLE_EQ(n.value, 7);
  auto none = ZvReadValue::ParseByTemplateOnly(std::string(4u << 20, 'x') + "V", "{value}V");
  EXPECT_FALSE(none.found);
  auto field = ZvReadValue::ParseByTemplateOnly(std::string(4u << 20, 'y') + ";8", "{value}");
  EXPECT_TRUE(field.found);
  EXPECT_DOUBLE_EQ(field.value, 8);
}

// Candidates that end at the same place are checked together: a long run of what the number
// check skips (separators, white space) or reads to its end (digits) costs one pass, not one pass
// per start (no time is asserted; a search that rescans runs for minutes on these).
TEST(ReadValue, LongRunsBeforeTheValueAreReadOnce) {
  const size_t n = 4u << 20;
  std::string ideographic;
  for (size_t i = 0; i < n / 3; ++i) ideographic += "\u3000";
  struct Case {
    const char* name;
    std::string text;
    const char* key;
    std::optional<double> number;
    std::optional<std::string> text_;
  };
  const Case cases[] = {
      {"separators, then a word", std::string(n, ':') + "x 5", "{value}", 5, std::string(n, ':') + "x"},
      {"equals signs, then the next field", std::string(n, '=') + "x;-2.5", "{value}", -2.5, std::string(n, '=') + "x"},
      {"spaces before the suffix", std::string(n, ' ') + "x 5V", "{value}V", 5, "x 5"},
      {"tabs, a unit and per cent", std::string(n, '\t') + "q\t7 %V", "{value}V", 7, "q\t7 %"},
      {"digits broken by a letter", std::string(n, '1') + "x1", "{value}", 1, std::string(n, '1') + "x1"},
      {"wide spaces", ideographic + "x 8V", "{value}V", 8, "x 8"},
      {"white space only", std::string(n, ' ') + "V", "{value}V", std::nullopt, std::nullopt},
      {"separators only", std::string(n, ':'), "{value}", std::nullopt, std::string(n, ':')},
      {"a prefix on each byte", std::string(n, 'a'), "a{value}", std::nullopt, std::string(n - 1, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto number = ZvReadValue::ParseByTemplateOnly(c.text, c.key);
    EXPECT_EQ(number.found, c.number.has_value());
    if (c.number) {
      EXPECT_DOUBLE_EQ(number.value, *c.number);
    }
    auto text = ZvReadValue::ParseTextByTemplateOnly(c.text, c.key);
    EXPECT_EQ(text.found, c.text_.has_value());
    // Compared by length and head, so a failure does not print megabytes.
    EXPECT_EQ(text.text.size(), c.text_.value_or("").size());
    EXPECT_EQ(text.text.substr(0, 16), c.text_.value_or("").substr(0, 16));
  }
}

// A span key with nothing before "{value}" on a reply that is one long field of ':', as the fuzzer
// sent it: 64 KiB took 48 s when each start rescanned the run.
TEST(ReadValue, FoundEmptyPrefixOnARunOfSeparators) {
  const ReadValueInput in =
      ParseReadValueInput(ReadFixture("devices/fixtures/empty_prefix_on_a_run_of_separators.bin"));
  ASSERT_EQ(in.how.readSpanKey, "{value}");
  ASSERT_EQ(in.raw, std::string(32768, ':'));
  const ZvReadResult r = ZvReadValue::ResolveReadValue(in.text, in.raw, in.how);
  EXPECT_FALSE(r.hasSpan);
  EXPECT_EQ(r.text, ZvReadValue::ParseReadValue(in.how.hexConv, in.text, in.raw));
}

// A value full of placeholders (an "evt" value of 30 KB) gives a command of the value's size, not
// one that grows with the square of the copies.
TEST(SubstValue, GrowsLinearlyWithTheValue) {
  std::string value;
  for (int i = 0; i < 10000; ++i) value += "{v}";
  EXPECT_EQ(ZvReadValue::SubstValue("{value}", value), value);
  EXPECT_EQ(ZvReadValue::SubstValue("[{v}][{value}]", value).size(), 2 * value.size() + 4);
}

TEST(ReadValue, LongKeyPrefixOnALongReplyIsLinear) {
  // A 100-byte prefix that almost matches everywhere: a search that restarts at every position
  // costs reply length x prefix length (seconds per widget per poll at 16 MiB).
  std::string body(16u << 20, 'a');
  const std::string prefix = std::string(99, 'a') + "b";
  EXPECT_FALSE(ZvReadValue::ParseByTemplateOnly(body, prefix + "{value}").found);
  body.replace(body.size() - 8, 8, "b42;aaaa");
  auto n = ZvReadValue::ParseByTemplateOnly(body, prefix + "{value}");
  EXPECT_TRUE(n.found);
  EXPECT_DOUBLE_EQ(n.value, 42);
  ZvReadSpec how;
  how.readKey = std::string(99, 'A') + "B{value};";  // letters in the other case
  how.wantNumber = true;
  how.ctlMax = 100;
  auto r = ZvReadValue::ResolveReadValue(body, body, how);
  EXPECT_EQ(r.text, "42");
  EXPECT_FLOAT_EQ(r.val, 42.f);
}

TEST(ReadValue, FieldEnd) {
  EXPECT_EQ(ZvReadValue::FieldEnd("ab;cd", 0), 2u);
  EXPECT_EQ(ZvReadValue::FieldEnd("ab;cd", 3), 5u);
  EXPECT_EQ(ZvReadValue::FieldEnd("a|b c,d", 2), 3u);
  EXPECT_EQ(ZvReadValue::FieldEnd("", 0), 0u);
}

}  // namespace
