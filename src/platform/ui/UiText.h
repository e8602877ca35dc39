// A text graphic: family, pixel size, style, nine anchors, overflow, line spacing, ink metrics.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Fonts.h"
#include "platform/ui/UiGraphic.h"

namespace platform {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

class UiText : public UiGraphic {
 public:
  UiText();
  ~UiText() override;
  const char* KindName() const override { return "Text"; }

  const std::string& Text() const { return _text; }
  void SetText(std::string text);
  // Family name or platform alias; empty means the platform's default font.
  const std::string& Family() const { return _family; }
  void SetFamily(std::string family);
  float PixelSize() const { return _pixelSize; }
  void SetPixelSize(float px);
  FontStyle Style() const { return _style; }
  void SetStyle(FontStyle style);
  TextAnchor Alignment() const { return _alignment; }
  void SetAlignment(TextAnchor anchor);
  HorizontalOverflow HOverflow() const { return _hOverflow; }
  void SetHorizontalOverflow(HorizontalOverflow o);
  VerticalOverflow VOverflow() const { return _vOverflow; }
  void SetVerticalOverflow(VerticalOverflow o);
  // Multiplies the font's line height.
  float LineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float s);

  // Width of the widest line without wrapping, and the height of all lines when wrapped at
  // the current width; canvas units.
  Vec2 PreferredSize() const override;
  float PreferredHeightForWidth(float width) const;
  // Union of the drawn glyphs' ink in the object's local space (pivot-relative, y up);
  // an empty rectangle when nothing is drawn.
  Rect InkBounds() const;
  // How many lines are drawn at the current rectangle.
  int VisibleLineCount() const;

  void Paint(detail::PaintArgs& args) const override;
  bool PaintBounds(const detail::PaintArgs& args, Rect* device) const override;

  // Device pixel size beyond which text is drawn no larger.
  static constexpr float kMaxPixelSize = 4096;

  struct Layout;

 private:
  struct DrawPlan;
  bool PlanDraw(const detail::PaintArgs& args, DrawPlan* plan) const;
  template <class T>
  void SetField(T& field, T value);
  std::shared_ptr<Layout> LayoutFor(float wrapWidth, float pxScale) const;
  std::string _text;
  std::string _family;
  float _pixelSize = 14;
  FontStyle _style = FontStyle::Normal;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  HorizontalOverflow _hOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow _vOverflow = VerticalOverflow::Truncate;
  float _lineSpacing = 1;
  // A few recent layouts: painting, preferred sizes and ink queries use different widths.
  mutable std::shared_ptr<Layout> _cache[3];
  mutable int _cacheNext = 0;
};

}  // namespace platform
