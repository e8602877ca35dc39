// Shows device states and read values on built widgets; slider value labels; the slider maximum query.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class UiObject;
}
class WidgetUI;
class ZvWidgetFactory;

class ZvStateDisplay {
 public:
  static constexpr double kLabelPeriod = 0.3;  // seconds between slider-label refreshes
  static constexpr double kSlideFreeze = 2.5;  // seconds after a slider release

  explicit ZvStateDisplay(ZvWidgetFactory& factory) : _f(factory) {}

  // onApplyState: a widget's bound condition is on or off; non-empty text, fill and image replace
  // the binding's look for that state. Raises no events.
  void ApplyState(const std::string& id, bool on, const std::string& text, const std::string& fill,
                  const std::string& image);
  // onApplyRead: a value read from a device reply.
  void ApplyRead(const std::string& id, const std::string& text, const std::string& textColor, bool hasValue,
                 double value, bool hasSpan, double span);
  // Any thread.
  float MaxValueOf(std::string_view id, float designMax) const;

  // Every built widget placed on the slider shows its value as "0.##" + its own valueSuffix.
  void SyncSliderLabel(const std::string& sliderId, double value);
  void RefreshAllSliderLabels();
  // Starts the 0.3 s label routine on owner (the page root), replacing one started there before.
  uint64_t StartSliderLabelTick(platform::UiObject& owner);

  void ApplyToggleVisual(WidgetUI& rec, bool on);
  void ApplyIndicatorVisual(WidgetUI& rec, bool on);
  void ApplyIndicatorImage(WidgetUI& rec, bool on);

 private:
  ZvWidgetFactory& _f;
};
