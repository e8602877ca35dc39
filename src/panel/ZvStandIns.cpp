// Local stand-ins for pieces other teams are building; replaced as theirs land on main.
#include "panel/ZvStandIns.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "panel/ZvRound.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/text/Number.h"
#include "platform/ui/UiText.h"

namespace {

// A sprite of generated pixels: row 0 of the pixels is the top row.
std::shared_ptr<platform::Sprite> SpriteOfPixels(const ZvRoundImage& img) {
  auto tex = platform::Texture::FromRgba32(img.width, img.height, img.rgba, nullptr, platform::RowOrder::TopDown);
  // A failed texture gives a null sprite, which callers have to expect.
  if (!tex) return nullptr;
  const float b = img.border;
  return platform::Sprite::Whole(std::move(tex), img.pixelsPerUnit, platform::Borders{b, b, b, b});
}

}  // namespace

std::shared_ptr<platform::Sprite> ZvRoundStandIn::Fill(float radius) {
  static std::map<ZvFillKey, std::shared_ptr<platform::Sprite>> cache;
  // The cache lives as long as the program, so equal keys share one sprite. A null result leaves
  // the slot empty and the next call builds again.
  auto& slot = cache[ZvRound::FillKey(radius)];
  if (!slot) slot = SpriteOfPixels(ZvRound::BuildPixels(ZvRound::CleanRadius(radius), 0, true));
  return slot;
}

std::shared_ptr<platform::Sprite> ZvRoundStandIn::Ring(float radius, float border) {
  static std::map<ZvRingKey, std::shared_ptr<platform::Sprite>> cache;
  // Both radius and border are part of the key, since either one changes the pixels.
  auto& slot = cache[ZvRound::RingKey(radius, border)];
  if (!slot) slot = SpriteOfPixels(ZvRound::BuildPixels(ZvRound::CleanRadius(radius), ZvRound::CleanBorder(border), false));
  return slot;
}

std::shared_ptr<platform::Sprite> ZvRoundStandIn::Circle() {
  // Built on first use and then kept, whatever the build returned.
  static auto s = SpriteOfPixels(ZvRound::CirclePixels());
  return s;
}

std::shared_ptr<platform::Sprite> ZvRoundStandIn::Glow() {
  static auto s = SpriteOfPixels(ZvRound::GlowPixels());
  return s;
}

void ZvRoundMaskStandIn::SetRadius(float r) {
  // Setting the same radius again does not cause a new mesh.
  if (r == _radius) return;
  _radius = r;
  SetMeshDirty();
}

void ZvRoundMaskStandIn::OnPopulateMesh(platform::UiMeshData& mesh, const platform::Rect& rect) const {
  mesh.Clear();
  if (rect.width <= 0.01f || rect.height <= 0.01f) return;
  // The radius is held to half the shorter side so that corners cannot overlap: 30 on a 100 by 40
  // rectangle becomes 20.
  const float rho = std::clamp(_radius, 0.f, std::min(rect.width, rect.height) / 2);
  const platform::Color col = GetColor();
  // The centre must be vertex 0, with the outline following as 1 to n, because the triangle fan
  // below counts on these indices.
  mesh.AddVertex(rect.Center(), col);
  std::vector<platform::Vec2> pts;
  if (rho <= 0.01f) {
    pts = {rect.Min(), {rect.XMax(), rect.YMin()}, rect.Max(), {rect.XMin(), rect.YMax()}};
  } else {
    const platform::Vec2 centres[4] = {{rect.XMin() + rho, rect.YMin() + rho},
                                       {rect.XMax() - rho, rect.YMin() + rho},
                                       {rect.XMax() - rho, rect.YMax() - rho},
                                       {rect.XMin() + rho, rect.YMax() - rho}};
    // Starting angle of each corner's quarter turn, in the same order as the centres. Corner 0
    // runs from 180 to 270 degrees in 24 steps, both ends included, so four corners give 100
    // points. The straight edges come from joining one corner's last point to the next one's
    // first.
    const float starts[4] = {180, 270, 0, 90};
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i <= 24; ++i) {
        const double a = (starts[k] + 90.0 * i / 24) * std::numbers::pi / 180;
        pts.push_back({centres[k].x + rho * float(std::cos(a)), centres[k].y + rho * float(std::sin(a))});
      }
    }
  }
  for (const auto& p : pts) mesh.AddVertex(p, col);
  const uint32_t n = uint32_t(pts.size());
  // The last triangle wraps back to vertex 1 and closes the outline. Four points give (0,1,2),
  // (0,2,3), (0,3,4) and (0,4,1).
  for (uint32_t k = 1; k <= n; ++k) mesh.AddTriangle(0, k, k == n ? 1 : k + 1);
}

void ZvFontStandIn::Apply(platform::UiText& t, const std::string&, bool bold, bool italic) {
  // The key parameter is not used, so every key gets the same family.
  t.SetFamily("");
  t.SetStyle(bold && italic ? platform::FontStyle::BoldItalic
             : bold         ? platform::FontStyle::Bold
             : italic       ? platform::FontStyle::Italic
                            : platform::FontStyle::Normal);
}

float ZvFontStandIn::PadSize(float designPx) {
  // Clamping would let NaN through, so sizes that are not finite become 6 first. In the default
  // rounding mode 12.5 gives 12 and 13.5 gives 14.
  if (!std::isfinite(designPx)) designPx = 6;
  return std::clamp(std::nearbyint(designPx), 6.f, 512.f);
}

std::string ZvSubstValueStandIn(std::string_view text, std::string_view value) {
  std::string out(text);
  if (out.find('{') == std::string::npos) return out;
  auto replaceAll = [&out](std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a value that contains the placeholder cannot
    // loop forever.
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  };
  if (out.find("{time}") != std::string::npos) {
    double x = platform::ParseDouble(value).value_or(0);
    // Written as a negation so that NaN becomes 0 as well as negative numbers. Text that does not
    // parse is already 0.
    if (!(x >= 0)) x = 0;
    const long long secs = static_cast<long long>(x + 0.5);
    char buf[48];
    // Under an hour the form is minutes and seconds: 75.6 rounds to 76 and gives 01:16. From an
    // hour on, hours lead without padding: 3725 gives 1:02:05.
    if (secs < 3600) {
      std::snprintf(buf, sizeof buf, "%02lld:%02lld", secs / 60, secs % 60);
    } else {
      std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    }
    replaceAll("{time}", buf);
  }
  replaceAll("{value}", value);
  replaceAll("{v}", value);
  return out;
}
