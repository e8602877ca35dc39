// A sprite drawn simple, with preserved aspect, nine-sliced by its borders, or partly filled.
#pragma once

#include <memory>

#include "platform/ui/UiGraphic.h"

namespace platform {

class Sprite;

class UiImage : public UiGraphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial360 0 bottom, 1 right, 2 top, 3 left.

  const char* KindName() const override { return "Image"; }

  const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  Type GetType() const { return _type; }
  void SetType(Type type);
  bool PreserveAspect() const { return _preserveAspect; }
  void SetPreserveAspect(bool on);
  bool FillCenter() const { return _fillCenter; }
  void SetFillCenter(bool on);
  FillMethod GetFillMethod() const { return _fillMethod; }
  void SetFillMethod(FillMethod method);
  int FillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(int origin);
  float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount);  // clamped to 0..1
  bool FillClockwise() const { return _fillClockwise; }
  void SetFillClockwise(bool on);
  float PixelsPerUnitMultiplier() const { return _ppuMultiplier; }
  void SetPixelsPerUnitMultiplier(float m);
  // Canvas units per sprite texel.
  float UnitsPerTexel() const;
  // Sizes the rectangle to the sprite's size in canvas units.
  void SetNativeSize();

  Vec2 PreferredSize() const override;
  void Paint(detail::PaintArgs& args) const override;
  bool OpaqueArea(const detail::PaintArgs& args, UiPixelRect* device) const override;
  bool SamplesPicture() const override;
  bool ClipsByPath() const override {
    return _type == Type::Filled && _fillMethod == FillMethod::Radial360 && _fillAmount > 0 && _fillAmount < 1;
  }

 private:
  void MarkLookDirty() const;
  template <class T>
  void SetField(T& field, T value);
  std::shared_ptr<Sprite> _sprite;
  Type _type = Type::Simple;
  bool _preserveAspect = false;
  bool _fillCenter = true;
  FillMethod _fillMethod = FillMethod::Horizontal;
  int _fillOrigin = 0;
  float _fillAmount = 1;
  bool _fillClockwise = true;
  float _ppuMultiplier = 1;
};

}  // namespace platform
