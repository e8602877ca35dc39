// Builds sprites, clipping their rectangle and borders to sane values.
#include "platform/gfx/Sprite.h"

#include <algorithm>

namespace platform {

// Builds a sprite from a texture and a rectangle cut down to the texture's area, refusing a
// missing texture or an empty remainder. Whole passes the full area through the same path, so its
// values get the same checks. The sprite shares ownership of the texture, and its rectangle is not
// recomputed if the texture is resized later.
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                                       Borders border) {
  if (!texture) return nullptr;
  Rect clipped = rect.Intersect(Rect(0, 0, float(texture->Width()), float(texture->Height())));
  if (clipped.width <= 0 || clipped.height <= 0) return nullptr;
  auto s = std::shared_ptr<Sprite>(new Sprite());
  s->_texture = std::move(texture);
  s->_rect = clipped;
  s->_pivot = pivot;
  // Zero, negative and NaN factors fail the comparison and become 100.
  s->_ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  auto clampB = [](float v, float max) { return std::clamp(v, 0.0f, max); };
  // Limits follow the clipped rectangle, not the requested one: on a width of 10, a left border of
  // 12 becomes 10 and one of -3 becomes 0.
  s->_border = {clampB(border.left, clipped.width), clampB(border.bottom, clipped.height),
                clampB(border.right, clipped.width), clampB(border.top, clipped.height)};
  return s;
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture, float pixelsPerUnit, Borders border) {
  if (!texture) return nullptr;
  // Read before the pointer is moved into Create.
  Rect r(0, 0, float(texture->Width()), float(texture->Height()));
  return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit, border);
}

}  // namespace platform
