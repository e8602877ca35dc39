// Per-frame widget motion: the button press fade and cool-down, the click scale, the ambient effects.
#pragma once

class WidgetUI;
class ZvWidgetFactory;

class ZvEffects {
 public:
  explicit ZvEffects(ZvWidgetFactory& factory) : _f(factory) {}

  // Each frame, for every built button and lockbutton: cool-down lock and the press fade.
  void UpdateButtonFade();
  // Each frame, for every built widget with an effect: alpha, scale and vertical float.
  void ApplyFx();
  // Both, in that order (the frame loop calls this after the scroll step).
  void Tick() {
    UpdateButtonFade();
    ApplyFx();
  }

  // Starts the click scale toward target (buttons with clickAnim and clickMs > 0 only).
  void BtnAnimate(WidgetUI& rec, float target);
  // A routine on the widget's object easing its scale to target over duration seconds.
  void ScaleTo(WidgetUI& rec, float target, double duration);

 private:
  ZvWidgetFactory& _f;
};
