// A headless canvas with the widget factory and the media-player panels on it, the fake Vexlo and
// Qzora servers, a recording run host and a hand-driven frame clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/view/ZvThumbLoader.h"
#include "media/view/ZvThumbMarks.h"
#include "media/view/ZvVxPanels.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "panel/PanelFakes.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvBoxSeam.h"
#include "panel/kit/ZvPanelState.h"
#include "panel/kit/ZvStateDisplay.h"
#include "panel/kit/ZvWidgetFactory.h"
#include "panel/kit/ZvWidgetLookup.h"
#include "platform/gfx/GuiRuntime.h"
#include "platform/sys/WorkerPool.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiTestHooks.h"
#include "platform/ui/UiText.h"
#include "support/FakeMediaServer.h"

inline std::shared_ptr<ZvProject> ParseProject(const std::string& json) {
  std::string err;
  auto parsed = ZvJson::Parse(json, &err);
  if (!parsed) ADD_FAILURE() << err;
  auto p = parsed ? ZvProject::FromJObject(*parsed, &err) : nullptr;
  if (!p) ADD_FAILURE() << err;
  return p;
}

// Remembers every thumbnail address asked for, and in `calls` also the failure marks cleared
// ("load:" + url, "clear:" + prefix, "invalidate:" + prefix), in order.
class RecordingThumbs : public ZvThumbLoader, public ZvThumbMarks {
 public:
  void LoadThumb(const std::string& url, platform::UiRef<platform::UiRawImage>) override {
    urls.push_back(url);
    calls.push_back("load:" + url);
  }
  void InvalidateThumbs(const std::string& prefix) override { calls.push_back("invalidate:" + prefix); }
  void ClearFailedThumbs(const std::string& prefix) override { calls.push_back("clear:" + prefix); }
  std::vector<std::string> urls;
  std::vector<std::string> calls;
};

class MediaHarness {
 public:
  static constexpr int kRequestMs = 3000;

  explicit MediaHarness(int w = 1280, int h = 800) : canvas(w, h), hooks(canvas), _w(w), _h(h) {
    platform::EnsureGuiRuntime(platform::GuiMode::Headless);
    canvas.Tick(_t, _t);
    panels = std::make_unique<ZvVxPanels>(canvas, state, pool, kRequestMs);
    factory = std::make_unique<ZvWidgetFactory>(state, host, *panels);
    factory->SetBoxSeam(boxes);
    panels->RegisterBuilders(*factory);
    panels->SetThumbs(thumbs);
    panels->SetThumbMarks(thumbs);
  }
  ~MediaHarness() {
    if (root) root->Destroy();
    factory.reset();
    panels.reset();
    canvas.FreeDestroyed();
  }

  // Applies the project and builds its first page like a page build does.
  void Build(const std::string& json) {
    project = ParseProject(json);
    ASSERT_TRUE(project);
    factory->ApplyProject(project);
    BuildPage();
  }
  // The page goes and is built again from the same project.
  void BuildPage() {
    if (root) root->Destroy();
    factory->Table().Clear();
    root = canvas.Root()->AddChild("Page_test");
    root->Stretch();
    const ZvPage& page = project->pages.at(0);
    for (const ZvWidget* w : ZvWidgetLookup::BuildOrder(page))
      if (factory->ParentVisible(*w)) factory->BuildWidget(*root, *w, _w, _h);
    factory->Display().RefreshAllSliderLabels();
    Frame(0);
  }
  void DropPage() {
    if (root) root->Destroy();
    root = nullptr;
    factory->Table().Clear();
    Frame(0);
  }

  // One frame dt seconds of both frame and real time later.
  void Frame(double dt = 1.0 / 60) {
    _t += dt;
    canvas.Tick(_t, _t);
  }
  // Frames without time passing until no request is awaited (a chain of requests included).
  void Settle() {
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      Frame(0);
      if (panels->InFlight() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < hang);
    EXPECT_EQ(panels->InFlight(), 0u) << "requests still awaited";
    Frame(0);
  }
  // Time passes in frames of 1/60 s; every request these frames start is answered at once.
  void Advance(double seconds) {
    for (double s = 0; s < seconds - 1e-9; s += 1.0 / 60) {
      Frame();
      if (panels->InFlight() != 0) Settle();
    }
  }
  double Now() const { return _t; }

  WidgetUI* Rec(const std::string& id) { return factory->Table().Find(id); }
  platform::UiObject* Obj(const std::string& id, const std::string& path = "") {
    WidgetUI* r = Rec(id);
    platform::UiObject* o = r ? r->go.Get() : nullptr;
    return o && !path.empty() ? o->Find(path) : o;
  }
  // The text of an element under a widget, "" when there is none.
  std::string TextOf(const std::string& id, const std::string& path) {
    platform::UiObject* o = Obj(id, path);
    auto* t = o ? o->GetComponent<platform::UiText>() : nullptr;
    return t ? t->Text() : std::string();
  }
  // A panel's status line: its text while shown, "" while hidden.
  std::string Status(const std::string& id) {
    platform::UiObject* o = Obj(id, "stat");
    return o && o->ActiveSelf() ? TextOf(id, "stat") : std::string();
  }
  // The centre of an object in design coordinates (y down), for taps.
  platform::Vec2 CentreOf(platform::UiObject* o) {
    const platform::Rect r = o->WorldRect();
    return platform::Vec2(r.x + r.width / 2, float(_h) - (r.y + r.height / 2));
  }
  void Tap(platform::UiObject* o) {
    ASSERT_TRUE(o);
    hooks.Tap(CentreOf(o));
    Frame(0);
  }
  // The label texts of the direct children of an object that are buttons, in order.
  std::vector<std::string> ButtonLabels(platform::UiObject* parent) {
    std::vector<std::string> out;
    for (int i = 0; parent && i < parent->ChildCount(); ++i)
      if (platform::UiObject* t = parent->Child(i)->Find("txt"))
        out.push_back(t->GetComponent<platform::UiText>()->Text());
    return out;
  }

  platform::UiCanvas canvas;
  platform::UiTestHooks hooks;
  platform::UiObject* root = nullptr;
  ZvPanelState state;
  RecordingPanelHost host;
  ZvNoBoxes boxes;
  platform::WorkerPool pool{4, 16};
  std::shared_ptr<RecordingThumbs> thumbs = std::make_shared<RecordingThumbs>();
  std::unique_ptr<ZvVxPanels> panels;
  std::unique_ptr<ZvWidgetFactory> factory;
  std::shared_ptr<ZvProject> project;

 private:
  int _w, _h;
  double _t = 1;
};

// The JSON of one widget object with its top-level members and style.
inline std::string WidgetJson(const std::string& id, const std::string& type, const Json& top, const Json& style = {}) {
  Json w = top.is_object() ? top : Json::object();
  w["id"] = id;
  w["type"] = type;
  if (!w.contains("x")) w["x"] = 0;
  if (!w.contains("y")) w["y"] = 0;
  if (!w.contains("w")) w["w"] = 600;
  if (!w.contains("h")) w["h"] = 400;
  w["style"] = style.is_object() ? style : Json::object();
  return ZvJson::Dump(w);
}

inline std::string PageJson(const std::vector<std::string>& widgets) {
  std::string list;
  for (const auto& w : widgets) list += (list.empty() ? "" : ",") + w;
  return R"({"name":"media","screenW":1280,"screenH":800,"startPage":"p",)"
         R"("pages":[{"id":"p","name":"P","isHome":true,"widgets":[)" +
         list + "]}]}";
}

// The fake servers live for a whole test suite; each test starts with their built-in replies and
// no request left untaken.
class MediaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vx = new FakeMediaServer("vexlo");
    qz = new FakeMediaServer("qzora");
  }
  static void TearDownTestSuite() {
    delete vx;
    delete qz;
    vx = qz = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(vx->Ready());
    ASSERT_TRUE(qz->Ready());
    ASSERT_TRUE(vx->Reset());
    ASSERT_TRUE(qz->Reset());
    Drain();
  }
  // Every request the servers have seen so far is taken, including those whose records are still
  // on their way from the server process.
  static void Drain() {
    EXPECT_TRUE(vx->TakeAllRequests());
    EXPECT_TRUE(qz->TakeAllRequests());
  }
  // The next n request lines ("GET /path?query") a server saw, waiting for each.
  static std::vector<std::string> Take(FakeMediaServer& srv, size_t n, std::vector<std::string>* bodies = nullptr) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) {
      auto req = srv.NextRequest(10000);
      if (!req) break;
      std::string line = (*req)["line"].get<std::string>();
      out.push_back(line.substr(0, line.rfind(" HTTP/")));
      if (bodies) bodies->push_back((*req)["body"].get<std::string>());
    }
    return out;
  }
  // Lines that arrive within a short while; for checks that nothing (more) was sent.
  static std::vector<std::string> Late(FakeMediaServer& srv, int waitMs = 200) {
    std::vector<std::string> out;
    while (auto req = srv.NextRequest(waitMs)) {
      std::string line = (*req)["line"].get<std::string>();
      out.push_back(line.substr(0, line.rfind(" HTTP/")));
    }
    return out;
  }
  static Json VxAt(const Json& more = Json::object()) {
    Json j = {{"vxIp", vx->Host()}, {"vxPort", vx->Port()}};
    for (auto it = more.begin(); it != more.end(); ++it) j[it.key()] = it.value();
    return j;
  }
  static Json QzAt(const Json& more = Json::object()) {
    Json j = {{"qzIp", qz->Host()}, {"qzPort", qz->Port()}};
    for (auto it = more.begin(); it != more.end(); ++it) j[it.key()] = it.value();
    return j;
  }

  static FakeMediaServer* vx;
  static FakeMediaServer* qz;
  MediaHarness h;
};
inline FakeMediaServer* MediaTest::vx = nullptr;
inline FakeMediaServer* MediaTest::qz = nullptr;
