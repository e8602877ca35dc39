// The arithmetic of widget looks: corner radii, border widths, image tints, button colours, knobs.
#include "panel/kit/ZvLook.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// Works out widget looks from plain numbers, colour texts and flags, without keeping state between
// calls. Sizes and radii pass through here before they are clamped, so NaN or infinity turns into
// the fallback. ButtonLook blends the fill with the disabled and pressed colours, then lets
// ImageTintOf colour the picture. StepPressK moves a press amount of the kind ButtonLook reads.
float ZvFinite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

namespace {

float Min2(float w, float h) { return std::min(ZvFinite(w), ZvFinite(h)); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

float ZvLook::ClampRadius(float radius, float w, float h) {
  // A negative size gives 0 here, as std::clamp needs an upper bound no lower than the lower one.
  // A 100 x 40 box gives 20, so radius 30 becomes 20.
  const float hi = std::max(Min2(w, h) * 0.5f, 0.f);
  return std::clamp(ZvFinite(radius), 0.f, hi);
}

float ZvLook::SkinRadius(ZvWidgetType type, float radius, float w, float h, bool* clamped) {
  float r = ClampRadius(radius, w, h);
  // Judged before the toggle rule replaces r, so it reports on the design radius alone. An
  // infinite radius counts as 0 and is not reported.
  if (clamped) *clamped = ZvFinite(radius) > r + 0.01f;
  if (type == ZvWidgetType::Toggle) r = std::max(ZvFinite(h), 0.f) * 0.5f;
  return r;
}

float ZvLook::BorderWidth(ZvWidgetType type, float borderWidth, float w, float h) {
  float bw = std::max(ZvFinite(borderWidth), 0.f);
  // Leaves some interior between the borders: a 40 x 20 box allows at most 9.
  bw = std::min(bw, std::max(Min2(w, h) * 0.5f - 1.f, 0.f));
  // Comes after the cap, so a dropdown gets its 1 even where the cap is 0.
  if (type == ZvWidgetType::Dropdown && bw <= 0) bw = 1;
  return bw;
}

std::string_view ZvLook::DefaultFillOf(ZvWidgetType type) {
  switch (type) {
    case ZvWidgetType::Indicator:
      return "#39465A";
    case ZvWidgetType::Wifi:
      return "";
    case ZvWidgetType::Group:
      return "#1B222C";
    case ZvWidgetType::Image:
      return "#1F2A37";
    case ZvWidgetType::ScrollList:
      return "#151C26";
    case ZvWidgetType::EchoView:
      return "#0B0E12";
    case ZvWidgetType::Label:
      return "#00000000";
    default:
      return "#232C38";
  }
}

bool ZvLook::IsDefaultFill(ZvWidgetType type, std::string_view fill) { return EqualsNoCase(fill, DefaultFillOf(type)); }

ZvRgba ZvLook::ImageTintOf(ZvWidgetType type, std::string_view fill, float imageTint, const ZvRgba& state) {
  // Alpha comes from imageTint alone; the alpha of the state colour and of the fill is not used.
  ZvRgba c{state.r, state.g, state.b, std::clamp(ZvFinite(imageTint, 1.f), 0.f, 1.f)};
  if (!IsDefaultFill(type, fill)) {
    const ZvRgba f = ZvColor::Parse(fill, ZvColor::White);
    c.r *= f.r;
    c.g *= f.g;
    c.b *= f.b;
  }
  return c;
}

ZvButtonLookOut ZvLook::ButtonLook(const ZvButtonLookIn& in) {
  static const ZvRgba kDisabled{0.46f, 0.49f, 0.53f, 1.f};
  static const ZvRgba kPressed{0.72f, 0.72f, 0.72f, 1.f};
  ZvButtonLookOut out;
  out.on = in.latching ? in.latch : in.press;
  const bool disabled = in.coolNow || in.disabled;
  ZvRgba base = ZvColor::Parse(in.fill, ZvColor::FallbackFill);
  ZvRgba m = ZvColor::White;
  if (disabled) {
    m = kDisabled;
    base = ZvColor::Lerp(base, kDisabled, 0.72f);
  }
  const float pressK = ZvFinite(in.pressK);
  const bool pressed = pressK > 0.001f;
  const float k = std::clamp(pressK, 0.f, 1.f);
  if (pressed) {
    const ZvRgba p = ZvColor::ParseOpaque(in.fillActive, kPressed);
    // Fades from white to the pressed colour: with 0.72 and k = 0.5 a channel is 0.86. This
    // replaces the disabled tint, whereas the base fill below keeps its disabled mix.
    m = ZvRgba{1 + (p.r - 1) * k, 1 + (p.g - 1) * k, 1 + (p.b - 1) * k, 1 + (p.a - 1) * k};
  }
  out.activeImage = out.on && !in.imageActive.empty();
  out.imageShown = (!in.image.empty() || out.activeImage) && in.imageLoads;
  if (pressed) base = ZvColor::Lerp(base, ZvColor::ParseOpaque(in.fillActive, ZvColor::Darken(base, 0.25f)), k);
  // Only alpha drops to 0, so the fill does not show behind the picture.
  out.background = out.imageShown ? ZvColor::WithAlpha(base, 0) : base;
  // The active picture gets white in place of the press or disabled tint, but a fill of its own
  // still colours it.
  out.imageColor = ImageTintOf(in.type, in.fill, in.imageTint, out.activeImage ? ZvColor::White : m);
  return out;
}

float ZvLook::StepPressK(float pressK, float target, double dt, int clickMs) {
  pressK = ZvFinite(pressK);
  // Returns the value as it is, not target; a leftover below 0.001 does not count as pressed in
  // ButtonLook.
  if (std::fabs(pressK - target) < 0.001f) return pressK;
  const double d = clickMs > 0 ? clickMs / 1000.0 : 0.1;
  const double step = std::isfinite(dt) && dt > 0 ? dt / d : 0.0;
  const double diff = target - pressK;
  // Landing on target prevents overshoot. With clickMs 200 and dt 0.016 the step is 0.08, so 0 to
  // 1 takes 13 calls.
  if (std::fabs(diff) <= step + 1e-6) return target;
  return static_cast<float>(pressK + (diff > 0 ? step : -step));
}

float ZvLook::EaseOut(float from, float to, double p) {
  // A p that is not finite counts as finished and gives to. Halfway through, three quarters of the
  // distance is covered.
  p = std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 1.0;
  return static_cast<float>(from + (to - from) * (1 - (1 - p) * (1 - p)));
}
