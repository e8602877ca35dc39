// The four strict typed getters of the reader, on a JSON object and on its member table, and the
// in-place forms the readers use.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>

#include "model/ZvMembers.h"
#include "model/ZvProject.h"
#include "model/ZvReadFault.h"

namespace {

Json Obj(const char* valueJson) { return Json::parse(std::string("{\"k\":") + valueJson + "}"); }

// Reads "k" of o through every form of the getter and checks that they agree.
template <class T, class Get, class MemberGet, class Read>
T AllForms(const Json& o, T def, Get get, MemberGet memberGet, Read read) {
  const ZvMembers m(&o);
  const T viaObject = get(&o, "k", def);
  EXPECT_EQ(memberGet(m, "k", def), viaObject);
  T field = def;
  read(m, "k", field);
  EXPECT_EQ(field, viaObject);
  return viaObject;
}

int ReadI(const Json& o, int def) {
  return AllForms<int>(
      o, def, [](const Json* j, const char* k, int d) { return ZvProject::I(j, k, d); },
      [](const ZvMembers& j, ZvKey k, int d) { return ZvProject::I(j, k, d); },
      [](const ZvMembers& j, ZvKey k, int& f) { ZvProject::ReadI(j, k, f); });
}
std::string ReadS(const Json& o, const std::string& def) {
  return AllForms<std::string>(
      o, def, [](const Json* j, const char* k, const std::string& d) { return ZvProject::S(j, k, d); },
      [](const ZvMembers& j, ZvKey k, const std::string& d) { return ZvProject::S(j, k, d); },
      [](const ZvMembers& j, ZvKey k, std::string& f) { ZvProject::ReadS(j, k, f); });
}
float ReadF(const Json& o, float def) {
  return AllForms<float>(
      o, def, [](const Json* j, const char* k, float d) { return ZvProject::F(j, k, d); },
      [](const ZvMembers& j, ZvKey k, float d) { return ZvProject::F(j, k, d); },
      [](const ZvMembers& j, ZvKey k, float& f) { ZvProject::ReadF(j, k, f); });
}
bool ReadB(const Json& o, bool def) {
  return AllForms<bool>(
      o, def, [](const Json* j, const char* k, bool d) { return ZvProject::B(j, k, d); },
      [](const ZvMembers& j, ZvKey k, bool d) { return ZvProject::B(j, k, d); },
      [](const ZvMembers& j, ZvKey k, bool& f) { ZvProject::ReadB(j, k, f); });
}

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
      EXPECT_EQ(ReadI(o, 7), *c.want);
    } else {
      const ZvMembers m(&o);
      int field = 7;
      EXPECT_THROW(ZvProject::I(&o, "k", 7), ZvReadFault);
      EXPECT_THROW(ZvProject::I(m, "k", 7), ZvReadFault);
      EXPECT_THROW(ZvProject::ReadI(m, "k", field), ZvReadFault);
    }
  }
  EXPECT_EQ(ZvProject::I(nullptr, "k", 7), 7);
  EXPECT_EQ(ZvProject::I(ZvMembers(nullptr), "k", 7), 7);
  const Json arr = Json::array({1});
  EXPECT_EQ(ReadI(arr, 7), 7);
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
    EXPECT_EQ(ReadS(o, "def"), c.want);
  }
  EXPECT_EQ(ZvProject::S(nullptr, "k", "def"), "def");
  EXPECT_EQ(ReadS(Json::object(), "def"), "def");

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
    EXPECT_EQ(ReadF(o, 9.0f), c.want);
  }

  struct BCase {
    const char* json;
    bool want;
  };
  const BCase bools[] = {{"true", true}, {"false", false}, {"\"false\"", true}, {"0", true}, {"null", true}};
  for (const BCase& c : bools) {
    SCOPED_TRACE(c.json);
    const Json o = Obj(c.json);
    EXPECT_EQ(ReadB(o, true), c.want);
  }
}

// The member table finds every member of objects small and large (past its inline room), and
// nothing else; a member holding null is found as null.
TEST(Members, FindsEveryKeyOfSmallAndLargeObjects) {
  for (const int n : {0, 1, 7, 8, 127, 128, 129, 1000}) {
    SCOPED_TRACE(n);
    Json o = Json::object();
    for (int i = 0; i < n; ++i) o["key" + std::to_string(i)] = i;
    o["nothing"] = nullptr;
    const ZvMembers m(&o);
    for (int i = 0; i < n; ++i) {
      const std::string key = "key" + std::to_string(i);
      const Json* v = m.Find(ZvKey(key));
      ASSERT_NE(v, nullptr) << key;
      EXPECT_EQ(*v, i);
    }
    EXPECT_EQ(m.Find("key"), nullptr);
    EXPECT_EQ(m.Find(ZvKey("key" + std::to_string(n))), nullptr);
    EXPECT_EQ(m.Find(""), nullptr);
    ASSERT_NE(m.Find("nothing"), nullptr);
    EXPECT_TRUE(m.Find("nothing")->is_null());
  }
  const Json notAnObject = Json::array({"key0"});
  EXPECT_EQ(ZvMembers(&notAnObject).Find("key0"), nullptr);
}

}  // namespace
