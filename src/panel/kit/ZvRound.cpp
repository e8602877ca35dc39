// The panel's generated rounded, circular and arc pictures: texel generation, cache keys and sprites.
#include "panel/kit/ZvRound.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

namespace {

// Computes white images whose alpha is a shape's coverage, and turns them into shared sprites. A
// request for a rounded or arc sprite forms a key from its cleaned inputs and looks in the cache;
// on a miss the pixel builder runs and SpriteOf makes the texture and sprite. Keys and builders
// apply the same limits to radius and width, and must go on doing so, or a key would stand for
// another picture. The caches have no lock, so sprite requests belong on one thread.
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

ZvRoundImage NewImage(int w, int h) {
  ZvRoundImage img;
  img.width = w;
  img.height = h;
  img.rgba.assign(size_t(w) * size_t(h) * 4, 255);
  return img;
}

// Writes the alpha byte only, the fourth of each texel; the colour stays at the 255 set by
// NewImage. Callers may pass coverage outside 0..1, as it is clamped here.
void SetCoverage(ZvRoundImage& img, int x, int yFromTop, double coverage) {
  img.rgba[(size_t(yFromTop) * size_t(img.width) + size_t(x)) * 4 + 3] =
      uint8_t(ZvRound::Nearest(Clamp01(coverage) * 255.0));
}

// Signed distance of p from a rounded square of half side `half` and corner radius `r`.
double RoundedSquareDistance(double px, double py, double half, double r) {
  // Measured from the square that is left when the corner radius is taken off each side; negative
  // is inside. With half 10 and r 4, the point (9, 0) gives qx 3 and qy -6, so the distance is 3 -
  // 4 = -1.
  double qx = std::fabs(px) - (half - r);
  double qy = std::fabs(py) - (half - r);
  double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::min(std::max(qx, qy), 0.0) + std::sqrt(ox * ox + oy * oy) - r;
}

// Supersampling for a logical side s: about kTexBudget texels per side, 1..kMaxSS per design pixel,
// and fewer than one once the side would pass kMaxTexSide.
double SuperSampling(double s) {
  // A side of 20 gives 16, cut to 4; a side of 100 gives 3.2, rounded to 3; a side of 2000 gives 1
  // here and then 1024 / 2000 = 0.512 below.
  double g = std::clamp(ZvRound::Nearest(ZvRound::kTexBudget / s), 1.0, double(ZvRound::kMaxSS));
  if (ZvRound::Nearest(s * g) > ZvRound::kMaxTexSide) g = ZvRound::kMaxTexSide / s;
  return g;
}

// NaN compares false with both bounds and would come through a clamp unchanged, so it is replaced
// before any limit is applied.
double Finite(float v) { return std::isfinite(v) ? double(v) : 0.0; }

// Degrees reduced into 0..360.
double Wrap360(double deg) { return deg - std::floor(deg / 360.0) * 360.0; }

}  // namespace

double ZvRound::Nearest(double x) {
  double f = std::floor(x);
  double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // A tie goes to the even neighbour, below zero too: 2.5 gives 2, 3.5 gives 4, and -2.5, whose
  // floor -3 is odd, gives -2.
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::string ZvRound::NumberText(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the end comes from res.ptr.
  return std::string(buf, res.ptr);
}

float ZvRound::CleanRadius(float radius) { return float(std::max(Finite(radius), 0.0)); }

float ZvRound::CleanBorder(float border) { return float(std::clamp(Finite(border), 0.5, 64.0)); }

// Keys count in hundredths: 8 and 8.004 both give 800 and share one picture.
ZvFillKey ZvRound::FillKey(float radius) { return {Nearest(double(CleanRadius(radius)) * 100)}; }

ZvRingKey ZvRound::RingKey(float radius, float border) {
  return {Nearest(double(CleanRadius(radius)) * 100), Nearest(double(CleanBorder(border)) * 100)};
}

ZvArcKey ZvRound::ArcKey(float radius, float width, float startDeg, float sweepDeg) {
  double r = std::max(Finite(radius), 1.0);
  double w = std::clamp(Finite(width), 1.0, 64.0);
  return {Nearest(r * 100), Nearest(w * 100), std::fmod(Nearest(Finite(startDeg)), 360.0), Nearest(Finite(sweepDeg))};
}

ZvRoundImage ZvRound::BuildPixels(float radius, float border, bool solid) {
  const double r = CleanRadius(radius);
  const double w = solid ? 0.0 : double(CleanBorder(border));
  // With radius 8 and border 2, a is 9, s is 20 and g is 4: the picture has 80 texels per side and
  // a slice border of 36, leaving 8 texels in the middle to stretch.
  const double a = std::max(r, w) + 1;  // corner size: the part nine-slicing keeps unstretched
  const double s = 2 * a + 2;
  const double g = SuperSampling(s);
  const int n = std::max(int(Nearest(s * g)), 4);
  const double innerHalf = std::max(s / 2 - w, 0.01);
  // The inner corner shares its centre with the outer one, which keeps the ring equally wide round
  // the bend; it turns square once the border reaches the radius.
  const double innerR = std::max(r - w, 0.0);

  ZvRoundImage img = NewImage(n, n);
  for (int i = 0; i < n; ++i) {
    double py = (i + 0.5) / g - s / 2;
    for (int j = 0; j < n; ++j) {
      double px = (j + 0.5) / g - s / 2;
      // Distance times g is in texels, so alpha falls from 1 to 0 across one texel, with one half
      // exactly on the edge.
      double c = Clamp01(0.5 - RoundedSquareDistance(px, py, s / 2, r) * g);
      // A ring is the outer shape's coverage less that of the inner one.
      if (!solid) c -= Clamp01(0.5 - RoundedSquareDistance(px, py, innerHalf, innerR) * g);
      SetCoverage(img, j, i, c);
    }
  }
  img.pixelsPerUnit = float(g * 100);
  img.border = float(a * g);
  img.name = solid ? "ZvRoundFill_" + NumberText(float(r))
                   : "ZvRoundRing_" + NumberText(float(r)) + "_" + NumberText(float(w));
  return img;
}

ZvRoundImage ZvRound::CirclePixels() {
  ZvRoundImage img = NewImage(64, 64);
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      // The radius of 31.5 leaves half a texel for the soft edge, which reaches 0 at 32, the
      // picture's side.
      double d = std::hypot(j + 0.5 - 32, i + 0.5 - 32);
      SetCoverage(img, j, i, 0.5 - (d - 31.5));
    }
  return img;
}

ZvRoundImage ZvRound::GlowPixels() {
  ZvRoundImage img = NewImage(96, 96);
  for (int i = 0; i < 96; ++i)
    for (int j = 0; j < 96; ++j) {
      // Cubing makes the glow fade fast: halfway out t is 0.5 and the coverage 0.125.
      double t = Clamp01(1 - std::hypot(j + 0.5 - 48, i + 0.5 - 48) / 48);
      SetCoverage(img, j, i, t * t * t);
    }
  return img;
}

ZvRoundImage ZvRound::TriPixels() {
  ZvRoundImage img = NewImage(48, 48);
  for (int row = 0; row < 48; ++row) {
    int up = 47 - row;  // rows counted from the bottom: the base lies along the bottom edge
    for (int j = 0; j < 48; ++j) {
      // The half width shrinks linearly with height: the bottom row fills all 48 texels, the row
      // under the top one fills two, and the top row none.
      bool in = (1 - (up + 0.5) / 48) * 0.5 >= std::fabs((j + 0.5) / 48 - 0.5);
      SetCoverage(img, j, row, in ? 1 : 0);
    }
  }
  img.name = "ZvRoundTri";
  return img;
}

ZvRoundImage ZvRound::ArcPixels(float radius, float width, float startDeg, float sweepDeg) {
  const double R = std::max(Finite(radius), 1.0);
  const double W = std::clamp(Finite(width), 1.0, 64.0);
  const double s = 2 * (R + 1);
  const double g = SuperSampling(s);
  const int n = std::max(int(Nearest(s * g)), 8);
  // The floor keeps a small hole in the middle even when the width reaches the radius.
  const double r0 = std::max(R - W, 0.5);
  const double mid = (R + r0) / 2;
  const double halfLine = std::max((R - r0) / 2, 0.5);
  const double a0 = Wrap360(Finite(startDeg));
  // A full turn is cut to 359 degrees, and a zero or negative sweep becomes 1.
  const double sweep = std::clamp(Finite(sweepDeg), 1.0, 359.0);

  ZvRoundImage img = NewImage(n, n);
  for (int i = 0; i < n; ++i) {
    double y = s / 2 - (i + 0.5) / g;  // y up
    for (int j = 0; j < n; ++j) {
      double x = (j + 0.5) / g - s / 2;
      double theta = Wrap360(std::atan2(y, x) * 180 / std::numbers::pi);
      double c = 0;
      // The angle is taken relative to the start, so arcs may cross 0: from 350, a texel at 10
      // lies 20 degrees in. The two ends are cut hard; only the inner and outer rims are smoothed.
      if (Wrap360(theta - a0) <= sweep) c = 0.5 - (std::fabs(std::hypot(x, y) - mid) - halfLine) * g;
      SetCoverage(img, j, i, c);
    }
  }
  img.pixelsPerUnit = float(g * 100);
  img.name = "ZvRoundArc";
  return img;
}

namespace {

using SpritePtr = std::shared_ptr<platform::Sprite>;

struct SpriteCaches {
  std::map<ZvFillKey, SpritePtr> fill;
  std::map<ZvRingKey, SpritePtr> ring;
  std::map<ZvArcKey, SpritePtr> arc;
  SpritePtr circle, glow, tri;
  // Does not keep sprites alive. An address may be reused after its sprite dies, so the weak
  // pointer tells NameOf whether the entry still counts.
  std::map<const platform::Sprite*, std::pair<std::weak_ptr<platform::Sprite>, std::string>> names;
};

SpriteCaches& Caches() {
  static SpriteCaches caches;
  return caches;
}

}  // namespace

std::shared_ptr<platform::Texture> ZvRound::NewTex(int width, int height) {
  return platform::Texture::Filled(width, height, platform::Color::Clear());
}

std::shared_ptr<platform::Sprite> ZvRound::SpriteOf(const ZvRoundImage& image) {
  std::string err;
  // Row 0 of the image is the top, hence TopDown; another order would flip triangles and arcs.
  auto tex = platform::Texture::FromRgba32(image.width, image.height, image.rgba, &err, platform::RowOrder::TopDown);
  if (!tex) return nullptr;
  auto sprite = platform::Sprite::Whole(std::move(tex), image.pixelsPerUnit,
                                        platform::Borders{image.border, image.border, image.border, image.border});
  if (sprite && !image.name.empty()) Caches().names[sprite.get()] = {sprite, image.name};
  return sprite;
}

std::string ZvRound::NameOf(const platform::Sprite* sprite) {
  auto& names = Caches().names;
  auto it = names.find(sprite);
  return it == names.end() || it->second.first.expired() ? std::string() : it->second.second;
}

std::shared_ptr<platform::Sprite> ZvRound::Build(float radius, float border, bool solid) {
  return SpriteOf(BuildPixels(radius, border, solid));
}

std::shared_ptr<platform::Sprite> ZvRound::Fill(float radius) {
  SpritePtr& slot = Caches().fill[FillKey(radius)];
  // The slot reference stays valid during the build, as map nodes do not move. A failed build
  // leaves it null, so the next request tries again.
  if (!slot) slot = Build(radius, 0, true);
  return slot;
}

std::shared_ptr<platform::Sprite> ZvRound::Ring(float radius, float border) {
  SpritePtr& slot = Caches().ring[RingKey(radius, border)];
  if (!slot) slot = Build(radius, border, false);
  return slot;
}

std::shared_ptr<platform::Sprite> ZvRound::Arc(float radius, float width, float startDeg, float sweepDeg) {
  SpritePtr& slot = Caches().arc[ArcKey(radius, width, startDeg, sweepDeg)];
  if (!slot) slot = SpriteOf(ArcPixels(radius, width, startDeg, sweepDeg));
  return slot;
}

std::shared_ptr<platform::Sprite> ZvRound::Circle() {
  SpritePtr& slot = Caches().circle;
  if (!slot) slot = SpriteOf(CirclePixels());
  return slot;
}

std::shared_ptr<platform::Sprite> ZvRound::Glow() {
  SpritePtr& slot = Caches().glow;
  if (!slot) slot = SpriteOf(GlowPixels());
  return slot;
}

std::shared_ptr<platform::Sprite> ZvRound::Tri() {
  SpritePtr& slot = Caches().tri;
  if (!slot) slot = SpriteOf(TriPixels());
  return slot;
}
