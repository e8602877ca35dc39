// The common look of built widgets: rounded fill, border ring, opacity, the clipped image layer,
// button colours, run-time show/hide/disable overrides, the input lock and click-through.
#pragma once

#include <memory>
#include <string>

#include "panel/kit/ZvColor.h"

namespace platform {
class UiObject;
class UiImage;
class UiText;
class UiAlphaGroup;
class Sprite;
}  // namespace platform
struct ZvWidget;
class WidgetUI;
class ZvWidgetFactory;

class ZvSkin {
 public:
  explicit ZvSkin(ZvWidgetFactory& factory) : _f(factory) {}

  // Radius, border ring and opacity of a freshly built widget.
  void ApplySkin(WidgetUI& rec);
  // The "Border" child, found or made, placed just below the "Text" child.
  platform::UiImage* EnsureBorder(WidgetUI& rec);
  static void PlaceBelowText(platform::UiObject& widget, platform::UiObject& child);
  // The picture layer: "Image" inside "ImgMask", which carries a rounded and a stencil mask.
  platform::UiImage* EnsureImageLayer(WidgetUI& rec);
  // Clips the layer to the widget's rounded corners while a picture shows and the radius > 0.5.
  void ApplyImageMask(WidgetUI& rec, bool imageShown);
  static ZvRgba ImageTintOf(const ZvWidget* w, const ZvRgba& state);
  // Sets the picture of the layer, nine-slice for "9slice", keeping aspect for "contain".
  static void SetLayerPicture(platform::UiImage& layer, const ZvWidget& w, std::shared_ptr<platform::Sprite> pic);

  // Colours and picture of a button or lockbutton for its press, latch, cool-down and disable.
  void ApplyButtonFx(WidgetUI& rec);
  // onSetWidget: vis/en 0 unchanged, > 0 show/enable, < 0 hide/disable.
  void ApplySetWidget(const std::string& id, int vis, int en);
  void ApplyRtOverrideOne(const std::string& id);
  void ApplyLockState(WidgetUI& rec, bool lock);
  // Every graphic in the object and its children stops taking hits.
  static void SetClickThrough(platform::UiObject& obj);
  // The widget's label; the first becomes the record's main text.
  platform::UiText* AddLabelFor(WidgetUI& rec, const ZvWidget& w);
  // The widget's alpha group (shared by opacity, effects and the input lock), made when asked.
  static platform::UiAlphaGroup* AlphaGroupOf(platform::UiObject& obj, bool create);

 private:
  ZvWidgetFactory& _f;
};
