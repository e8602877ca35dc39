// Answers font questions through QFontDatabase, QFontInfo and glyph outlines.
#include "platform/gfx/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/gfx/detail/QtFont.h"

namespace platform {
namespace {
// Answers questions about installed fonts and measures text for a family, size and style. Name
// comparisons fold ASCII letters only, so lookups do not depend on the locale. An alias goes first
// to a replacement matcher if one is set, then to Qt's generic families, then to the installed
// names. Metrics and ink bounds build their QFont through one helper, so equal arguments measure
// the same font. The matcher is shared state behind a mutex, while the load counter is atomic and
// needs no lock.
std::mutex gMatcherMutex;
AliasMatcher gMatcher;
std::atomic<uint64_t> gGeneration{0};

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool LessFolded(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Held as unsigned, so UTF-8 bytes above 127 sort after ASCII even where char is signed.
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names that differ only in case are ordered by exact bytes, "Arial" before "arial". Without
  // this tie-break, identical strings might not end up adjacent, and std::unique in OsFamilies
  // would leave duplicates.
  return a < b;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}
}  // namespace

namespace detail {
QFont MakeQFont(const std::string& family, float pixelSize, FontStyle style) {
  QFont f(QString::fromStdString(family));
  // Rounds to whole pixels and keeps at least 1, because Qt wants a size above zero: 12.6 gives
  // 13, 0.3 gives 0 and is raised to 1.
  f.setPixelSize(std::max(1, int(pixelSize + 0.5f)));
  f.setBold(style == FontStyle::Bold || style == FontStyle::BoldItalic);
  f.setItalic(style == FontStyle::Italic || style == FontStyle::BoldItalic);
  return f;
}
}  // namespace detail

std::vector<std::string> Fonts::OsFamilies() {
  std::vector<std::string> out;
  for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
  std::sort(out.begin(), out.end(), LessFolded);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool Fonts::HasOsFamily(std::string_view name) {
  for (const QString& f : QFontDatabase::families())
    if (EqualFolded(f.toStdString(), name)) return true;
  return false;
}

std::optional<std::string> Fonts::MatchAlias(std::string_view alias) {
  {
    std::lock_guard lock(gMatcherMutex);
    // The matcher runs with the lock held, so it must not call MatchAlias or SetAliasMatcher
    // itself: the mutex is not recursive.
    if (gMatcher) return gMatcher(alias);
  }
  struct Generic {
    const char* name;
    QFont::StyleHint hint;
  };
  static constexpr Generic kGeneric[] = {{"sans-serif", QFont::SansSerif}, {"sans", QFont::SansSerif},
                                         {"serif", QFont::Serif},          {"monospace", QFont::Monospace},
                                         {"cursive", QFont::Cursive},      {"fantasy", QFont::Fantasy}};
  for (const Generic& g : kGeneric) {
    if (!EqualFolded(alias, g.name)) continue;
    QFont f;
    f.setFamilies({});
    f.setStyleHint(g.hint, QFont::PreferMatch);
    f.setFamily(QString::fromLatin1(g.name));
    // QFontInfo reports the family Qt really resolved the request to, not the generic name asked
    // for. It counts only if it is in the installed list; otherwise the alias has no match, and
    // the literal name is not tried further down.
    std::string fam = QFontInfo(f).family().toStdString();
    if (!fam.empty() && HasOsFamily(fam)) return fam;
    return std::nullopt;
  }
  // Returns the installed spelling, so "arial" yields "Arial".
  for (const QString& f : QFontDatabase::families())
    if (EqualFolded(f.toStdString(), alias)) return f.toStdString();
  return std::nullopt;
}

uint64_t Fonts::Generation() { return gGeneration.load(); }

void Fonts::SetAliasMatcher(AliasMatcher matcher) {
  std::lock_guard lock(gMatcherMutex);
  gMatcher = std::move(matcher);
}

std::optional<LoadedFont> Fonts::LoadFile(const std::string& path, std::string* err) {
  int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
  if (id < 0) {
    if (err) *err = "font file not loadable: " + path;
    return std::nullopt;
  }
  // Counted only after the registration succeeded, so a caller that sees the new number can
  // already find the families. Loading the same path again counts again.
  gGeneration.fetch_add(1);
  LoadedFont out;
  out.id = id;
  for (const QString& f : QFontDatabase::applicationFontFamilies(id)) out.families.push_back(f.toStdString());
  return out;
}

FontMetrics Fonts::Metrics(const std::string& family, float pixelSize, FontStyle style) {
  QFontMetricsF m(detail::MakeQFont(family, pixelSize, style));
  return {float(m.ascent()), float(m.descent()), float(m.lineSpacing())};
}

Rect Fonts::InkBounds(const std::string& family, float pixelSize, FontStyle style, std::string_view text) {
  QPainterPath path;
  path.addText(0, 0, detail::MakeQFont(family, pixelSize, style),
               QString::fromUtf8(text.data(), qsizetype(text.size())));
  QRectF r = path.boundingRect();
  // Qt's y grows downwards, so the box's bottom edge, negated, becomes the minimum y. A box from
  // -9 to 2 in Qt gives y = -2 and height 11, reaching from -2 to 9.
  return Rect(float(r.x()), float(-r.bottom()), float(r.width()), float(r.height()));
}

}  // namespace platform
