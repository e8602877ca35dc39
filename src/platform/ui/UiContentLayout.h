// Lines up the children in a row or column, centred, with padding, and sizes the object to fit.
#pragma once

#include "platform/ui/UiComponent.h"

namespace platform {

struct UiPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class UiContentLayout : public UiComponent {
 public:
  enum class Direction { Horizontal, Vertical };
  const char* KindName() const override { return "ContentLayout"; }
  void SetDirection(Direction d) {
    _direction = d;
    MarkDirty(UiDamage::Layout);
  }
  void SetPadding(UiPadding p) {
    _padding = p;
    MarkDirty(UiDamage::Layout);
  }
  void SetSpacing(float s) {
    _spacing = s;
    MarkDirty(UiDamage::Layout);
  }
  // Which axes of the object follow the content's preferred size.
  void SetFit(bool width, bool height) {
    _fitWidth = width;
    _fitHeight = height;
    MarkDirty(UiDamage::Layout);
  }
  const UiPadding& Padding() const { return _padding; }

  // Sizes the active children to their preferred sizes, places them centred, then fits the
  // object. The canvas calls this before painting and hit testing, children first.
  void Apply();

 protected:
  void OnAttached() override;

 private:
  Direction _direction = Direction::Horizontal;
  UiPadding _padding;
  float _spacing = 0;
  bool _fitWidth = true, _fitHeight = true;
};

}  // namespace platform
