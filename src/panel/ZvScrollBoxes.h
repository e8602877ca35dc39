// Scroll viewports (tab boxes and scroll lists): the moving content layer, drags, position line, flings.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "model/ZvPage.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiImage;
class UiObject;
}  // namespace platform
struct ZvPanelEnv;
class ZvFling;
class ZvTabBars;

class ZvScrollBoxes {
 public:
  static constexpr float kAxisLockStep = 0.6f;  // design pixels a drag must move to choose its axis

  ZvScrollBoxes(ZvPanelEnv& env, ZvFling& fling, ZvTabBars& tabs) : _env(env), _fling(fling), _tabs(tabs) {}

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
  double DraggedAt() const;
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
  void NoteDraggedAt();
  void OnBoxDrag(const std::string& viewportId, platform::Vec2 delta);
  bool StepFling(const ZvPage* page, const std::string& viewportId, platform::Vec2& vel, double dt);

  ZvPanelEnv& _env;
  ZvFling& _fling;
  ZvTabBars& _tabs;
  std::map<std::string, Box> _boxes;
  std::map<std::string, platform::Vec2> _boxOff;  // the app's life
  int _boxAxisLock = 0;                           // 0 none yet, 1 horizontal, 2 vertical
};
