// What the widget builder asks of the scroll boxes above it: the drags of a viewport's content
// layer and of a scroll list's children, and the time of the last drag step.
#pragma once

namespace platform {
class UiObject;
}
class WidgetUI;

class ZvBoxSeam {
 public:
  static constexpr double kNeverDragged = -99;

  virtual ~ZvBoxSeam() = default;
  // The viewport's clipped "Content" layer was just made: its line and drags are added.
  virtual void AdoptContent(WidgetUI& viewport) = 0;
  // Drags on obj, a direct child of a scroll list, scroll that list.
  virtual void BindDragTo(platform::UiObject& obj, WidgetUI& viewport) = 0;
  // Unscaled time of the last box drag step or fling-stopping press; a click inside a list is
  // ignored shortly after it.
  virtual double DraggedAt() const = 0;
};

// No scroll boxes: content layers stay still and nothing was ever dragged.
class ZvNoBoxes : public ZvBoxSeam {
 public:
  void AdoptContent(WidgetUI&) override {}
  void BindDragTo(platform::UiObject&, WidgetUI&) override {}
  double DraggedAt() const override { return kNeverDragged; }
};
