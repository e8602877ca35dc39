// Canvas re-layout after a screen-size change or a new project: the page stretch and the screen
// background behind everything.
#pragma once

#include <memory>

#include "platform/ui/UiRef.h"

namespace platform {
class Sprite;
class UiCanvas;
class UiImage;
class UiObject;
class UiRawImage;
}  // namespace platform
struct ZvPage;
struct ZvPanelState;
class ZvPerfDiag;
class ZvWidgetFactory;

class ZvCanvasLayout {
 public:
  ZvCanvasLayout(platform::UiCanvas& canvas, const ZvPanelState& state, ZvWidgetFactory& widgets, ZvPerfDiag& diag)
      : _canvas(canvas), _state(state), _widgets(widgets), _diag(diag) {}

  // Makes the next ApplyCanvasScale lay the canvas out again.
  void InvalidateScreenSize() { _lastSw = _lastSh = -1; }
  // Each frame: nothing while the screen size is the one laid out last; otherwise the page root
  // (may be null) is stretched again, the change is logged, noted and written to screen.txt, and
  // the screen background follows the page on screen.
  void ApplyCanvasScale(platform::UiObject* pageRoot);
  // Centres the page root (may be null) and stretches the design size over the screen per axis.
  void ApplyPageScale(platform::UiObject* pageRoot);
  // The clear colour and "ZvBgFill" behind everything, from the page (none: the fallback colour);
  // its picture is laid out against the design size in force.
  void ApplyScreenBackground(const ZvPage* page);

 private:
  std::shared_ptr<platform::Sprite> PageBackgroundSprite(const ZvPage* page) const;

  platform::UiCanvas& _canvas;
  const ZvPanelState& _state;
  ZvWidgetFactory& _widgets;
  ZvPerfDiag& _diag;
  // "ZvBgFill", made on first use and kept: the picture, or the plain colour without one.
  platform::UiRef<platform::UiRawImage> _bgFill;
  platform::UiRef<platform::UiImage> _bgPlain;
  int _lastSw = -1;
  int _lastSh = -1;
};
