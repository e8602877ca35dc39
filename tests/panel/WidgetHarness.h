// A headless canvas with the widget factory, a recorded event tap and a hand-driven frame clock.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "panel/PanelFakes.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBoxSeam.h"
#include "panel/kit/ZvColor.h"
#include "panel/kit/ZvEffects.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTestHooks.h"
#include "platform/ui/UiText.h"

inline std::shared_ptr<ZvProject> ParseProject(const std::string& json) {
  std::string err;
  auto parsed = ZvJson::Parse(json, &err);
  if (!parsed) ADD_FAILURE() << err;
  auto p = parsed ? ZvProject::FromJObject(*parsed, &err) : nullptr;
  if (!p) ADD_FAILURE() << err;
  return p;
}

// Writes a w x h PNG of one colour (or a checker of two) as an asset file.
inline void WritePng(const std::string& path, int w, int h, QColor a, QColor b = QColor()) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixelColor(x, y, (b.isValid() && ((x / 8 + y / 8) % 2)) ? b : a);
  ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
}

// Scroll boxes that only remember what the widget builder asked of them.
class RecordingBoxes : public ZvBoxSeam {
 public:
  void AdoptContent(WidgetUI& viewport) override {
    calls.push_back("content:" + viewport.Id());
    if (onContent) onContent(viewport);
  }
  void BindDragTo(platform::UiObject& obj, WidgetUI& viewport) override {
    calls.push_back("drag:" + obj.Name() + ">" + viewport.Id());
  }
  double DraggedAt() const override { return draggedAt; }

  double draggedAt = kNeverDragged;
  std::function<void(WidgetUI&)> onContent;
  std::vector<std::string> calls;
};

// The widget kit alone: the factory over a panel state, a recording host, media views and boxes.
class WidgetHarness {
 public:
  explicit WidgetHarness(int w = 1280, int h = 800) : canvas(w, h), hooks(canvas), _w(w), _h(h) {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    canvas.SetClearColor(platform::Color(0.05f, 0.06f, 0.08f, 1));
    root = canvas.Root()->AddChild("Page_test");
    root->Stretch();
    factory = std::make_unique<ZvWidgetFactory>(state, host, media);
    factory->SetBoxSeam(boxes);
    canvas.Tick(_t, _t);
  }

  // A fresh assets folder under the test's temporary directory.
  std::string MakeAssetsDir(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv_widget_" + name + "_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    host.assetsDir = dir;
    return dir;
  }

  // Applies the project and builds its first page like a page build does.
  void Build(const std::string& json) {
    project = ParseProject(json);
    ASSERT_TRUE(project);
    factory->ApplyProject(project);
    const ZvPage& page = project->pages.at(0);
    for (const ZvWidget* w : ZvWidgetLookup::BuildOrder(page)) {
      if (factory->ParentVisible(*w)) factory->BuildWidget(*root, *w, _w, _h);
    }
    factory->Display().RefreshAllSliderLabels();
    Frame();
  }

  // One frame of dt seconds: routines, then the fades and effects, then painting.
  void Frame(double dt = 1.0 / 60) {
    _t += dt;
    canvas.Tick(_t, _t);
    factory->Effects().Tick();
  }
  void Frames(double seconds, double dt = 1.0 / 60) {
    for (double s = 0; s < seconds - 1e-9; s += dt) Frame(dt);
  }
  double Now() const { return _t; }

  WidgetUI* Rec(const std::string& id) { return factory->Table().Find(id); }
  platform::UiObject* Obj(const std::string& id) {
    WidgetUI* r = Rec(id);
    return r ? r->go.Get() : nullptr;
  }
  // Centre of a widget in design coordinates (y down).
  platform::Vec2 Centre(const std::string& id) {
    const ZvWidget* w = factory->FindWidgetById(id);
    return w ? platform::Vec2(w->x + w->w / 2, w->y + w->h / 2) : platform::Vec2();
  }
  // The widget events the host heard since the last call.
  std::vector<ZvEvent> TakeEvents() { return std::exchange(host.events, {}); }

  platform::UiCanvas canvas;
  platform::UiTestHooks hooks;
  platform::UiObject* root = nullptr;
  ZvPanelState state;
  RecordingPanelHost host;
  std::vector<std::string> seamCalls;  // media follower calls
  RecordingMediaViews media{seamCalls};
  RecordingBoxes boxes;
  std::unique_ptr<ZvWidgetFactory> factory;
  std::shared_ptr<ZvProject> project;

 private:
  int _w, _h;
  double _t = 1;
};
