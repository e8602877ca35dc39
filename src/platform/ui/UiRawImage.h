// A texture drawn through a UV rectangle (fractions of the texture, y up).
#pragma once

#include <memory>

#include "platform/ui/UiGraphic.h"

namespace platform {

class Texture;

class UiRawImage : public UiGraphic {
 public:
  const char* KindName() const override { return "RawImage"; }
  const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
  void SetTexture(std::shared_ptr<Texture> texture);
  Rect UvRect() const { return _uv; }
  void SetUvRect(Rect uv);
  // Tells the painter the texture's pixels changed in place.
  void TextureChanged() { MarkDirty(UiDamage::Paint); }
  Vec2 PreferredSize() const override;
  void Paint(detail::PaintArgs& args) const override;
  bool OpaqueArea(const detail::PaintArgs& args, UiPixelRect* device) const override;
  bool SamplesPicture() const override;

 private:
  std::shared_ptr<Texture> _texture;
  Rect _uv{0, 0, 1, 1};
};

}  // namespace platform
