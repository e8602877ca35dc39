// The record of one built widget: its design, its UI objects and its run-time flags.
#pragma once

#include <cstdint>
#include <memory>

#include "model/ZvWidget.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
class UiImage;
class UiRawImage;
class UiText;
class UiButton;
class UiToggle;
class UiSlider;
class UiDropdown;
class UiAlphaGroup;
class VideoPlayer;
}  // namespace platform

// Owns no UI resource: the objects belong to the tree under the page root and die with it, which
// empties the handles here. Handlers of the widget's objects hold the record by shared pointer.
class WidgetUI {
 public:
  std::shared_ptr<const ZvWidget> def;
  platform::UiRef<platform::UiObject> go;
  platform::UiRef<platform::UiImage> img;       // base fill
  platform::UiRef<platform::UiImage> img2;      // picture layer ("Image" inside "ImgMask")
  platform::UiRef<platform::UiImage> border;    // ring border
  platform::UiRef<platform::UiImage> glow;      // halo behind an indicator
  platform::UiRef<platform::UiRawImage> raw;    // live picture of an echo view
  platform::UiRef<platform::UiObject> content;  // moving content layer of a scroll viewport
  platform::UiRef<platform::UiImage> boxLine;   // a scroll viewport's position line
  platform::UiRef<platform::UiText> vxTimeTxt, vxMediaTxt, vxVolTxt;
  platform::UiRef<platform::UiText> txt;     // main text: first label, value text or time text
  platform::UiRef<platform::UiObject> knob;  // a toggle's knob
  platform::UiRef<platform::UiToggle> toggle;
  platform::UiRef<platform::UiSlider> slider;
  platform::UiRef<platform::UiDropdown> dropdown;
  bool press = false;     // a button-like widget is held down
  float pressK = 0;       // animated press amount 0..1
  bool latch = false;     // a lockbutton is latched
  bool disabled = false;  // disabled by a run-time override
  double coolUntil = 0;   // end of the click cool-down, unscaled seconds
  bool coolNow = false;   // the cool-down is in force
  platform::UiRef<platform::UiButton> btn;
  std::shared_ptr<platform::VideoPlayer> video;  // a video widget's player; lives as long as the record
  bool locked = false;                           // input is locked
  uint64_t animCo = 0;                           // running click scale routine, 0 = none
  platform::UiRef<platform::UiAlphaGroup> fxGroup;
  float fxLastDy = 0;           // vertical effect offset applied in the last frame
  bool dragging = false;        // a slider is held
  double slideFreezeUntil = 0;  // end of the freeze after a slider release, unscaled seconds

  const std::string& Id() const { return def->id; }
  ZvWidgetType Type() const { return def->type; }
};
