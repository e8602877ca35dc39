// The control bar of a media player ("vxctl"): the media line, a seek track with the live
// position, the time text and fifteen command buttons, all following one owner panel.
#pragma once

#include <memory>
#include <string>

#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvHandle.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiRef.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"

namespace platform {
class UiImage;
class UiObject;
}  // namespace platform
class WidgetUI;
class ZvVxPanels;
class ZvWidgetFactory;
struct ZvWidget;

// UI thread only.
class ZvVxCtlBar {
 public:
  // Seeks during a drag go out at most this often (real time).
  static constexpr double kSeekEveryMs = 120;

  explicit ZvVxCtlBar(ZvVxPanels& panels) : _p(panels) {}

  void BuildVxCtl(ZvWidgetFactory& f, WidgetUI& bar);
  // The time text, media line and volume button of a bar, from its owner's state.
  void RefreshCtlText(WidgetUI& bar);

  // A text element with the shared font, no pointer input, overflowing its box both ways.
  static platform::UiText* MakeTxt(platform::UiObject& parent, const std::string& name, float size, const ZvRgba& color,
                                   platform::TextAnchor align);
  // A command button of the bar.
  platform::UiObject* MkCtlBtnR(platform::UiObject& parent, const std::string& label, const std::string& word,
                                platform::Vec2 aMin, platform::Vec2 aMax, const std::shared_ptr<const ZvWidget>& bar,
                                const ZvRgba& labelColor);

  // The definition of the bar built last.
  const std::shared_ptr<const ZvWidget>& VxCtlW() const { return _vxCtlW; }

 private:
  ZvVxPanels& _p;
  std::shared_ptr<const ZvWidget> _vxCtlW;
};

// The seek track's pointer handling: press and drag move the fill and dot and send seeks, at
// most one per kSeekEveryMs, and the release sends the final one.
class ZvVxSeekDrag : public platform::UiPointerTarget {
 public:
  const char* KindName() const override { return "VxSeekDrag"; }
  uint32_t HandledEvents() const override { return platform::kPointerDown | platform::kDrag | platform::kPointerUp; }
  void OnPointerDown(platform::UiPointerEvent& e) override;
  void OnDrag(platform::UiPointerEvent& e) override;
  void OnPointerUp(platform::UiPointerEvent& e) override;
  void SeekAt(platform::Vec2 screenPos);

  ZvHandle<ZvVxPanels> owner;
  std::shared_ptr<WidgetUI> vxc;
  platform::UiRef<platform::UiObject> fill, bg, dot;
  bool dragging = false;

 private:
  double _lastMs = 0;  // real time of the last seek sent; 0 before the first and after a release
};
