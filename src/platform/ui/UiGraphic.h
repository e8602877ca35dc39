// Base of everything drawn: a colour that multiplies the picture and a hit-target flag.
#pragma once

#include "platform/ui/UiComponent.h"
#include "platform/ui/UiTypes.h"

namespace platform {

namespace detail {
struct PaintArgs;
}

class UiGraphic : public UiComponent {
 public:
  Color GetColor() const { return _color; }
  void SetColor(Color color);
  // A second colour set by control transitions; painting uses GetColor() * TransitionTint().
  Color TransitionTint() const { return _tint; }
  void SetTransitionTint(Color tint);
  Color EffectiveColor() const { return _color * _tint; }
  // Whether the colours leave any alpha (NaN counts as none).
  bool Shown() const { return EffectiveColor().a > 0; }
  // Whether pointer hit tests may stop at this graphic (also when it is fully transparent).
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool on);
  // The size a content layout gives this graphic; negative components mean "keep the rectangle".
  virtual Vec2 PreferredSize() const { return {-1, -1}; }
  // Whether a point of the local rectangle belongs to the graphic's shape (masks use it).
  virtual bool ShapeContains(Vec2 local, const Rect& localRect) const { return localRect.Contains(local); }
  // Platform side: draws into the current painter.
  virtual void Paint(detail::PaintArgs& args) const = 0;
  // Platform side: the device area (y down) that Paint may touch with these arguments, before
  // masks clip it, whatever the colour; false when Paint draws nothing. The damage of every
  // change is built from it, so it must never be smaller than what Paint draws. The default is
  // the rectangle on the device.
  virtual bool PaintBounds(const detail::PaintArgs& args, Rect* device) const;
  // Platform side: whole device pixels that Paint with these arguments turns fully opaque,
  // whatever lay beneath; false when there are none (the default). Repaints skip what such an
  // area hides, so it must never be larger than that.
  virtual bool OpaqueArea(const detail::PaintArgs& args, UiPixelRect* device) const;
  // Platform side: whether Paint samples a picture whose pixels differ (a clip that cut it
  // sideways would move its samples, so repaints widen over it).
  virtual bool SamplesPicture() const { return false; }
  // Platform side: whether Paint clips itself by a path (the painter then repaints it as a
  // full paint would, since such clips do not stack exactly on a damaged area's clip).
  virtual bool ClipsByPath() const { return false; }

 private:
  void MarkColorDirty(bool wasShown);
  Color _color = Color::White();
  Color _tint = Color::White();
  bool _raycastTarget = true;
};

}  // namespace platform
