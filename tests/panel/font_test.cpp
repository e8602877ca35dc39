// Font service: family resolution against injected platform answers, sizes, ink centring, diagnostics.
#include "panel/kit/ZvFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/PlatformLog.h"
#include "platform/ui/UiText.h"

namespace {

// A font whose ink spans -0.1 px .. 0.8 px for every character except the blank.
class FakeFace : public ZvFontFace {
 public:
  // Ids start at 1 and are not reused, so a new face placed at the address of a freed one still
  // differs from it by InstanceId.
  FakeFace(std::string name, int size, float lineHeight, float ascent)
      : _name(std::move(name)), _size(size), _lineHeight(lineHeight), _ascent(ascent), _id(++_nextId) {}
  std::string Name() const override { return _name; }
  int Size() const override { return _size; }
  float LineHeight() const override { return _lineHeight; }
  float Ascent() const override { return _ascent; }
  uint64_t InstanceId() const override { return _id; }
  void Prepare(std::u16string_view, int, ZvFontStyle) override { ++prepares; }
  // Extents are bottom and top measured from the baseline, scaled by px: at 20 px an ordinary
  // character spans -2 to 16, and the underscore -6 to -4, wholly below the baseline. A blank
  // reports an empty extent, while the question mark reports that nothing is known; the code under
  // test has to cope with both.
  std::optional<ZvInkExtent> InkOf(char16_t ch, int px, ZvFontStyle) override {
    ++inkQueries;
    if (ch == u' ') return ZvInkExtent{0, 0};
    if (ch == u'?') return std::nullopt;
    if (ch == u'_') return ZvInkExtent{-0.3f * px, -0.2f * px};
    return ZvInkExtent{-0.1f * px, 0.8f * px};
  }
  int prepares = 0, inkQueries = 0;

 private:
  std::string _name;
  int _size;
  float _lineHeight, _ascent;
  uint64_t _id;
  static inline uint64_t _nextId = 0;
};

// Platform answers chosen per test: the OS family list, which aliases the platform matches to an
// installed family (and which family), and which embedded fonts the app carries.
class FakeFacts : public ZvFontFacts {
 public:
  // No value stands for a font list that cannot be read, which is a different answer from an empty
  // list.
  std::optional<std::vector<std::string>> os;
  std::map<std::string, std::string> aliases;  // alias -> installed family it stands for
  std::set<std::string> embedded;
  // Keeps each request in order, repeats and misses included, so tests can check which names got
  // this far and how often.
  std::vector<std::string> embeddedAsked;
  std::string kind = "linux";

  std::optional<std::vector<std::string>> OsFontNames() override { return os; }
  bool PlatformMatches(const std::string& alias) override { return aliases.count(alias) > 0; }
  // Only the first family decides the face, after going through the alias map: "serif" mapped to
  // "DejaVu Serif" yields a face with the latter name. A list of several families gets the
  // "shared:" prefix, which lets a test tell by name that the font was made from a list.
  ZvFontRef MakeOsFont(const std::vector<std::string>& families, int size) override {
    if (families.empty()) return nullptr;
    auto it = aliases.find(families.front());
    std::string own = it != aliases.end() ? it->second : families.front();
    if (families.size() > 1) own = "shared:" + own;
    return std::make_shared<FakeFace>(own, size, 40, 30);
  }
  // The name is recorded before the lookup, so a miss leaves a trace too.
  ZvFontRef LoadEmbedded(const std::string& name) override {
    embeddedAsked.push_back(name);
    return embedded.count(name) ? std::make_shared<FakeFace>(name, 32, 40, 30) : nullptr;
  }
  ZvFontRef BuiltinDefault() override { return std::make_shared<FakeFace>("builtin", 32, 40, 30); }
  std::string PlatformKind() override { return kind; }
};

// Collects the platform log while a test runs.
class LogCapture {
 public:
  // The sink holds a pointer to this object, so the destructor has to remove it before the members
  // go. The lock covers log calls that arrive on another thread.
  LogCapture() {
    platform::SetLogSink([this](platform::LogLevel level, std::string_view text) {
      std::lock_guard lock(_mu);
      lines.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { platform::SetLogSink({}); }
  // Matches on the exact level but on any part of the text, so callers can leave out the parts of
  // a line that vary.
  bool Has(platform::LogLevel level, const std::string& part) {
    std::lock_guard lock(_mu);
    for (const auto& [l, t] : lines)
      if (l == level && t.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::pair<platform::LogLevel, std::string>> lines;

 private:
  std::mutex _mu;
};

// Puts the fake answers in force and hands them back, so a test can still fill in the embedded
// set. That has to happen before the first lookup, because misses are remembered.
std::shared_ptr<FakeFacts> Install(std::optional<std::vector<std::string>> os,
                                   std::map<std::string, std::string> aliases = {}) {
  auto facts = std::make_shared<FakeFacts>();
  facts->os = std::move(os);
  facts->aliases = std::move(aliases);
  ZvFont::SetFacts(facts);
  return facts;
}

class ZvFontTest : public testing::Test {
 protected:
  // Takes the fake answers away after each test, so that the next one does not resolve against
  // them.
  void TearDown() override { ZvFont::SetFacts(nullptr); }
};

const std::vector<std::string> kLinuxFonts = {"DejaVu Sans",           "DejaVu Sans Mono",   "DejaVu Serif",
                                              "Droid Sans Fallback",   "Noto Sans CJK SC",   "Noto Serif CJK SC",
                                              "Noto Sans Mono CJK SC", "WenQuanYi Micro Hei"};
const std::vector<std::string> kTabletFonts = {"Roboto", "Noto Sans CJK SC", "Noto Serif", "Droid Sans Mono",
                                               "Cutive Mono"};

struct Resolution {
  const char* key;
  const char* font;  // the resolved font's own name
  // Checked by comparing pointers with ZvFont::Shared(), not by name, since another lookup may
  // well give a font with the same name.
  bool shared;       // fell back to the shared font
};

// With a readable font list, installed names come before platform aliases: "sans-serif" stands for
// DejaVu Sans here, yet "arial" ends at Droid Sans Fallback because one of its candidates is
// contained in that listed name.
TEST_F(ZvFontTest, ResolvesFamiliesOnALinuxMachine) {
  Install(kLinuxFonts, {{"sans-serif", "DejaVu Sans"}, {"serif", "DejaVu Serif"}});
  const Resolution table[] = {
      {"notosanssc", "Noto Sans CJK SC", false},  // candidate, exact name
      {"yahei-l", "Noto Sans CJK SC", false},     // third candidate
      {"songti", "Noto Serif CJK SC", false},
      {"arial", "Droid Sans Fallback", false},  // candidate "Droid Sans" contained in a listed name
      {"times", "Noto Serif CJK SC", false},    // "Noto Serif" contained
      {"consola", "DejaVu Sans Mono", false},   // Mono keyword, no CJK filter for Latin keys
      {"frob", "Droid Sans Fallback", false},   // unknown key: Sans keywords, CJK-looking names only
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.key);
    ZvFontRef font = ZvFont::Of(row.key);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Name(), row.font);
    EXPECT_EQ(font == ZvFont::Shared(), row.shared);
    // The same pointer has to come back, not just an equal font, because MakeOsFont builds a new
    // face on each call.
    EXPECT_EQ(ZvFont::Of(row.key), font);  // cached
  }
  EXPECT_EQ(ZvFont::Shared()->Name(), "shared:Noto Sans CJK SC");  // the installed names of the list
}

TEST_F(ZvFontTest, ResolvesFamiliesOnATablet) {
  LogCapture log;
  Install(kTabletFonts, {{"sans-serif", "Roboto"}, {"serif", "Noto Serif"}});
  const Resolution table[] = {
      {"times", "Noto Serif", false},       // second candidate, exact
      {"frob", "Noto Sans CJK SC", false},  // outside the table: Sans keywords with the CJK filter
      {"arial", "Roboto", false},           {"kaiti", "Noto Serif", false},  // no serif CJK font: the "serif" alias
      {"heiti", "Noto Sans CJK SC", false}, {"consola", "Droid Sans Mono", false},  // candidate
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.key);
    ZvFontRef font = ZvFont::Of(row.key);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Name(), row.font);
    EXPECT_EQ(font == ZvFont::Shared(), row.shared);
  }
  // The log line tells the two routes apart: a listed font appears by its name alone, while an
  // alias is followed by the font it led to in brackets, as in serif(Noto Serif).
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字体族 times → Noto Serif（设备字体 5 个）"));
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字体族 kaiti → serif(Noto Serif)（设备字体 5 个）"));
}

// Without a font list the platform is asked about names one by one: first the alias of the
// family's class, then the family's candidates. For "arial" the alias "sans-serif" is unknown,
// "Roboto" matches and leads to DejaVu Sans. When nothing matches, the shared font is used, which
// is the built-in one here as there are no installed names to make it from.
TEST_F(ZvFontTest, FailingAliasesFallToCandidatesThenTheSharedFont) {
  LogCapture log;
  // The OS list cannot be read; the platform knows only two names.
  auto facts = Install(std::nullopt, {{"monospace", "DejaVu Sans Mono"}, {"Roboto", "DejaVu Sans"}});
  const Resolution table[] = {
      {"consola", "DejaVu Sans Mono", false},  // platform alias of Mono
      {"arial", "DejaVu Sans", false},         // "sans-serif" fails, candidate "Roboto" matches
      {"arialn", "DejaVu Sans", false},
      {"notosanssc", "builtin", true},
      {"songti", "builtin", true},
      {"frob", "builtin", true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.key);
    ZvFontRef font = ZvFont::Of(row.key);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Name(), row.font);
    EXPECT_EQ(font == ZvFont::Shared(), row.shared);
  }
  // An unreadable list reaches callers as an empty one, which is also why the log lines count 0
  // fonts.
  EXPECT_TRUE(ZvFont::OsFonts().empty());
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字体族 songti → (回退共享字体)（设备字体 0 个）"));
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字体族 arial → Roboto(DejaVu Sans)（设备字体 0 个）"));

  std::string report = ZvFont::DebugReport();
  // The space after the key matters: without it the line for "arialn" would also satisfy the
  // search for "arial".
  for (const auto& fam : ZvFont::Families) EXPECT_NE(report.find("\n  " + fam.key + " "), std::string::npos) << fam.key;
  // Keys are padded to ten characters before the arrow, so "songti" is followed by four spaces of
  // padding and one separator.
  EXPECT_NE(report.find("  songti     → builtin   ← 回退共享字体（该族没生效）\n"), std::string::npos);
  EXPECT_NE(report.find("  consola    → DejaVu Sans Mono\n"), std::string::npos);
}

// A bold request looks for an embedded face named with "-bold" first. If there is one, realBold is
// set and StyleFor leaves bold out of the style, as the face already has it; otherwise bold stays
// in the style and is synthesised. Italic is synthesised in either case.
TEST_F(ZvFontTest, EmbeddedFontsAndBoldFaces) {
  auto facts = Install(kTabletFonts, {{"sans-serif", "Roboto"}});
  facts->embedded = {"notosanssc", "yahei-bold", "songti"};
  struct Case {
    const char* key;
    bool bold, italic;
    const char* font;
    bool realBold;
    ZvFontStyle style;
  };
  const Case cases[] = {
      {"", false, false, "notosanssc", false, ZvFontStyle::Normal},    // empty key: embedded default, no OS pick
      {"", true, false, "notosanssc", false, ZvFontStyle::Bold},       // no "-bold" face: synthetic bold
      {"yahei", true, true, "yahei-bold", true, ZvFontStyle::Italic},  // real bold, italic still synthesised
      {"yahei", true, false, "yahei-bold", true, ZvFontStyle::Normal},
      {"yahei", false, true, "Noto Sans CJK SC", false, ZvFontStyle::Italic},
      {"songti", true, true, "songti", false, ZvFontStyle::BoldAndItalic},
      {"songti", false, false, "songti", false, ZvFontStyle::Normal},  // embedded family beats the OS
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.key << "' bold " << c.bold << " italic " << c.italic);
    // Starts at the opposite of the expected value, so the check passes only if Of writes the
    // result in both directions.
    bool realBold = !c.realBold;
    ZvFontRef font = ZvFont::Of(c.key, c.bold, &realBold);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Name(), c.font);
    EXPECT_EQ(realBold, c.realBold);
    EXPECT_EQ(ZvFont::StyleFor(c.bold, c.italic, realBold), c.style);
  }
  EXPECT_TRUE(ZvFont::IsEmbedded(ZvFont::Of("songti").get()));
  EXPECT_FALSE(ZvFont::IsEmbedded(ZvFont::Of("yahei").get()));
  // Misses are remembered: each resource name is asked for once.
  std::set<std::string> unique(facts->embeddedAsked.begin(), facts->embeddedAsked.end());
  EXPECT_EQ(unique.size(), facts->embeddedAsked.size());

  // Without embedded fonts an empty key is the shared font, bold or not.
  Install(kTabletFonts);
  // Set to true beforehand to show that Of clears it when it falls back to the shared font. The
  // result also relies on the new Install dropping the fonts resolved under the earlier one.
  bool realBold = true;
  EXPECT_EQ(ZvFont::Of("", true, &realBold), ZvFont::Shared());
  EXPECT_FALSE(realBold);
}

// Keys with path separators, a NUL or only dots must not be handed to the embedded loader, yet Of
// still has to give a usable font for them. Asking for bold also covers the name with the "-bold"
// suffix.
TEST_F(ZvFontTest, OnlyPlainKeysReachTheFontsFolder) {
  auto facts = Install(kTabletFonts, {{"sans-serif", "Roboto"}});
  facts->embedded = {"notosanssc"};
  for (const char* key : {"../notosanssc", "a/b", "a\\b", ".", ".."}) {
    SCOPED_TRACE(key);
    bool realBold = false;
    ZvFontRef font = ZvFont::Of(key, true, &realBold);
    ASSERT_TRUE(font);
    EXPECT_FALSE(ZvFont::IsEmbedded(font.get()));
  }
  // The explicit length keeps the NUL inside the string; built from the literal alone it would end
  // after "x" and be an ordinary key.
  EXPECT_EQ(ZvFont::LoadEmbedded(std::string("x\0y", 3)), nullptr);
  for (const auto& asked : facts->embeddedAsked) {
    SCOPED_TRACE(asked);
    // The length of 3 is needed here too, so that the NUL is among the characters searched for.
    EXPECT_EQ(asked.find_first_of(std::string("/\\\0", 3)), std::string::npos);
    EXPECT_NE(asked, ".");
    EXPECT_NE(asked, "..");
  }
}

// EmScale is size divided by line height, used only above 0.5 and capped at 1; otherwise it is 1.
// PadSize multiplies the design size by it, rounds halves to even and gives at least 6: 30 * 32 /
// 40 = 24, while 3 * 0.8 = 2.4 becomes 6.
TEST_F(ZvFontTest, SizeRules) {
  struct Case {
    int size;
    float lineHeight, designPx;
    float em;
    int pad;
  };
  const Case cases[] = {
      {32, 40, 30, 0.8f, 24},  // ratio 0.8
      {32, 80, 30, 1, 30},     // ratio 0.4: not trusted, 1
      {32, 64, 30, 1, 30},     // exactly 0.5 is not above it
      {32, 20, 30, 1, 30},     // capped at 1
      {32, 0, 30, 1, 30},      // no line height
      {0, 40, 30, 1, 30},      // no size
      {32, 40, 3, 0.8f, 6},    // at least 6
      {32, 32, 12.5f, 1, 12},  // halves to even
      {32, 32, 13.5f, 1, 14}, {32, 40, 7.5f, 0.8f, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << "/" << c.lineHeight << " at " << c.designPx);
    FakeFace font("f", c.size, c.lineHeight, 30);
    EXPECT_FLOAT_EQ(ZvFont::EmScale(&font), c.em);
    EXPECT_EQ(ZvFont::PadSize(&font, c.designPx), c.pad);
  }
  // A null font counts as scale 1, so only the rounding and the minimum of 6 apply.
  EXPECT_FLOAT_EQ(ZvFont::EmScale(nullptr), 1);
  EXPECT_EQ(ZvFont::PadSize(nullptr, 3), 6);
  EXPECT_EQ(ZvFont::PadSize(nullptr, 20), 20);
}

// Worked through for 20 px on a 32 px font with line height 40 and ascent 30: the scale is 0.625,
// so half the line box is 12.5 and the ascent 18.75. With the ink centre at 7, the bias is 12.5 +
// 7 - 18.75 = 0.75.
TEST_F(ZvFontTest, InkCentring) {
  auto facts = Install(kTabletFonts);
  facts->embedded = {"songti"};
  auto os = std::make_shared<FakeFace>("os", 32, 40, 30);
  ZvFontRef embedded = ZvFont::Of("songti");
  struct Case {
    ZvFontFace* font;
    const char* text;
    float size;
    float ink, bias;
  };
  // Ink -0.1..0.8 px: centre 0.35 px. The line box scaled from the font's size (s = px/32): the
  // ink centre c minus half of ascent s*A less descent s*(L - A), the same for every font.
  const Case cases[] = {
      {os.get(), "字", 20, 7, 12.5f + 7 - 18.75f},
      {os.get(), "", 20, 7, 12.5f + 7 - 18.75f},            // measured as "字"
      {os.get(), "\n\n", 20, 7.2f, 12.5f + 7.2f - 18.75f},  // no ink: 0.36 px
      {os.get(), "a b", 5, 2.8f, 5 + 2.8f - 7.5f},          // px at least 8; blank ignored
      {os.get(), "_x", 20, 5, 12.5f + 5 - 18.75f},          // extents combine: -6..16
      {os.get(), "?\t", 20, 7.2f, 12.5f + 7.2f - 18.75f},   // no information counts as no ink
      {embedded.get(), "字", 20, 7, 12.5f + 7 - 18.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "' at " << c.size);
    // VCenterBias gets the fractional size and does this step itself, whereas InkCenterAbove takes
    // whole pixels. The minimum applies to the line box as well: size 5 is measured as 8, which
    // gives half a box of 5 and an ascent of 7.5.
    int px = std::max(int(c.size), 8);
    EXPECT_NEAR(ZvFont::InkCenterAbove(c.font, c.text, px, ZvFontStyle::Normal), c.ink, 1e-4);
    EXPECT_NEAR(ZvFont::VCenterBias(c.font, c.text, c.size, ZvFontStyle::Normal), c.bias, 1e-4);
  }
  EXPECT_FLOAT_EQ(ZvFont::InkCenterAbove(nullptr, "字", 20, ZvFontStyle::Normal), 7.2f);
  EXPECT_EQ(ZvFont::VCenterBias(nullptr, "字", 20, ZvFontStyle::Normal), 0);
  // A size of 0 would make the scale px / size meaningless, so the bias is 0, as for a null font.
  FakeFace sizeless("z", 0, 40, 30);
  EXPECT_EQ(ZvFont::VCenterBias(&sizeless, "字", 20, ZvFontStyle::Normal), 0);

  // Extents are cached per font, size, style and character.
  auto fresh = std::make_shared<FakeFace>("fresh", 32, 40, 30);
  ZvFont::InkCenterAbove(fresh.get(), "字字", 20, ZvFontStyle::Normal);
  ZvFont::InkCenterAbove(fresh.get(), "字", 20, ZvFontStyle::Normal);
  // One query serves the repeated character in the first call and the whole second call. Changing
  // the style and then the size costs one query each, which makes the 3 checked below.
  EXPECT_EQ(fresh->inkQueries, 1);
  ZvFont::InkCenterAbove(fresh.get(), "字", 20, ZvFontStyle::Bold);
  ZvFont::InkCenterAbove(fresh.get(), "字", 21, ZvFontStyle::Normal);
  EXPECT_EQ(fresh->inkQueries, 3);
}

TEST_F(ZvFontTest, DiagnosticsTexts) {
  LogCapture log;
  std::vector<std::string> nine = kLinuxFonts;
  // The report puts eight names on a row, so a ninth is needed to show the row break and the comma
  // that opens the next row.
  nine.push_back("Roboto");
  auto facts = Install(nine, {{"sans-serif", "DejaVu Sans"}});

  std::string mapping = ZvFont::DumpMapping("AOSP样例", {"Droid Sans", "Noto Serif CJK SC", "sans-serif"});
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(mapping.rfind("字体映射[AOSP样例]: notosanssc→sans-serif notoserifsc→Noto Serif CJK SC yahei→", 0), 0u)
      << mapping;
  EXPECT_NE(mapping.find(" arial→Droid Sans "), std::string::npos);
  // None of the three sample names suits "consola", so the mapping says that the platform alias
  // will be used.
  EXPECT_NE(mapping.find(" consola→（用平台别名）"), std::string::npos);
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, mapping));

  std::string report = ZvFont::DebugReport();
  const std::string head =
      "平台: linux  移动端: False\n"
      "设备字体 9 个:\n"
      "  DejaVu Sans, DejaVu Sans Mono, DejaVu Serif, Droid Sans Fallback, Noto Sans CJK SC, Noto Serif CJK SC, "
      "Noto Sans Mono CJK SC, WenQuanYi Micro Hei\n"
      "  , Roboto\n\n"
      "字体映射[本机]: notosanssc→Noto Sans CJK SC ";
  EXPECT_EQ(report.substr(0, head.size()), head);
  EXPECT_NE(report.find("\n\n每个字体 key 的实际解析结果:\n  notosanssc → Noto Sans CJK SC\n  notoserifsc → "),
            std::string::npos);
  // With Roboto installed "arial" resolves to it, whereas the list of eight without Roboto leads
  // to Droid Sans Fallback.
  EXPECT_NE(report.find("  arial      → Roboto\n"), std::string::npos);
  EXPECT_NE(report.find("\n\n说明: 安卓上通常只有 Noto Sans/Serif CJK（可能带 light/medium/black 字重），\n"
                        "      所以宋/黑/楷/隶/幼圆/华文系列最多只能分成 sans / serif / 字重变体这几类 —— \n"
                        "      这是**系统里没有这些字体**，不是程序没生效；\n"),
            std::string::npos);
  EXPECT_EQ(report.find("字号度量对齐（"), std::string::npos);  // no em lines yet
  EXPECT_EQ(report.find("回退共享字体（该族没生效）"), std::string::npos);

  // 32 / 46.25 = 0.69189, which the line below shows with four decimals as 0.6919.
  FakeFace font("Noto Sans CJK SC", 32, 46.25f, 40);
  ZvFont::LogEmScaleOnce("yahei", &font);
  // Lines are kept once for each pair of family key and font name, so this repeat adds nothing; a
  // null font still gets a line of its own.
  ZvFont::LogEmScaleOnce("yahei", &font);
  ZvFont::LogEmScaleOnce("kaiti", nullptr);
  // Has to stop the test on a wrong count, because the next checks index into the list.
  ASSERT_EQ(ZvFont::EmLines().size(), 2u);
  EXPECT_EQ(ZvFont::EmLines()[0],
            "yahei#Noto Sans CJK SC font=Noto Sans CJK SC fontSize=32 lineHeight=46.25 ⇒ ×0.6919");
  EXPECT_EQ(ZvFont::EmLines()[1], "kaiti#null font=null fontSize=0 lineHeight=0 ⇒ ×1");
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字号度量对齐 yahei#Noto Sans CJK SC font="));
  report = ZvFont::DebugReport();
  // The position of the heading is kept so that the line is searched for below it, not anywhere in
  // the report.
  auto em = report.find("\n\n字号度量对齐（");
  ASSERT_NE(em, std::string::npos);
  EXPECT_NE(report.find("\n  yahei#Noto Sans CJK SC font=", em), std::string::npos);
  const std::string tail = "\n  kaiti#null font=null fontSize=0 lineHeight=0 ⇒ ×1\n";
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);

  FakeFace metricsFont("Noto Sans CJK SC", 32, 46.3f, 40);
  ZvFont::LogMetricsOnce("", &metricsFont, "字", 20.4f, -1.234f);
  // The size is cut to whole pixels, not rounded: 20.4 and 20.9 both become 20, while rounding
  // would give 21 and a second line.
  ZvFont::LogMetricsOnce("", &metricsFont, "字", 20.9f, -1.234f);  // same whole size: once
  ZvFont::LogMetricsOnce("", nullptr, "字", 20, 0);
  int metrics = 0;
  for (const auto& [level, text] : log.lines)
    if (text.find("字体度量 ") != std::string::npos) ++metrics;
  EXPECT_EQ(metrics, 1);
  // The ink centre is 0.35 * 20 = 7.0, and the shift of -1.234 is shown with two decimals. An
  // empty key is printed as the default family.
  EXPECT_TRUE(log.Has(platform::LogLevel::Info,
                      "字体度量 (默认): Noto Sans CJK SC 20px 行高46.3 升40.0 墨迹中心7.0 | 下移-1.23px"));
}

TEST_F(ZvFontTest, StartupWritesFontsTxt) {
  LogCapture log;
  Install(kTabletFonts, {{"sans-serif", "Roboto"}});
  auto dir = std::filesystem::path(testing::TempDir()) / "zv_font_startup" / "data";
  // The parent folder goes as well, so the start-up code has to create the data folder itself, and
  // no file from an earlier run can satisfy the checks.
  std::filesystem::remove_all(dir.parent_path());
  ZvFont::StartupDiagnostics(dir.string());
  // The file is written in the background, so reading it before this flush could find it absent or
  // incomplete.
  platform::BackgroundWriter::Shared().Flush((dir / "fonts.txt").string());
  std::ifstream in(dir / "fonts.txt", std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  EXPECT_EQ(body.str(), ZvFont::DebugReport());
  EXPECT_NE(body.str().rfind("平台: linux", 0), std::string::npos);
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字体诊断已写入 " + (dir / "fonts.txt").string()));
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字体映射[AOSP样例]: "));
  EXPECT_TRUE(log.Has(platform::LogLevel::Info, "字体映射[MIUI样例]: "));
  // The file must not be readable by other users of the machine.
  EXPECT_EQ(std::filesystem::status(dir / "fonts.txt").permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);

  // A data folder that cannot be made: a warning, and start-up goes on.
  auto blocker = dir.parent_path() / "file";
  // A regular file stands where a folder is needed, so no folder can be made below it. The
  // temporary stream closes at the end of the statement, which puts the file in place before the
  // call.
  std::ofstream(blocker) << "x";
  ZvFont::StartupDiagnostics((blocker / "sub").string());
  platform::BackgroundWriter::Shared().Flush((blocker / "sub" / "fonts.txt").string());
  EXPECT_TRUE(log.Has(platform::LogLevel::Warning, "写 fonts.txt 失败: "));
}

}  // namespace

namespace {

// The real platform: the Debian fonts of this machine stand in for the tablet's, and the app's
// fonts folder is the fixture folder with one freely licensed font.
class ZvFontPlatformTest : public testing::Test {
 protected:
  // The GUI runtime is started headless before any font is looked up, then the fake answers are
  // cleared so that lookups go to the real platform.
  void SetUp() override {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    ZvFont::SetFacts(nullptr);
    ZvFont::SetFontsDir(std::string(ZV_PANEL_FIXTURES) + "/Fonts");
  }
  void TearDown() override {
    ZvFont::SetFacts(nullptr);
    ZvFont::SetFontsDir("");
  }
};

TEST_F(ZvFontPlatformTest, ResolvesInstalledAndEmbeddedFonts) {
  const auto& os = ZvFont::OsFonts();
  // A precondition on the machine: without this font installed the family checks below cannot
  // hold, so the test ends here.
  ASSERT_NE(std::find(os.begin(), os.end(), "Noto Sans CJK SC"), os.end());
  for (auto [key, name] : {std::pair{"yahei", "Noto Sans CJK SC"}, std::pair{"songti", "Noto Serif CJK SC"},
                           std::pair{"", "Noto Sans CJK SC"}}) {
    SCOPED_TRACE(key);
    ZvFontRef font = ZvFont::Of(key);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Family(), name);
    EXPECT_FALSE(ZvFont::IsEmbedded(font.get()));
    float em = ZvFont::EmScale(font.get());
    EXPECT_GT(em, 0.6f);  // CJK fonts have tall lines: the panel's size is smaller than the design size
    EXPECT_LT(em, 0.8f);
  }
  ZvFontRef embedded = ZvFont::Of("DejaVuSans");
  ASSERT_TRUE(embedded);
  EXPECT_TRUE(ZvFont::IsEmbedded(embedded.get()));
  // For an embedded font Name gives the resource name it was loaded by, while Family gives the
  // font's own family name, with the space.
  EXPECT_EQ(embedded->Name(), "DejaVuSans");
  EXPECT_EQ(embedded->Family(), "DejaVu Sans");
  EXPECT_EQ(ZvFont::LoadEmbedded("missing"), nullptr);

  platform::UiText text;
  // Apply sets both family and style on the text and returns the font it used, which is the cached
  // one that Of gives.
  EXPECT_EQ(ZvFont::Apply(&text, "yahei", true, false), ZvFont::Of("yahei"));
  EXPECT_EQ(text.Family(), "Noto Sans CJK SC");
  EXPECT_EQ(text.Style(), platform::FontStyle::Bold);  // no real bold face: synthesised
  EXPECT_EQ(ZvFont::Apply(nullptr, "yahei", true, false), nullptr);
  // Converts each of the four styles there and back, so two styles mapped to the same platform
  // value would show up.
  for (auto style : {ZvFontStyle::Normal, ZvFontStyle::Bold, ZvFontStyle::Italic, ZvFontStyle::BoldAndItalic})
    EXPECT_EQ(ZvFont::FromPlatformStyle(ZvFont::ToPlatformStyle(style)), style);
  ZvFont::Apply(&text, "yahei", true, true);
  EXPECT_EQ(text.Style(), platform::FontStyle::BoldItalic);
}

TEST_F(ZvFontPlatformTest, InkCentringWithRealGlyphs) {
  for (const char* key : {"yahei", "songti", "DejaVuSans"}) {
    SCOPED_TRACE(key);
    ZvFontRef font = ZvFont::Of(key);
    ASSERT_TRUE(font);
    // Compares contents, as comparing two character pointers would not be reliable. The embedded
    // font is measured with Latin letters and the two others with a Chinese character.
    float ink =
        ZvFont::InkCenterAbove(font.get(), key == std::string("DejaVuSans") ? "Hx" : "字", 20, ZvFontStyle::Normal);
    EXPECT_GT(ink, 4);  // ink sits above the baseline, about half the glyph height
    EXPECT_LT(ink, 12);
    // 7.2 is 0.36 * 20, the value used when there is no ink, so a result too close to it would
    // suggest that the glyph was not measured.
    EXPECT_GT(std::fabs(ink - 7.2f), 0.05f) << "measured, not the no-ink fallback";
    // A descender pulls the ink centre down; a high stroke alone lifts it.
    EXPECT_LT(ZvFont::InkCenterAbove(font.get(), "gy", 20, ZvFontStyle::Normal), ink);
    EXPECT_GT(ZvFont::InkCenterAbove(font.get(), "\"", 20, ZvFontStyle::Normal), ink);
    float bias = ZvFont::VCenterBias(font.get(), "中文", 20, ZvFontStyle::Normal);
    EXPECT_LT(std::fabs(bias), 6);
    // A line break has no ink, so even a real font gives the fixed 0.36 of the size.
    EXPECT_FLOAT_EQ(ZvFont::InkCenterAbove(font.get(), "\n", 20, ZvFontStyle::Normal), 7.2f);
  }
}

}  // namespace
