// Ordinary widgets that follow a media-player panel: a label whose text holds {pos}, {dur} and
// {media}, and a slider or progress bar that shows the owner's progress in percent.
#pragma once

#include <string>

class WidgetUI;
class ZvVxPanels;
struct ZvVxRt;

// UI thread only; each follower runs once when attached and then every frame with its widget.
class ZvVxFollowers {
 public:
  // A slider is left to the operator this long after each change of its value.
  static constexpr double kHoldOffSeconds = 2.0;
  // Smaller differences do not move the slider.
  static constexpr double kSliderSlack = 0.3;

  explicit ZvVxFollowers(ZvVxPanels& panels) : _p(panels) {}

  void VxLabelFollow(WidgetUI& label);
  void VxProgressFollow(WidgetUI& slider);

  // The label text of a template for an owner's state at real time now.
  static std::string LabelText(const std::string& tmpl, const ZvVxRt& rt, double now);

 private:
  ZvVxPanels& _p;
};
