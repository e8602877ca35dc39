// The font facility: installed families, aliases (real and injected), files by path, metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/GuiRuntime.h"

using namespace platform;

namespace {
// Exercises the Fonts calls against the machine's own fonts, with DejaVu Sans as the known family.
// Its tests run through a fixture that starts the headless GUI runtime before the body and clears
// the alias matcher after it, because the matcher is set through a static call and would otherwise
// outlive the test. The family itself has to be installed, while the file at this path is
// optional: the test that opens it skips without it.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiRuntime(GuiMode::Headless); }
  // Runs even when an ASSERT ends the test early, so an injected matcher cannot leak into the next
  // test.
  void TearDown() override { Fonts::SetAliasMatcher(nullptr); }
};

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char gives for
  // non-ASCII bytes in a family name.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

TEST_F(FontsTest, FamiliesAreSortedCaseInsensitivelyAndLookedUpWithoutCase) {
  auto families = Fonts::OsFamilies();
  ASSERT_FALSE(families.empty());
  for (size_t i = 1; i < families.size(); ++i) {
    EXPECT_LE(Lower(families[i - 1]), Lower(families[i])) << families[i - 1] << " / " << families[i];
    // Names that differ only in case may stand side by side; an exact repeat may not.
    EXPECT_NE(families[i - 1], families[i]);
  }
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_TRUE(Fonts::HasOsFamily("dejavu SANS"));
  // The lookup ignores case but does not trim: one trailing space is enough to miss.
  EXPECT_FALSE(Fonts::HasOsFamily("DejaVu Sans "));
  EXPECT_FALSE(Fonts::HasOsFamily("no such family at all"));
}

TEST_F(FontsTest, AliasesResolveToInstalledFamiliesAndTheAnswerIsInjectable) {
  auto sans = Fonts::MatchAlias("sans-serif");
  ASSERT_TRUE(sans.has_value());
  EXPECT_TRUE(Fonts::HasOsFamily(*sans));
  EXPECT_FALSE(Fonts::MatchAlias("sans-serif-nonexistent-variant").has_value());
  // A family's own name also resolves, and comes back in its installed spelling.
  EXPECT_EQ(Fonts::MatchAlias("DEJAVU SANS"), std::optional<std::string>("DejaVu Sans"));

  // The injected matcher replaces the system's answer entirely, so sans-serif stops resolving
  // until nullptr restores it.
  Fonts::SetAliasMatcher([](std::string_view a) -> std::optional<std::string> {
    if (a == "sans-serif-condensed") return "Condensed Test";
    return std::nullopt;
  });
  EXPECT_EQ(Fonts::MatchAlias("sans-serif-condensed"), std::optional<std::string>("Condensed Test"));
  EXPECT_FALSE(Fonts::MatchAlias("sans-serif").has_value());
  Fonts::SetAliasMatcher(nullptr);
  EXPECT_TRUE(Fonts::MatchAlias("sans-serif").has_value());
}

TEST_F(FontsTest, FontFilesLoadByPathAndBadFilesFail) {
  if (!std::ifstream(kDejaVu)) GTEST_SKIP() << "no DejaVu font file here";
  std::string err;
  auto loaded = Fonts::LoadFile(kDejaVu, &err);
  ASSERT_TRUE(loaded) << err;
  EXPECT_GE(loaded->id, 0);
  EXPECT_NE(std::find(loaded->families.begin(), loaded->families.end(), "DejaVu Sans"), loaded->families.end());
  EXPECT_FALSE(Fonts::LoadFile("/nonexistent/font.ttf", &err));
  EXPECT_FALSE(Fonts::LoadFile("/etc/hostname", &err));
}

TEST_F(FontsTest, MetricsAndInkFollowTheGlyphs) {
  FontMetrics m = Fonts::Metrics("DejaVu Sans", 40, FontStyle::Normal);
  EXPECT_GT(m.ascent, 25);
  EXPECT_GT(m.descent, 5);
  // One unit of slack: ascent 37 and descent 10 would accept a lineHeight of 46.
  EXPECT_GE(m.lineHeight, m.ascent + m.descent - 1);
  Rect x = Fonts::InkBounds("DejaVu Sans", 40, FontStyle::Normal, "x");
  Rect tall = Fonts::InkBounds("DejaVu Sans", 40, FontStyle::Normal, "H");
  Rect g = Fonts::InkBounds("DejaVu Sans", 40, FontStyle::Normal, "g");
  EXPECT_NEAR(x.y, 0, 1.5);          // sits on the baseline
  EXPECT_GT(tall.height, x.height);  // capitals are taller than x-height
  EXPECT_LT(g.y, -4);                // the descender goes below
  Rect bold = Fonts::InkBounds("DejaVu Sans", 40, FontStyle::Bold, "mmmm");
  Rect normal = Fonts::InkBounds("DejaVu Sans", 40, FontStyle::Normal, "mmmm");
  EXPECT_GT(bold.width, normal.width);
  EXPECT_EQ(Fonts::InkBounds("DejaVu Sans", 40, FontStyle::Normal, "").width, 0);
}
