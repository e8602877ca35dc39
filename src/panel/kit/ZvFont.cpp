// The panel's font service: family keys to fonts, size conversion, ink centring and font diagnostics.
#include "panel/kit/ZvFont.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "model/ZvLog.h"
#include "panel/kit/ZvRound.h"
#include "panel/kit/detail/ZvFontState.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/Files.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiText.h"

// Resolves a project's family key to a drawable font and measures that font so labels can be sized
// and centred. A key goes through an embedded file, the installed names, platform aliases and its
// own candidates, and ends at one shared font; the result is remembered, failures included. The
// lists, fonts and ink measurements sit in one FontState, and the platform is reached through a
// ZvFontFacts object that SetFacts can replace. Apply puts the resolved family and style on a
// text, while PadSize and VCenterBias turn design sizes into pixel sizes and vertical offsets.
const std::vector<std::string> ZvFont::OsNames = {
    "Microsoft YaHei",
    "微软雅黑",
    "Noto Sans CJK SC",
    "Source Han Sans CN",
    "Source Han Sans SC",
    "Droid Sans Fallback",
    "WenQuanYi Micro Hei",
    "WenQuanYi Zen Hei",
    "PingFang SC",
    "Heiti SC",
    "Hiragino Sans GB",
    "Arial Unicode MS",
    "Arial",
};

// Candidates stand in order of preference. A key added here also has to be placed in KindOf and
// IsCjkFamily where it applies: a key those do not list counts as a sans CJK family.
const std::vector<ZvFont::Family> ZvFont::Families = {
    {"notosanssc", {"Noto Sans SC", "Noto Sans CJK SC", "sans-serif"}},
    {"notoserifsc", {"Noto Serif SC", "Noto Serif CJK SC", "serif"}},
    {"yahei", {"Microsoft YaHei", "Noto Sans CJK SC", "Source Han Sans SC", "Droid Sans Fallback"}},
    {"yahei-l", {"Microsoft YaHei Light", "Noto Sans CJK SC Light", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"heiti", {"SimHei", "Noto Sans CJK SC Black", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"songti", {"SimSun", "Noto Serif CJK SC", "Source Han Serif SC", "Droid Sans Fallback"}},
    {"fangsong", {"FangSong", "Noto Serif CJK SC", "Droid Sans Fallback"}},
    {"kaiti", {"KaiTi", "Noto Serif CJK SC", "Droid Sans Fallback"}},
    {"lishu", {"LiSu", "Noto Serif CJK SC", "Droid Sans Fallback"}},
    {"youyuan", {"YouYuan", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"deng", {"DengXian", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"deng-l", {"DengXian Light", "Noto Sans CJK SC Light", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"stkaiti", {"STKaiti", "Noto Serif CJK SC", "Droid Sans Fallback"}},
    {"stxingka", {"STXingkai", "Noto Serif CJK SC", "Droid Sans Fallback"}},
    {"stsong", {"STSong", "Noto Serif CJK SC", "Droid Sans Fallback"}},
    {"stxihei", {"STXihei", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"sthupo", {"STHupo", "Noto Sans CJK SC Black", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"msjh", {"Microsoft JhengHei", "Noto Sans CJK TC", "Noto Sans CJK SC", "Droid Sans Fallback"}},
    {"arial", {"Arial", "Roboto", "Droid Sans"}},
    {"arialn", {"Arial Narrow", "Roboto Condensed", "Roboto"}},
    {"times", {"Times New Roman", "Noto Serif", "Droid Serif"}},
    {"segoe", {"Segoe UI", "Roboto", "Droid Sans"}},
    {"tahoma", {"Tahoma", "Roboto", "Droid Sans"}},
    {"verdana", {"Verdana", "Roboto", "Droid Sans"}},
    {"consola", {"Consolas", "Droid Sans Mono", "monospace"}},
};

namespace zvfont {

// Built on first use, so it does not depend on the initialisation order of globals. No lock guards
// the caches inside, so callers have to stay on one thread.
FontState& State() {
  static FontState state;
  return state;
}

// The platform facts are created only when something is asked while none are set, so SetFacts
// called early enough keeps them from being made at all.
ZvFontFacts& Facts() {
  FontState& s = State();
  if (!s.facts) s.facts = MakePlatformFontFacts();
  return *s.facts;
}

// Changes ASCII letters only. The bytes of multi-byte UTF-8 characters lie outside A..Z, so
// Chinese font names pass through intact.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The key has to match exactly, case included. The pointer leads into the static table and needs
// no release.
const ZvFont::Family* FindFamily(std::string_view key) {
  for (const auto& f : ZvFont::Families)
    if (f.key == key) return &f;
  return nullptr;
}

}  // namespace zvfont

using namespace zvfont;

namespace {

// A font from one OS font name, made only when the name is installed or the platform matches it to
// an installed family; the toolkit would otherwise substitute some family for any name at all.
bool Available(const std::string& name) {
  const std::string lower = Lower(name);
  const auto& os = ZvFont::OsFonts();
  bool installed = std::any_of(os.begin(), os.end(), [&](const std::string& n) { return Lower(n) == lower; });
  return installed || Facts().PlatformMatches(name);
}

// Null when the name is empty, not available or not makeable; used is then left untouched. On
// success it gets the name, with the font's own name added when that differs: "sans-serif" served
// by Roboto is noted as "sans-serif(Roboto)".
ZvFontRef Make(const std::string& name, std::string* used) {
  if (name.empty() || !Available(name)) return nullptr;
  ZvFontRef font = Facts().MakeOsFont({name}, 32);
  if (font && used) {
    std::string own = font->Name();
    *used = own == name ? name : name + "(" + own + ")";
  }
  return font;
}

}  // namespace

void ZvFont::SetFacts(std::shared_ptr<ZvFontFacts> facts) {
  // Everything cached came from the old facts, so it is dropped before the new ones go in.
  // References obtained from OsFonts() earlier end here. Null facts make the next Facts() call
  // create the platform ones again.
  State() = FontState{};
  State().facts = std::move(facts);
}

// The kind selects the keywords and aliases tried when a key's own font is not found. Unknown keys
// end up as Sans.
ZvFont::FaceKind ZvFont::KindOf(std::string_view key) {
  static const std::set<std::string_view> serif = {"notoserifsc", "songti",   "fangsong", "kaiti", "lishu",
                                                   "stkaiti",     "stxingka", "stsong",   "msjh"};
  if (serif.count(key)) return FaceKind::Serif;
  if (key == "consola") return FaceKind::Mono;
  if (key == "yahei-l" || key == "deng-l") return FaceKind::Light;
  if (key == "heiti" || key == "sthupo") return FaceKind::Heavy;
  if (key == "youyuan") return FaceKind::Round;
  return FaceKind::Sans;
}

// Rows are picked by int(kind), so their order has to follow the FaceKind enumerators. Keywords
// are compared with lowered names and therefore have to be lower case themselves.
const std::vector<std::string>& ZvFont::KeywordsOf(FaceKind kind) {
  static const std::vector<std::string> table[] = {
      {"sans", "hei", "gothic", "yahei", "mi", "lanting", "roboto", "deng", "noto", "黑", "雅黑", "等线"},
      {"serif", "song", "sung", "ming", "kai", "fang", "宋", "楷", "隶", "仿宋", "明朝"},
      {"mono", "courier", "consol", "等宽"},
      {"light", "thin", "细", "light cjk"},
      {"black", "heavy", "bold", "semibold", "medium", "黑", "粗"},
      {"round", "yuan", "圆"},
  };
  return table[int(kind)];
}

// Indexed by kind like the keyword table. Within a row the closest alias comes first and
// "sans-serif" last, as the general way out.
const std::vector<std::string>& ZvFont::PlatformAliases(FaceKind kind) {
  static const std::vector<std::string> table[] = {
      {"sans-serif"},
      {"serif", "Noto Serif CJK SC", "sans-serif"},
      {"monospace", "sans-serif"},
      {"sans-serif-light", "sans-serif-thin", "sans-serif"},
      {"sans-serif-black", "sans-serif-medium", "sans-serif"},
      {"casual", "sans-serif"},
  };
  return table[int(kind)];
}

// Lists the exceptions: whatever is absent, unknown keys included, counts as CJK and gets the
// stricter keyword search in PickFromList.
bool ZvFont::IsCjkFamily(std::string_view key) {
  static const std::set<std::string_view> latin = {"arial", "arialn", "times", "segoe", "tahoma", "verdana", "consola"};
  return latin.count(key) == 0;
}

// A token may occur anywhere in the name, so "simhei" passes through "hei" while "roboto" does
// not. The caller has to lower the name first.
bool ZvFont::LooksCjk(std::string_view lowerName) {
  static const char* const tokens[] = {"cjk",
                                       "yahei",
                                       "hei",
                                       "song",
                                       "sung",
                                       "kai",
                                       "ming",
                                       "deng",
                                       "mingliu",
                                       "jhenghei",
                                       "lanting",
                                       "misans",
                                       "droid sans fallback",
                                       "宋",
                                       "黑",
                                       "楷",
                                       "隶",
                                       "仿宋",
                                       "雅黑",
                                       "等线",
                                       "明",
                                       "圆"};
  for (const char* t : tokens)
    if (lowerName.find(t) != std::string_view::npos) return true;
  return false;
}

const std::vector<std::string>& ZvFont::OsFonts() {
  FontState& s = State();
  // Asked once: a failed listing is kept as an empty list, so fonts installed later stay unseen
  // until SetFacts resets the state.
  if (!s.osFonts) s.osFonts = Facts().OsFontNames().value_or(std::vector<std::string>{});
  return *s.osFonts;
}

bool ZvFont::IsMobile() {
  std::string kind = Lower(Facts().PlatformKind());
  return kind == "android" || kind == "iphone" || kind == "ios";
}

// The result is cached under the name, and names with a slash, backslash or NUL are refused before
// any path is built. The explicit length 3 is what keeps the NUL in the searched set, since a
// plain literal would end before it.
ZvFontRef ZvFont::LoadEmbedded(const std::string& name) {
  FontState& s = State();
  auto it = s.embedded.find(name);
  if (it != s.embedded.end()) return it->second;
  ZvFontRef font;
  // A key from a project becomes part of a path only as a plain file name.
  bool plain = !name.empty() && name != "." && name != ".." &&
               name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
  if (plain) font = Facts().LoadEmbedded(name);
  // A null result is stored too, so a missing file is looked for once and not on every label.
  s.embedded[name] = font;
  // The set holds raw pointers; the map entry above keeps the font alive, so they stay valid until
  // SetFacts clears both.
  if (font) s.embeddedSet.insert(font.get());
  return font;
}

bool ZvFont::IsEmbedded(const ZvFontFace* font) { return font && State().embeddedSet.count(font) > 0; }

// Returns a name in the spelling of osNames, or nothing. Three passes go from strict to loose: a
// candidate equal to a name, a candidate contained in a name, then the keywords of the key's kind.
std::optional<std::string> ZvFont::PickFromList(const std::string& key, const std::vector<std::string>& osNames) {
  if (osNames.empty()) return std::nullopt;
  std::vector<std::string> lowerNames;
  lowerNames.reserve(osNames.size());
  for (const auto& n : osNames) lowerNames.push_back(Lower(n));
  if (const Family* fam = FindFamily(key)) {
    // The exact pass runs over all candidates before any partial match counts. With "Microsoft
    // YaHei UI" and "Noto Sans CJK SC" installed, "yahei" yields the Noto font: its exact match as
    // second candidate beats the partial match of the first.
    for (const auto& cand : fam->candidates) {
      std::string lc = Lower(cand);
      for (size_t i = 0; i < osNames.size(); ++i)
        if (lowerNames[i] == lc) return osNames[i];
    }
    for (const auto& cand : fam->candidates) {
      std::string lc = Lower(cand);
      for (size_t i = 0; i < osNames.size(); ++i)
        if (lowerNames[i].find(lc) != std::string::npos) return osNames[i];
    }
  }
  // Keywords are broad, so a CJK key also demands a CJK-looking name: for "heiti", "Roboto Black"
  // contains "black" but is passed over. An earlier keyword outranks an earlier position in the
  // list.
  const bool cjk = IsCjkFamily(key);
  for (const auto& kw : KeywordsOf(KindOf(key)))
    for (size_t i = 0; i < osNames.size(); ++i)
      if (lowerNames[i].find(kw) != std::string::npos && (!cjk || LooksCjk(lowerNames[i]))) return osNames[i];
  return std::nullopt;
}

ZvFontRef ZvFont::Shared() {
  FontState& s = State();
  if (s.sharedTried) return s.shared;
  // Set before the search, so the search runs once and even a null outcome is final until
  // SetFacts.
  s.sharedTried = true;
  std::vector<std::string> usable;
  for (const auto& name : OsNames)
    if (Available(name)) usable.push_back(name);
  // The usable names go in together, in OsNames order. Only if that yields nothing is each tried
  // alone, and after them the built-in default.
  if (!usable.empty()) s.shared = Facts().MakeOsFont(usable, 32);
  for (size_t i = 0; !s.shared && i < usable.size(); ++i) s.shared = Facts().MakeOsFont({usable[i]}, 32);
  if (!s.shared) s.shared = Facts().BuiltinDefault();
  return s.shared;
}

ZvFontRef ZvFont::Of(const std::string& key) {
  if (key.empty()) return Shared();
  FontState& s = State();
  // Holds fallback results as well, so a key that found nothing of its own does not repeat the
  // search.
  if (auto it = s.byKey.find(key); it != s.byKey.end()) return it->second;

  const auto& os = OsFonts();
  std::string used;
  ZvFontRef font = LoadEmbedded(key);
  if (font) used = "内嵌(" + key + ")";
  if (!font) {
    if (auto pick = PickFromList(key, os)) font = Make(*pick, &used);
  }
  // Runs only while no font has been found; the aliases go from the kind's closest match to the
  // general one.
  for (const auto& alias : PlatformAliases(KindOf(key))) {
    if (font) break;
    font = Make(alias, &used);
  }
  if (!font) {
    // PickFromList has already compared these candidates with the installed list. Make can still
    // succeed here because it also accepts names that the platform matches to an installed family.
    if (const Family* fam = FindFamily(key))
      for (const auto& cand : fam->candidates) {
        if (font) break;
        font = Make(cand, &used);
      }
  }
  if (!font) {
    font = Shared();
    used = "(回退共享字体)";
  }
  s.byKey[key] = font;
  // Reached on a cache miss only, so a key is logged once per state and not for each label.
  ZvLog::I("字体族 {0} → {1}（设备字体 {2} 个）", key, used.empty() ? std::string("?") : used, os.size());
  return font;
}

// Prefers a separate bold file: "songti" in bold first looks for the embedded "songti-bold".
// realBold tells the caller whether that was found, so that StyleFor does not embolden it again.
ZvFontRef ZvFont::Of(const std::string& key, bool bold, bool* realBold) {
  bool real = false;
  ZvFontRef font;
  if (!key.empty()) {
    if (bold && (font = LoadEmbedded(key + "-bold"))) real = true;
    if (!font) font = Of(key);
  } else {
    // An empty key tries the embedded default family, bold first if wanted, before the shared
    // font. The one-argument Of goes straight to Shared() for an empty key, so the two can give
    // different fonts.
    if (bold && (font = LoadEmbedded(std::string(DefaultFamily) + "-bold"))) real = true;
    if (!font) font = LoadEmbedded(DefaultFamily);
    if (!font) font = Shared();
  }
  if (realBold) *realBold = real;
  return font;
}

// Synthetic bold is asked for only when the face itself is not bold: bold and italic on a real
// bold face gives plain Italic.
ZvFontStyle ZvFont::StyleFor(bool bold, bool italic, bool realBold) {
  if (bold && !realBold) return italic ? ZvFontStyle::BoldAndItalic : ZvFontStyle::Bold;
  return italic ? ZvFontStyle::Italic : ZvFontStyle::Normal;
}

// The font's nominal size over its line height, for example 32 / 40 = 0.8, and at most 1. A ratio
// of 0.5 or less is not used and gives 1, as do a missing font and a size or line height that is
// not positive.
float ZvFont::EmScale(const ZvFontFace* font) {
  if (!font || font->Size() <= 0 || !(font->LineHeight() > 0)) return 1;
  float r = float(font->Size()) / font->LineHeight();
  return r > 0.5f ? std::min(r, 1.0f) : 1.0f;
}

// Scales a design size so that the line height, not the em, comes close to it: 20 at a scale of
// 0.8 becomes 16 px. Results stay within 6..100000, and the upper test comes before the
// conversion, which would otherwise overflow int.
int ZvFont::PadSize(const ZvFontFace* font, float designPx) {
  double v = ZvRound::Nearest(double(EmScale(font)) * double(designPx));
  if (!(v >= 6)) return 6;  // also for a size that is not a number
  return v > 100000 ? 100000 : int(v);
}

float ZvFont::InkCenterAbove(ZvFontFace* font, std::string_view text, int px, ZvFontStyle style) {
  if (!font) return 0.36f * float(px);
  std::u16string units = platform::ToUtf16(text.empty() ? std::string_view("字") : text);
  // Has to come before the InkOf calls below, so that a font which needs its glyphs made ready has
  // them at this size and style.
  font->Prepare(units, px, style);
  FontState& s = State();
  bool any = false;
  float top = 0, bottom = 0;
  for (char16_t ch : units) {
    if (ch == u'\t' || ch == u'\n' || ch == u'\r') continue;
    // Keyed by instance id and not by address, since a new font can be given the address of a
    // destroyed one.
    auto key = std::make_tuple(font->InstanceId(), px, int(style), ch);
    auto it = s.inkCh.find(key);
    // A glyph the font cannot measure is stored as an empty extent, so it is skipped below and not
    // asked for again.
    if (it == s.inkCh.end()) it = s.inkCh.emplace(key, font->InkOf(ch, px, style).value_or(ZvInkExtent{})).first;
    const ZvInkExtent& e = it->second;
    if (e.Empty()) continue;
    // The first inked glyph sets both bounds. Starting from 0 instead would stretch an extent of
    // 3..9 down to the baseline.
    top = any ? std::max(top, e.maxY) : e.maxY;
    bottom = any ? std::min(bottom, e.minY) : e.minY;
    any = true;
  }
  return any ? (top + bottom) / 2 : 0.36f * float(px);
}

// Scales the nominal metrics linearly and takes what the ascent leaves of the line height as
// descent. For size 32, line height 40 and ascent 30, 16 px gives 15 and 5. Faces that can measure
// each size override this.
ZvLineBox ZvFontFace::LineBoxAt(int px, ZvFontStyle) const {
  if (Size() < 1) return {};
  const float s = float(px) / float(Size());
  return {s * Ascent(), s * (LineHeight() - Ascent())};
}

float ZvFont::VCenterBias(ZvFontFace* font, std::string_view text, float fontSize, ZvFontStyle style) {
  if (!font || font->Size() < 1) return 0;
  // A size that is not finite becomes 0 and then the minimum of 8 px. Clamping before the cast
  // keeps huge sizes within int.
  double rounded = std::isfinite(fontSize) ? ZvRound::Nearest(fontSize) : 0.0;
  int px = std::max(int(std::clamp(rounded, 0.0, 100000.0)), 8);
  // The engine centres the line box (ascent + descent) in the text's rectangle, so the ink centre
  // lies c - (ascent - descent) / 2 above the rectangle's centre. Both are measured on the font
  // as drawn, embedded or not: no fixed correction for system fonts is needed.
  const ZvLineBox box = font->LineBoxAt(px, style);
  const float c = InkCenterAbove(font, text, px, style);
  // With ascent 15, descent 5 and ink centre 6 the result is 6 - 5 = 1: the ink sits 1 px above
  // the rectangle's centre.
  return c - (box.ascent - box.descent) * 0.5f;
}

namespace zvfont {

namespace {

// A font of the toolkit's font facility: one family drawn at any pixel size.
class PlatformFace : public ZvFontFace {
 public:
  PlatformFace(std::string family, std::string name, int size)
      : _family(std::move(family)), _name(std::move(name)), _size(size), _id(NextId()) {
    // Reads the member _family, because the parameter has already been moved from. These metrics
    // are for the nominal size and feed EmScale; sizes actually drawn are measured in LineBoxAt.
    _metrics = platform::Fonts::Metrics(_family, float(size), platform::FontStyle::Normal);
  }
  std::string Name() const override { return _name; }
  std::string Family() const override { return _family; }
  int Size() const override { return _size; }
  float LineHeight() const override { return _metrics.lineHeight; }
  float Ascent() const override { return _metrics.ascent; }
  uint64_t InstanceId() const override { return _id; }
  void Prepare(std::u16string_view, int, ZvFontStyle) override {}
  ZvLineBox LineBoxAt(int px, ZvFontStyle style) const override {
    // Asked for every label a page build makes; remembered per size and style.
    auto [it, fresh] = _boxes.try_emplace({px, int(style)});
    // The entry is inserted before it is measured, so fresh is true just once per size and style.
    // The map is mutable because this query is const.
    if (fresh) {
      const platform::FontMetrics m = platform::Fonts::Metrics(_family, float(px), ZvFont::ToPlatformStyle(style));
      it->second = {m.ascent, m.descent};
    }
    return it->second;
  }
  std::optional<ZvInkExtent> InkOf(char16_t ch, int px, ZvFontStyle style) override {
    std::string text = platform::FromUtf16(std::u16string_view(&ch, 1));
    platform::Rect ink = platform::Fonts::InkBounds(_family, float(px), ZvFont::ToPlatformStyle(style), text);
    // A character without ink, such as a space, gives an empty extent, which InkCenterAbove leaves
    // out. The negated test also catches a height that is not a number.
    if (!(ink.height > 0)) return ZvInkExtent{};
    return ZvInkExtent{ink.y, ink.y + ink.height};
  }

 private:
  // Ids start at 1 and only count up, so cached ink of a font that is gone cannot be taken for
  // that of a newer one.
  static uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
  }
  std::string _family, _name;
  int _size;
  uint64_t _id;
  platform::FontMetrics _metrics;
  mutable std::map<std::pair<int, int>, ZvLineBox> _boxes;
};

// The installed family a name stands for: itself when installed, else what the platform matches.
std::optional<std::string> InstalledFamily(const std::string& name) {
  if (platform::Fonts::HasOsFamily(name)) return name;
  return platform::Fonts::MatchAlias(name);
}

class PlatformFontFacts : public ZvFontFacts {
 public:
  std::optional<std::vector<std::string>> OsFontNames() override {
    // The GUI runtime has to be up before the font facility is asked.
    platform::EnsureGuiRuntime();
    return platform::Fonts::OsFamilies();
  }
  // Available reads OsFonts() before it calls this, and that listing has already started the GUI
  // runtime.
  bool PlatformMatches(const std::string& alias) override { return platform::Fonts::MatchAlias(alias).has_value(); }
  ZvFontRef MakeOsFont(const std::vector<std::string>& families, int size) override {
    // Gives one face for the first name that leads to an installed family. The later names are
    // alternatives and not a per-glyph fallback chain.
    for (const auto& name : families)
      if (auto family = InstalledFamily(name)) return std::make_shared<PlatformFace>(*family, *family, size);
    return nullptr;
  }
  // The first existing file in extension order decides: if it does not load, the answer is null
  // and the remaining extensions are not tried.
  ZvFontRef LoadEmbedded(const std::string& name) override {
    static const char* const kExtensions[] = {".ttf", ".otf", ".ttc"};
    for (const char* ext : kExtensions) {
      std::string path = platform::JoinPath(ZvFont::FontsDir(), name + ext);
      if (!platform::FileExists(path)) continue;
      platform::EnsureGuiRuntime();
      std::string err;
      auto loaded = platform::Fonts::LoadFile(path, &err);
      if (!loaded || loaded->families.empty()) {
        ZvLog::W("内嵌字体加载失败: {0}", err.empty() ? path : err);
        return nullptr;
      }
      // The face draws with the file's first family but carries the requested key as its name.
      return std::make_shared<PlatformFace>(loaded->families.front(), name, 32);
    }
    return nullptr;
  }
  ZvFontRef BuiltinDefault() override {
    platform::EnsureGuiRuntime();
    std::string family = platform::Fonts::MatchAlias("sans-serif").value_or("");
    if (family.empty()) {
      auto all = platform::Fonts::OsFamilies();
      if (!all.empty()) family = all.front();
    }
    // Not null even when no family was found; the family is then an empty string.
    return std::make_shared<PlatformFace>(family, family, 32);
  }
  std::string PlatformKind() override { return platform::Device().platformKind; }
};

}  // namespace

std::shared_ptr<ZvFontFacts> MakePlatformFontFacts() { return std::make_shared<PlatformFontFacts>(); }

}  // namespace zvfont

namespace {

std::string& FontsDirSetting() {
  static std::string dir;
  return dir;
}

}  // namespace

// Has to be called before fonts are looked up: LoadEmbedded remembers its results, misses
// included, so a later change affects only names not yet asked for.
void ZvFont::SetFontsDir(std::string dir) { FontsDirSetting() = std::move(dir); }

// Without a setting this is the "Fonts" directory beside the executable, so /opt/app/panel gives
// /opt/app/Fonts. If the link cannot be read, the relative "Fonts" depends on the working
// directory.
std::string ZvFont::FontsDir() {
  if (!FontsDirSetting().empty()) return FontsDirSetting();
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("Fonts") : (exe.parent_path() / "Fonts").string();
}

platform::FontStyle ZvFont::ToPlatformStyle(ZvFontStyle style) {
  switch (style) {
    case ZvFontStyle::Bold:
      return platform::FontStyle::Bold;
    case ZvFontStyle::Italic:
      return platform::FontStyle::Italic;
    case ZvFontStyle::BoldAndItalic:
      return platform::FontStyle::BoldItalic;
    default:
      return platform::FontStyle::Normal;
  }
}

ZvFontStyle ZvFont::FromPlatformStyle(platform::FontStyle style) {
  switch (style) {
    case platform::FontStyle::Bold:
      return ZvFontStyle::Bold;
    case platform::FontStyle::Italic:
      return ZvFontStyle::Italic;
    case platform::FontStyle::BoldItalic:
      return ZvFontStyle::BoldAndItalic;
    default:
      return ZvFontStyle::Normal;
  }
}

// Sets family and style together, since the style depends on whether a real bold face was found.
// The pixel size is left to the caller, who can pass the returned font to PadSize.
ZvFontRef ZvFont::Apply(platform::UiText* text, const std::string& key, bool bold, bool italic) {
  if (!text) return nullptr;
  bool realBold = false;
  ZvFontRef font = Of(key, bold, &realBold);
  text->SetFamily(font ? font->Family() : std::string());
  text->SetStyle(ToPlatformStyle(StyleFor(bold, italic, realBold)));
  return font;
}
