// The panel's font service: family keys to fonts, size conversion, ink centring and font diagnostics.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class UiText;
enum class FontStyle;
}  // namespace platform

enum class ZvFontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// Vertical ink extent of one character relative to the baseline, y up; empty when maxY <= minY.
struct ZvInkExtent {
  float minY = 0, maxY = 0;
  bool Empty() const { return !(maxY > minY); }
};

// The box one line of text takes at a pixel size: ascent above and descent below the baseline.
struct ZvLineBox {
  float ascent = 0, descent = 0;
};

// One font the panel draws with, as the platform made it.
class ZvFontFace {
 public:
  virtual ~ZvFontFace() = default;
  virtual std::string Name() const = 0;  // the toolkit's own name for the font
  // The family a text element draws it with.
  virtual std::string Family() const { return Name(); }
  virtual int Size() const = 0;          // the size it was made at
  virtual float LineHeight() const = 0;  // at Size()
  virtual float Ascent() const = 0;      // at Size()
  virtual uint64_t InstanceId() const = 0;
  // Readies the glyphs of the text at a pixel size and style; failures are ignored.
  virtual void Prepare(std::u16string_view text, int px, ZvFontStyle style) = 0;
  // The ink of one character at a pixel size and style; nothing when the font has no information.
  virtual std::optional<ZvInkExtent> InkOf(char16_t ch, int px, ZvFontStyle style) = 0;
  // The line box the text engine lays one line into at a pixel size and style; by default the
  // metrics at Size() scaled, the space between lines counted below the baseline.
  virtual ZvLineBox LineBoxAt(int px, ZvFontStyle style) const;
};
using ZvFontRef = std::shared_ptr<ZvFontFace>;

// What the font service needs to know from the platform; tests supply their own.
class ZvFontFacts {
 public:
  virtual ~ZvFontFacts() = default;
  // The installed OS font family names; nothing when the query fails.
  virtual std::optional<std::vector<std::string>> OsFontNames() = 0;
  // Whether the platform matches a generic alias ("sans-serif", "casual") to an installed family.
  virtual bool PlatformMatches(const std::string& alias) = 0;
  // A font of the OS families, tried in order, at a size; null when it cannot be made.
  virtual ZvFontRef MakeOsFont(const std::vector<std::string>& families, int size) = 0;
  // The app's packaged font resource "Fonts/" + name; null when the app carries none.
  virtual ZvFontRef LoadEmbedded(const std::string& name) = 0;
  // The toolkit's built-in default font.
  virtual ZvFontRef BuiltinDefault() = 0;
  virtual std::string PlatformKind() = 0;
};

class ZvFont {
 public:
  enum class FaceKind { Sans = 0, Serif = 1, Mono = 2, Light = 3, Heavy = 4, Round = 5 };
  struct Family {
    std::string key;
    std::vector<std::string> candidates;
  };

  static constexpr const char* DefaultFamily = "notosanssc";
  static const std::vector<std::string> OsNames;  // tried in this order for the shared font
  static const std::vector<Family> Families;      // every report lists the keys in this order

  // Replaces the platform answers and forgets every cached font and diagnostic (start-up, tests).
  // Null returns to the real platform.
  static void SetFacts(std::shared_ptr<ZvFontFacts> facts);
  // Where the app's own font files lie ("Fonts" beside the program unless set).
  static void SetFontsDir(std::string dir);
  static std::string FontsDir();
  static platform::FontStyle ToPlatformStyle(ZvFontStyle style);
  static ZvFontStyle FromPlatformStyle(platform::FontStyle style);

  static FaceKind KindOf(std::string_view key);
  static const std::vector<std::string>& KeywordsOf(FaceKind kind);
  static const std::vector<std::string>& PlatformAliases(FaceKind kind);
  static bool IsCjkFamily(std::string_view key);
  static bool LooksCjk(std::string_view lowerName);

  // Sets a text element's font for a key and its style (synthetic bold only without a real bold
  // face) and returns the font; nothing happens for a missing element.
  static ZvFontRef Apply(platform::UiText* text, const std::string& key, bool bold, bool italic);
  // The family font of a key; the shared font for an empty key. Never null while any font exists.
  static ZvFontRef Of(const std::string& key);
  // The font for a key and weight; realBold tells whether a real bold face was found.
  static ZvFontRef Of(const std::string& key, bool bold, bool* realBold);
  // The style to draw with once Of(key, bold, &realBold) chose the font: bold is synthesised only
  // when no real bold face exists.
  static ZvFontStyle StyleFor(bool bold, bool italic, bool realBold);

  static float EmScale(const ZvFontFace* font);
  // The toolkit size for a design size: EmScale x design px, rounded half to even, at least 6.
  static int PadSize(const ZvFontFace* font, float designPx);
  // Pixels by which a single text box moves down so that its ink is centred in the line box the
  // text engine lays it into, both measured at fontSize (the size the text is drawn at).
  static float VCenterBias(ZvFontFace* font, std::string_view text, float fontSize, ZvFontStyle style);
  static float InkCenterAbove(ZvFontFace* font, std::string_view text, int px, ZvFontStyle style);

  static ZvFontRef Shared();
  static const std::vector<std::string>& OsFonts();
  static bool IsMobile();
  // "Fonts/" + name from the app's fonts; only a plain file-name part is looked up.
  static ZvFontRef LoadEmbedded(const std::string& name);
  static bool IsEmbedded(const ZvFontFace* font);
  static std::optional<std::string> PickFromList(const std::string& key, const std::vector<std::string>& osNames);

  static void LogEmScaleOnce(const std::string& key, const ZvFontFace* font);
  static void LogMetricsOnce(const std::string& key, ZvFontFace* font, std::string_view text, float fontSize,
                             float bias);
  static std::string DumpMapping(const std::string& tag, const std::vector<std::string>& osNames);
  static std::string DebugReport();
  // The mapping dumps and fonts.txt in dataDir, run once at start-up; failures only log.
  static void StartupDiagnostics(const std::string& dataDir);
  // The em-scale lines produced so far, in order.
  static const std::vector<std::string>& EmLines();
};
