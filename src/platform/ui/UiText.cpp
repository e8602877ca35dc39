// Lays out text lines with QTextLayout (cached) and draws them inside the rectangle.
#include "platform/ui/UiText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <list>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/detail/QtFont.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform {

struct UiText::Layout {
  // Inputs the layout was made for.
  std::string text, family;
  float pixelSize = 0, lineSpacing = 0, wrapWidth = 0, pxScale = 0;
  FontStyle style = FontStyle::Normal;
  // Results, in device pixels of that scale.
  std::unique_ptr<QTextLayout> layout;
  float lineHeight = 0, fontHeight = 0, maxWidth = 0;
  std::vector<float> widths;
  // Per line, its logical box united with its glyphs' ink, in layout space; made on first use.
  std::vector<QRectF> extents;
};

// Where Paint puts the lines: the layout, how many lines, and the first line's origin.
struct UiText::DrawPlan {
  std::shared_ptr<Layout> layout;
  int lines = 0;
  QRectF dev;
  float hx = 0;
  double top = 0;
  double LineX(int i) const { return dev.x() + double((float(dev.width()) - layout->widths[size_t(i)]) * hx); }
  // Lines placed where no screen is are left out.
  bool Drawn(int i) const {
    return detail::Sane(LineX(i)) && detail::Sane(top + double(i) * double(layout->lineHeight));
  }
};

UiText::UiText() = default;
UiText::~UiText() = default;

template <class T>
void UiText::SetField(T& field, T value) {
  if (field == value) return;
  field = std::move(value);
  MarkDirty(UiDamage::Layout);
}

void UiText::SetText(std::string text) { SetField(_text, std::move(text)); }
void UiText::SetFamily(std::string family) { SetField(_family, std::move(family)); }
void UiText::SetPixelSize(float px) { SetField(_pixelSize, std::max(1.0f, px)); }
void UiText::SetStyle(FontStyle style) { SetField(_style, style); }
void UiText::SetAlignment(TextAnchor anchor) { SetField(_alignment, anchor); }
void UiText::SetHorizontalOverflow(HorizontalOverflow o) { SetField(_hOverflow, o); }
void UiText::SetVerticalOverflow(VerticalOverflow o) { SetField(_vOverflow, o); }
void UiText::SetLineSpacing(float s) {
  // Bad values (NaN, infinities, absurd factors) would place lines nowhere.
  SetField(_lineSpacing, std::isfinite(s) ? std::clamp(s, -100.0f, 100.0f) : 1.0f);
}

namespace {

// Layouts shared by the texts of one thread (the UI thread), most recent first: a page built
// again shows texts laid out before, and a layout is made only once for all of them.
class SharedLayouts {
 public:
  static constexpr size_t kMaxEntries = 2048;
  static constexpr size_t kMaxText = 1024;  // longer texts are laid out by their own object only

  static std::string KeyOf(const std::string& text, const std::string& family, float pixelSize, FontStyle style,
                           float lineSpacing, float wrapWidth, float pxScale) {
    const float numbers[5] = {pixelSize, lineSpacing, wrapWidth, pxScale, float(int(style))};
    const uint64_t generation = Fonts::Generation();
    std::string key;
    key.reserve(text.size() + family.size() + sizeof numbers + sizeof generation + 1);
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(reinterpret_cast<const char*>(&generation), sizeof generation);
    key.append(family).push_back('\0');
    key.append(text);
    return key;
  }
  std::shared_ptr<UiText::Layout> Find(const std::string& key) {
    auto it = _index.find(key);
    if (it == _index.end()) return nullptr;
    _entries.splice(_entries.begin(), _entries, it->second);
    return it->second->second;
  }
  void Put(std::string key, std::shared_ptr<UiText::Layout> layout) {
    _entries.emplace_front(std::move(key), std::move(layout));
    _index[_entries.front().first] = _entries.begin();
    while (_entries.size() > kMaxEntries) {
      _index.erase(_entries.back().first);
      _entries.pop_back();
    }
  }

 private:
  std::list<std::pair<std::string, std::shared_ptr<UiText::Layout>>> _entries;
  std::unordered_map<std::string_view, decltype(_entries)::iterator> _index;  // views of the keys in _entries
};

SharedLayouts& Shared() {
  thread_local SharedLayouts layouts;
  return layouts;
}

}  // namespace

std::shared_ptr<UiText::Layout> UiText::LayoutFor(float wrapWidth, float pxScale) const {
  for (const auto& entry : _cache) {
    const Layout* c = entry.get();
    if (c && c->text == _text && c->family == _family && c->pixelSize == _pixelSize && c->style == _style &&
        c->lineSpacing == _lineSpacing && c->wrapWidth == wrapWidth && c->pxScale == pxScale)
      return entry;
  }
  const bool share = _text.size() <= SharedLayouts::kMaxText;
  std::string key;
  if (share) {
    key = SharedLayouts::KeyOf(_text, _family, _pixelSize, _style, _lineSpacing, wrapWidth, pxScale);
    if (auto found = Shared().Find(key)) {
      _cache[_cacheNext] = found;
      _cacheNext = (_cacheNext + 1) % 3;
      return found;
    }
  }
  auto l = std::make_shared<Layout>();
  l->text = _text;
  l->family = _family;
  l->pixelSize = _pixelSize;
  l->style = _style;
  l->lineSpacing = _lineSpacing;
  l->wrapWidth = wrapWidth;
  l->pxScale = pxScale;
  // Absurd sizes are drawn at the largest size a screen could show.
  const float px = std::min(_pixelSize * pxScale, kMaxPixelSize);
  QFont font = _family.empty() ? QFont() : detail::MakeQFont(_family, px, _style);
  if (_family.empty()) {
    font.setPixelSize(std::max(1, int(px + 0.5f)));
    font.setBold(_style == FontStyle::Bold || _style == FontStyle::BoldItalic);
    font.setItalic(_style == FontStyle::Italic || _style == FontStyle::BoldItalic);
  }
  QString text = QString::fromStdString(_text);
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  text.remove(QLatin1Char('\r'));
  l->layout = std::make_unique<QTextLayout>(text, font);
  QTextOption opt;
  opt.setWrapMode(wrapWidth >= 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  l->layout->setTextOption(opt);
  l->layout->setCacheEnabled(true);
  QFontMetricsF fm(font);
  l->fontHeight = float(fm.height());
  l->lineHeight = float(fm.lineSpacing()) * _lineSpacing;
  l->layout->beginLayout();
  for (int i = 0;; ++i) {
    QTextLine line = l->layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrapWidth >= 0 ? std::max(1.0, double(wrapWidth * pxScale)) : 1e7);
    line.setPosition(QPointF(0, double(i * l->lineHeight)));
    float w = float(line.naturalTextWidth());
    l->widths.push_back(w);
    l->maxWidth = std::max(l->maxWidth, w);
  }
  l->layout->endLayout();
  if (share) Shared().Put(std::move(key), l);
  _cache[_cacheNext] = l;
  _cacheNext = (_cacheNext + 1) % 3;
  return l;
}

namespace {
// The union of a line's glyph outlines in layout space; null when it has none. Per glyph: a
// run's own rectangle is the logical box, not the ink.
QRectF GlyphInk(const QTextLine& line) {
  QRectF ink;
  for (const QGlyphRun& run : line.glyphRuns()) {
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g) {
      QRectF b = font.boundingRect(glyphs[g]);
      if (!b.isEmpty()) ink |= b.translated(positions[g]);
    }
  }
  return ink;
}

// Fractions (0, 0.5, 1) of the free space left of and above the text block.
void AnchorFractions(TextAnchor a, float* hx, float* vy) {
  int i = int(a);
  *hx = (i % 3) * 0.5f;
  *vy = (i / 3) * 0.5f;
}

struct Placed {
  int lines = 0;
  float blockTop = 0;  // device y of the first line's top, relative to the rectangle's top
};

Placed PlaceLines(const UiText::Layout& l, float rectH, VerticalOverflow vo, float vy) {
  int n = int(l.widths.size());
  if (vo == VerticalOverflow::Truncate) {
    int fit = 0;
    while (fit < n && fit * l.lineHeight + l.fontHeight <= rectH + 0.5f) ++fit;
    n = fit;
  }
  Placed p;
  p.lines = n;
  float blockH = n > 0 ? (n - 1) * l.lineHeight + l.fontHeight : 0;
  p.blockTop = (rectH - blockH) * vy;
  return p;
}
}  // namespace

Vec2 UiText::PreferredSize() const {
  auto unwrapped = LayoutFor(-1, 1);
  float w = std::ceil(unwrapped->maxWidth);
  float width = Object() ? Object()->LocalRect().width : w;
  return {w, PreferredHeightForWidth(_hOverflow == HorizontalOverflow::Wrap ? std::max(width, w) : -1)};
}

float UiText::PreferredHeightForWidth(float width) const {
  auto l = LayoutFor(width, 1);
  int n = int(l->widths.size());
  return n > 0 ? (n - 1) * l->lineHeight + l->fontHeight : 0;
}

int UiText::VisibleLineCount() const {
  if (!Object()) return 0;
  Rect r = Object()->LocalRect();
  auto l = LayoutFor(_hOverflow == HorizontalOverflow::Wrap ? r.width : -1, 1);
  float hx, vy;
  AnchorFractions(_alignment, &hx, &vy);
  return PlaceLines(*l, r.height, _vOverflow, vy).lines;
}

Rect UiText::InkBounds() const {
  if (!Object() || _text.empty()) return {};
  Rect r = Object()->LocalRect();
  auto l = LayoutFor(_hOverflow == HorizontalOverflow::Wrap ? r.width : -1, 1);
  float hx, vy;
  AnchorFractions(_alignment, &hx, &vy);
  Placed placed = PlaceLines(*l, r.height, _vOverflow, vy);
  QRectF ink;
  for (int i = 0; i < placed.lines; ++i) {
    float x = (r.width - l->widths[size_t(i)]) * hx;
    QRectF b = GlyphInk(l->layout->lineAt(i));
    if (!b.isNull()) ink |= b.translated(double(x), double(placed.blockTop));
  }
  if (ink.isNull()) return {};
  // Layout space is y down from the rectangle's top-left.
  return Rect(r.x + float(ink.x()), r.YMax() - float(ink.bottom()), float(ink.width()), float(ink.height()));
}

bool UiText::PlanDraw(const detail::PaintArgs& a, DrawPlan* plan) const {
  if (_text.empty()) return false;
  const float pxScale = std::abs(a.DeviceScaleY());
  if (!(pxScale > 0) || !std::isfinite(pxScale)) return false;
  plan->dev = a.ToDevice(a.localRect);
  float rectW = float(plan->dev.width()) / pxScale;
  plan->layout = LayoutFor(_hOverflow == HorizontalOverflow::Wrap ? rectW : -1, pxScale);
  float vy;
  AnchorFractions(_alignment, &plan->hx, &vy);
  // PlaceLines compares device heights with device line heights, so scale stays consistent.
  Placed placed = PlaceLines(*plan->layout, float(plan->dev.height()), _vOverflow, vy);
  plan->lines = placed.lines;
  plan->top = plan->dev.y() + double(placed.blockTop);
  return plan->lines > 0;
}

void UiText::Paint(detail::PaintArgs& a) const {
  Color color = EffectiveColor();
  float alpha = color.a * a.opacity;
  if (!(alpha > 0)) return;
  DrawPlan plan;
  if (!PlanDraw(a, &plan)) return;
  QPainter& p = *a.painter;
  p.setOpacity(double(alpha));
  p.setPen(QColor::fromRgbF(color.r, color.g, color.b, 1.0f));
  for (int i = 0; i < plan.lines; ++i)
    if (plan.Drawn(i)) plan.layout->layout->lineAt(i).draw(&p, QPointF(plan.LineX(i), plan.top));
}

bool UiText::PaintBounds(const detail::PaintArgs& a, Rect* device) const {
  DrawPlan plan;
  if (!PlanDraw(a, &plan)) return false;
  Layout& l = *plan.layout;
  if (l.extents.empty()) {
    // Glyphs reach past their line's logical box (accents, italics, bearings): take their ink.
    for (int i = 0; i < int(l.widths.size()); ++i) {
      QTextLine line = l.layout->lineAt(i);
      QRectF box(line.position(), QSizeF(double(l.widths[size_t(i)]), double(l.fontHeight)));
      l.extents.push_back(box | GlyphInk(line));
    }
  }
  QRectF all;
  for (int i = 0; i < plan.lines; ++i)
    if (plan.Drawn(i)) all |= l.extents[size_t(i)].translated(plan.LineX(i), plan.top);
  // Hinting moves glyphs off their outlines by up to a pixel or so.
  *device = detail::FromQt(all.adjusted(-2, -2, 2, 2));
  return true;
}

}  // namespace platform
