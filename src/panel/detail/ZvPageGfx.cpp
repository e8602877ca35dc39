// Rounded sprites made from the shape generator's texels, the rounded mask mesh and design placement.
#include "panel/detail/ZvPageGfx.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "panel/ZvRound.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/ui/UiObject.h"

namespace zvpage {
namespace {

// Turns generated rounded shapes into nine-sliced sprites, shapes a rounded mask mesh and places
// objects by design coordinates. RoundFill and RoundRing look a sprite up by its key and build it
// through ToSprite on a miss. A texture that cannot be made leaves a null slot, so the next call
// for that key tries again.
std::shared_ptr<platform::Sprite> ToSprite(const ZvRoundImage& img) {
  std::string err;
  auto tex = platform::Texture::FromRgba32(img.width, img.height, img.rgba, &err, platform::RowOrder::TopDown);
  if (!tex) return nullptr;
  const float b = img.border;
  return platform::Sprite::Whole(tex, img.pixelsPerUnit, platform::Borders{b, b, b, b});
}

}  // namespace

std::shared_ptr<platform::Sprite> RoundFill(float radius) {
  static std::map<ZvFillKey, std::shared_ptr<platform::Sprite>> cache;
  const ZvFillKey key = ZvRound::FillKey(radius);
  auto& slot = cache[key];
  // Built from the key's radius, not the caller's, so the cached picture does not depend on which
  // caller came first.
  if (!slot) slot = ToSprite(ZvRound::BuildPixels(float(key.radius100 / 100.0), 0, true));
  return slot;
}

std::shared_ptr<platform::Sprite> RoundRing(float radius, float border) {
  static std::map<ZvRingKey, std::shared_ptr<platform::Sprite>> cache;
  const ZvRingKey key = ZvRound::RingKey(radius, border);
  auto& slot = cache[key];
  if (!slot) slot = ToSprite(ZvRound::BuildPixels(float(key.radius100 / 100.0), float(key.border100 / 100.0), false));
  return slot;
}

void RoundMask::SetRadius(float r) {
  // The negated test also turns NaN into 0; a stored NaN never equals itself and would dirty the
  // mesh on each call.
  if (!(r >= 0)) r = 0;
  if (r == _radius) return;
  _radius = r;
  SetMeshDirty();
}

void RoundMask::OnPopulateMesh(platform::UiMeshData& mesh, const platform::Rect& rect) const {
  mesh.Clear();
  const platform::Color white = platform::Color::White();
  // Arcs must not overlap: a radius of 16 on a 40 by 20 rectangle becomes 10.
  const float r = std::min({_radius, rect.width / 2, rect.height / 2});
  mesh.AddVertex(rect.Center(), white);
  constexpr int kSteps = 8;
  // Corner centres counter-clockwise from the bottom-right; each arc covers a quarter turn.
  const platform::Vec2 centres[4] = {{rect.XMax() - r, rect.YMin() + r},
                                     {rect.XMax() - r, rect.YMax() - r},
                                     {rect.XMin() + r, rect.YMax() - r},
                                     {rect.XMin() + r, rect.YMin() + r}};
  for (int c = 0; c < 4; ++c) {
    const double start = -std::numbers::pi / 2 + c * std::numbers::pi / 2;
    for (int i = 0; i <= kSteps; ++i) {
      const double a = start + (std::numbers::pi / 2) * i / kSteps;
      mesh.AddVertex({centres[c].x + float(r * std::cos(a)), centres[c].y + float(r * std::sin(a))}, white);
    }
  }
  const uint32_t n = uint32_t(mesh.vertices.size() - 1);
  // A fan around vertex 0 over 36 rim points; the modulo closes it with triangle (0, 36, 1).
  for (uint32_t i = 1; i <= n; ++i) mesh.AddTriangle(0, i, i % n + 1);
}

void SetRect(platform::UiObject* o, float x, float y, float w, float h, int sw, int sh) {
  const float fw = float(sw), fh = float(sh);
  // Anchors count y upwards: y 50, h 100 against sh 500 gives 0.7 to 0.9.
  o->SetAnchors({x / fw, 1 - (y + h) / fh}, {(x + w) / fw, 1 - y / fh});
  o->SetOffsetMin({0, 0});
  o->SetOffsetMax({0, 0});
}

}  // namespace zvpage
