// The builders of the ordinary widget types and the pointer events every built widget gets.
#pragma once

#include <memory>

#include "panel/kit/ZvColor.h"

namespace platform {
class UiObject;
}
class WidgetUI;
class ZvWidgetFactory;

struct ZvBuilders {
  static constexpr double kClickAfterBoxDrag = 0.25;  // seconds: a release this soon after a box drag is no click

  static void BuildButton(ZvWidgetFactory& f, WidgetUI& rec, bool latching);
  static void BuildLabel(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildImage(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildToggle(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildDropdown(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildSlider(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildProgress(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildReadout(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildIndicator(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildFrame(ZvWidgetFactory& f, WidgetUI& rec);
  // The clipped "Content" layer of a scroll viewport, made once; the drag binding is a seam.
  static platform::UiObject* EnsureBoxContent(ZvWidgetFactory& f, WidgetUI& rec);
  // Pointer down and up hooks raising "down" and "up" (and the press look of buttons).
  static void AddPointerEvents(ZvWidgetFactory& f, const std::shared_ptr<WidgetUI>& rec);
  // The picture of `image` in the record's layer (button, image, frame); true when one shows.
  static bool ApplyPicture(ZvWidgetFactory& f, WidgetUI& rec, bool transparentWithout);
  // A base fill image on the widget's own object, nine-slice, multiplier 1.
  static void BaseFill(WidgetUI& rec, const ZvRgba& color);
};
