// A region of a texture with a pivot, a pixels-per-unit factor and nine-slice borders.
#pragma once

#include <memory>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Texture.h"

namespace platform {

class Sprite {
 public:
  // rect is in texels with (0, 0) the bottom-left texel; it is clipped to the texture.
  // nullptr when the texture is missing or the rectangle is empty.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.0f, Borders border = {});
  // The whole texture, centred pivot.
  static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.0f,
                                       Borders border = {});

  const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
  const Rect& TextureRect() const { return _rect; }
  Vec2 Pivot() const { return _pivot; }
  float PixelsPerUnit() const { return _ppu; }
  const Borders& Border() const { return _border; }
  Vec2 Size() const { return _rect.Size(); }

 private:
  Sprite() = default;
  std::shared_ptr<Texture> _texture;
  Rect _rect;
  Vec2 _pivot;
  float _ppu = 100;
  Borders _border;
};

}  // namespace platform
