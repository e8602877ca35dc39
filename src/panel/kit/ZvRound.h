// The panel's generated rounded, circular and arc pictures: texel generation, cache keys and sprites.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"

// One generated picture: every texel white, the shape's coverage in alpha. Row 0 is the top row
// (the order textures take their pixels in); shapes that have an "up" (triangle, arc angles) are
// drawn with y growing upwards as the panel's coordinates do.
struct ZvRoundImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
  float pixelsPerUnit = 100;  // texels per 100 design pixels: the sprite's logical size stays fixed
  float border = 0;           // nine-slice border in texels on all four sides, 0 for none
  std::string name;

  uint8_t AlphaAt(int x, int yFromTop) const { return rgba[(size_t(yFromTop) * size_t(width) + size_t(x)) * 4 + 3]; }
  float LogicalWidth() const { return width * 100.0f / pixelsPerUnit; }
};

// Cache keys: the exact rounded values, so no two different shapes can share a picture.
struct ZvFillKey {
  double radius100 = 0;
  auto operator<=>(const ZvFillKey&) const = default;
};
struct ZvRingKey {
  double radius100 = 0, border100 = 0;
  auto operator<=>(const ZvRingKey&) const = default;
};
struct ZvArcKey {
  double radius100 = 0, width100 = 0, start = 0, sweep = 0;
  auto operator<=>(const ZvArcKey&) const = default;
};

class ZvRound {
 public:
  static constexpr int kTexBudget = 320;  // about how many texels a rounded picture spans per side
  static constexpr int kMaxSS = 4;        // largest supersampling factor
  // Largest texture side. A larger shape is computed at this side with fewer texels per design
  // pixel and scaled when shown, so a huge radius from a project cannot ask for gigabytes.
  static constexpr int kMaxTexSide = 1024;

  // x rounded to the nearest integer, halves to even.
  static double Nearest(double x);
  // The default text form of a number in names: shortest text that reads back as the same float.
  static std::string NumberText(float v);

  // Inputs as the callers pass them are normalised first (negative radius to 0, border to 0.5..64,
  // arc radius to at least 1 and width to 1..64; a value that is not finite counts as 0).
  static float CleanRadius(float radius);
  static float CleanBorder(float border);
  static ZvFillKey FillKey(float radius);
  static ZvRingKey RingKey(float radius, float border);
  static ZvArcKey ArcKey(float radius, float width, float startDeg, float sweepDeg);

  // Rounded square: filled (solid) or an outline of width `border`, sliceable by its border.
  static ZvRoundImage BuildPixels(float radius, float border, bool solid);
  static ZvRoundImage CirclePixels();  // 64 x 64 anti-aliased disc
  static ZvRoundImage GlowPixels();    // 96 x 96 soft radial glow
  static ZvRoundImage TriPixels();     // 48 x 48 upward triangle, hard-edged
  // Anti-aliased arc from startDeg (0 to the right, counter-clockwise) over sweepDeg.
  static ZvRoundImage ArcPixels(float radius, float width, float startDeg, float sweepDeg);

  // Sprites, white with the shape in alpha, made on first request and shared for the app's life.
  // UI thread only. Fill and Ring are nine-sliced: stretched to any size their corners keep the radius.
  static std::shared_ptr<platform::Sprite> Fill(float radius);
  static std::shared_ptr<platform::Sprite> Ring(float radius, float border);
  static std::shared_ptr<platform::Sprite> Circle();
  static std::shared_ptr<platform::Sprite> Glow();
  static std::shared_ptr<platform::Sprite> Tri();
  static std::shared_ptr<platform::Sprite> Arc(float radius, float width, float startDeg, float sweepDeg);
  // A new, uncached rounded sprite (Fill and Ring use it).
  static std::shared_ptr<platform::Sprite> Build(float radius, float border, bool solid);
  // A new transparent w x h texture.
  static std::shared_ptr<platform::Texture> NewTex(int width, int height);
  // The sprite of a generated picture: whole texture, centred pivot, its pixels per unit and border.
  static std::shared_ptr<platform::Sprite> SpriteOf(const ZvRoundImage& image);
  // The name given to a sprite made here ("ZvRoundFill_8", ...), empty for others.
  static std::string NameOf(const platform::Sprite* sprite);
};
