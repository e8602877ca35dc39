// The four strict typed getters of the reader.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>

#include "model/ZvProject.h"
#include "model/ZvReadFault.h"

namespace {

Json Obj(const char* valueJson) { return Json::parse(std::string("{\"k\":") + valueJson + "}"); }

TEST(Getters, IntegerRoundsTiesToEvenThenChecksRange) {
  struct Case {
    const char* json;
    std::optional<int> want;  // none = the read fails
  };
  const Case cases[] = {
      {"1280.5", 1280},
      {"1281.5", 1282},
      {"-2.5", -2},
      {"\"1280\"", 7},
      {"true", 7},
      {"null", 7},
      {"{}", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"2147483647.4", 2147483647},
      {"2147483647.5", std::nullopt},  // rounds to 2^31 first
      {"-2147483648.5", -2147483648},  // ties to even stays in range
      {"1e300", std::nullopt},
      {"18446744073709551615", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Json o = Obj(c.json);
    if (c.want) {
      EXPECT_EQ(ZvProject::I(&o, "k", 7), *c.want);
    } else {
      EXPECT_THROW(ZvProject::I(&o, "k", 7), ZvReadFault);
    }
  }
  EXPECT_EQ(ZvProject::I(nullptr, "k", 7), 7);
  const Json arr = Json::array({1});
  EXPECT_EQ(ZvProject::I(&arr, "k", 7), 7);
}

TEST(Getters, TextFloatBool) {
  struct SCase {
    const char* json;
    const char* want;
  };
  const SCase texts[] = {
      {"\"x\"", "x"},
      {"5", "5"},
      {"-5", "-5"},
      {"1.5", "1.5"},
      {"true", "True"},
      {"false", "False"},
      {"{\"a\":1}", "{\"a\":1}"},
      {"[1,2]", "[1,2]"},
      {"null", "def"},
      {"\"\"", ""},
  };
  for (const SCase& c : texts) {
    SCOPED_TRACE(c.json);
    const Json o = Obj(c.json);
    EXPECT_EQ(ZvProject::S(&o, "k", "def"), c.want);
  }
  EXPECT_EQ(ZvProject::S(nullptr, "k", "def"), "def");

  struct FCase {
    const char* json;
    float want;
  };
  const float inf = INFINITY;
  const FCase floats[] = {
      {"1", 1.0f},
      {"0.1", 0.1f},
      {"1e39", inf},
      {"-1e39", -inf},
      {"\"1\"", 9.0f},
      {"true", 9.0f},
      {"3.4028235e38", FLT_MAX},  // just above the largest float, rounds down to it
      {"3.4028236e38", inf},
  };
  for (const FCase& c : floats) {
    SCOPED_TRACE(c.json);
    const Json o = Obj(c.json);
    EXPECT_EQ(ZvProject::F(&o, "k", 9.0f), c.want);
  }

  struct BCase {
    const char* json;
    bool want;
  };
  const BCase bools[] = {{"true", true}, {"false", false}, {"\"false\"", true}, {"0", true}, {"null", true}};
  for (const BCase& c : bools) {
    SCOPED_TRACE(c.json);
    const Json o = Obj(c.json);
    EXPECT_EQ(ZvProject::B(&o, "k", true), c.want);
  }
}

}  // namespace
