// Scroll viewports (tab boxes and scroll lists): the moving content layer, drags, position line, flings.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "model/ZvPage.h"
#include "panel/kit/ZvBoxSeam.h"
#include "panel/kit/ZvHandle.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiCanvas;
class UiImage;
class UiObject;
}  // namespace platform
class ZvFling;
struct ZvPanelState;
class ZvTabBars;

// Also the widget builder's seam for the content layers and list children it makes.
class ZvScrollBoxes : public ZvBoxSeam {
 public:
  static constexpr float kAxisLockStep = 0.6f;  // design pixels a drag must move to choose its axis

  ZvScrollBoxes(platform::UiCanvas& canvas, const ZvPanelState& state, ZvFling& fling, ZvTabBars& tabs)
      : _canvas(canvas), _state(state), _fling(fling), _tabs(tabs) {}

  // ZvBoxSeam: the record's content layer gets its line and drags; a list child drags its list.
  void AdoptContent(WidgetUI& viewport) override;
  void BindDragTo(platform::UiObject& obj, WidgetUI& viewport) override;

  // The content layer of a built viewport (made once, with its line and drag handlers); the widget
  // builder places the viewport's children in it. nullptr without an object.
  platform::UiObject* EnsureBoxContent(const ZvWidget& viewport, platform::UiObject* go);
  // A content layer the widget builder made on the viewport's object: the line, the drag handlers
  // and the placement are added. Gives the line (nullptr without one).
  platform::UiImage* AdoptBoxContent(std::shared_ptr<const ZvWidget> viewport, platform::UiObject* go,
                                     platform::UiObject* content);
  // Drags on the object scroll that viewport (handlers appended to the ones it has).
  void BindBoxDragTo(platform::UiObject* o, const std::string& viewportId);
  void ApplyBoxOffset(const std::string& viewportId);
  ZvPage::ContentWin WinOf(const ZvPage* page, const ZvWidget* w);
  std::string BoxActTab(const ZvPage* page, const ZvWidget* w);
  // Canvas pixels per design pixel.
  platform::Vec2 CanvasScale() const;
  // A tab switch: the box opens at (0, 0).
  void ResetOffset(const std::string& viewportId);

  // The per-frame kinetic step of tab bars and boxes; dt is the unscaled frame time.
  void TickScrollFling(double dt);

  // A page rebuild: the records go with the old objects.
  void OnRebuild() { _boxes.clear(); }
  // Unscaled time of the last box drag step or fling-stopping press; clicks inside a list ignore
  // releases shortly after it.
  double DraggedAt() const override;
  platform::Vec2 BoxOff(const std::string& viewportId) const;
  platform::UiObject* ContentOf(const std::string& viewportId) const;

 private:
  struct Box {
    std::shared_ptr<const ZvWidget> def;
    platform::UiRef<platform::UiObject> go;
    platform::UiRef<platform::UiObject> content;
    platform::UiRef<platform::UiImage> line;
  };
  void ApplyBoxLine(const Box& box);
  void OnBoxDrag(const std::string& viewportId, platform::Vec2 delta);
  bool StepFling(const ZvPage* page, const std::string& viewportId, platform::Vec2& vel, double dt);

  platform::UiCanvas& _canvas;
  const ZvPanelState& _state;
  ZvFling& _fling;
  ZvTabBars& _tabs;
  std::map<std::string, Box> _boxes;
  std::map<std::string, platform::Vec2> _boxOff;  // the app's life
  int _boxAxisLock = 0;                           // 0 none yet, 1 horizontal, 2 vertical
  ZvSelf<ZvScrollBoxes> _self{this};
};
