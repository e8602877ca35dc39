// The arithmetic of widget looks: corner radii, border widths, image tints, button colours, knobs.
#pragma once

#include <string>
#include <string_view>

#include "model/ZvWidgetType.h"
#include "panel/kit/ZvColor.h"

// Design numbers come from outside: NaN and infinities never reach geometry or texture sizes.
float ZvFinite(float v, float fallback = 0.f);

// What the button look puts on screen for one set of record flags.
struct ZvButtonLookIn {
  bool latching = false, latch = false, press = false, coolNow = false, disabled = false;
  float pressK = 0;
  ZvWidgetType type = ZvWidgetType::Button;
  std::string_view fill{}, fillActive{}, image{}, imageActive{};
  float imageTint = 1;
  // Whether the picture to show can be had; a missing one leaves the base fill visible.
  bool imageLoads = true;
};
struct ZvButtonLookOut {
  bool on = false;
  ZvRgba background;         // colour of the base fill
  bool activeImage = false;  // the picture to show is imageActive rather than image
  bool imageShown = false;   // a picture shows (and loads)
  ZvRgba imageColor;         // colour of the image layer
};

class ZvLook {
 public:
  // Largest corner radius a generated rounded sprite is asked for; larger shapes look the same and
  // would only cost texture memory.
  static constexpr float kMaxSpriteRadius = 512.f;

  // Skin radius: radius clamped to 0..min(w, h) / 2; a toggle is a pill (h / 2). *clamped tells
  // whether the design radius was cut by more than 0.01 (the caller logs it).
  static float SkinRadius(ZvWidgetType type, float radius, float w, float h, bool* clamped);
  // radius clamped to 0..min(w, h) / 2 (the rounded clipping of the image layer, progress bars).
  static float ClampRadius(float radius, float w, float h);
  // borderWidth >= 0, at most max(min(w, h) / 2 - 1, 0); a dropdown without border gets 1.
  static float BorderWidth(ZvWidgetType type, float borderWidth, float w, float h);
  // The default fill of a widget type; a fill equal to it (ignoring case) counts as no own fill.
  static std::string_view DefaultFillOf(ZvWidgetType type);
  static bool IsDefaultFill(ZvWidgetType type, std::string_view fill);
  // Colour of an image layer: alpha imageTint clamped to 0..1; rgb the state colour, multiplied by
  // the fill's colour when the widget has a fill of its own.
  static ZvRgba ImageTintOf(ZvWidgetType type, std::string_view fill, float imageTint, const ZvRgba& state);
  static bool IsButtonLike(ZvWidgetType type) {
    return type == ZvWidgetType::Button || type == ZvWidgetType::LockButton;
  }
  static ZvButtonLookOut ButtonLook(const ZvButtonLookIn& in);
  // One frame of the press fade: moves linearly toward target in clickMs (0.1 s when <= 0).
  static float StepPressK(float pressK, float target, double dt, int clickMs);
  // Ease-out of the click scale: from + (to - from) * (1 - (1 - p)^2), p clamped to 0..1.
  static float EaseOut(float from, float to, double p);
};
