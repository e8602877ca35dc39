// Turns project widgets into UI objects: the type dispatch, placement, labels, pictures and events.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "model/ZvWidget.h"
#include "panel/kit/ZvHandle.h"
#include "panel/kit/ZvSprites.h"
#include "panel/kit/ZvWidgetTable.h"

namespace platform {
class UiCanvas;
class UiObject;
class UiText;
class Sprite;
}  // namespace platform
class WidgetUI;
class ZvBoxSeam;
class ZvMediaViews;
class ZvPanelHost;
struct ZvPanelState;
struct ZvProject;
class ZvSkin;
class ZvEffects;
class ZvStateDisplay;

// Run-time show, hide and disable overrides by widget id; cleared when a project is applied.
struct ZvRtOverrides {
  std::map<std::string, bool, std::less<>> rtHide, rtShow, rtDisable;
  void Clear() {
    rtHide.clear();
    rtShow.clear();
    rtDisable.clear();
  }
};

// Reads the project from the panel state, hands events to the run host and attaches the media
// followers; everything on the UI thread.
class ZvWidgetFactory {
 public:
  // Builds the type's objects on record.go and sets the record fields it owns.
  using Builder = std::function<void(WidgetUI& rec)>;

  ZvWidgetFactory(ZvPanelState& state, ZvPanelHost& host, ZvMediaViews& media);
  ~ZvWidgetFactory();
  ZvWidgetFactory(const ZvWidgetFactory&) = delete;
  ZvWidgetFactory& operator=(const ZvWidgetFactory&) = delete;

  // Builds one widget under parent against the reference size rw x rh and records it in the table.
  // "timer" builds nothing (nullptr). A widget of the state's project is referenced, any other is
  // copied.
  std::shared_ptr<WidgetUI> BuildWidget(platform::UiObject& parent, const ZvWidget& w, int rw, int rh);

  // Registers the builder of a type whose slot makes a bare object until then ("tabs", "clock",
  // "echoview", ...), or replaces an ordinary one. Unknown is the plain button of unknown types;
  // Timer builds nothing whatever is registered.
  void RegisterBuilder(ZvWidgetType type, Builder builder);
  // The media grid of a "group" with mediaGrid set, run after the group's frame; none until set.
  void RegisterMediaGrid(Builder builder);

  // Lower-left anchor (x / sw, 1 - (y + h) / sh), upper-right ((x + w) / sw, 1 - y / sh), zero
  // offsets. Sizes below 1 count as 1; values that are not finite count as 0.
  static void SetRect(platform::UiObject& rect, float x, float y, float w, float h, int sw, int sh);
  // Anchors at the parent's corners, left and right insets of h, no vertical inset.
  static void StretchH(platform::UiObject& rect, float h);
  // Anchors (0,0)-(1,1), offsets (p, p) and (-p, -p).
  static void Stretch(platform::UiObject& rect, float p);

  // A "Text" child stretched over parent showing text in the widget's font, colour and alignment.
  platform::UiText* AddLabelText(platform::UiObject& parent, const ZvWidget& w, const std::string& text);
  platform::UiText* AddLabel(platform::UiObject& parent, const ZvWidget& w) { return AddLabelText(parent, w, w.text); }

  std::shared_ptr<platform::Sprite> SpriteOf(std::string_view hash);
  const ZvWidget* FindWidgetById(std::string_view id) const;
  bool ParentVisible(const ZvWidget& w) const;
  bool EffVisible(const ZvWidget& w) const;

  // Hands a widget event to the run host.
  void FireEvent(const std::string& id, const std::string& event, const std::string& value);
  // The value text of the record's control: slider "0.##" + valueSuffix, toggle "1"/"0",
  // dropdown the chosen option's value, else "".
  static std::string CurrentValue(const WidgetUI& rec);
  static std::string ValueText(double value, const ZvWidget* w);
  // Largest design font size drawn: absurd sizes from a project never ask for huge glyphs.
  static constexpr float kMaxFontPx = 512.f;
  static float DesignFontPx(float px);

  // Unscaled time and the last frame's duration, from the canvas the widgets live on.
  double Now() const;
  double DeltaTime() const;

  // The one way a project reaches the widgets: it becomes the state's project, and the pictures,
  // remembered failures and run-time overrides of the one before are dropped.
  void ApplyProject(std::shared_ptr<const ZvProject> project);

  // The scroll boxes that take the drags of viewports and list children; none until set.
  void SetBoxSeam(ZvBoxSeam& boxes) { _boxes = &boxes; }

  const ZvPanelState& State() const { return _state; }
  ZvPanelHost& Host() { return _host; }
  ZvMediaViews& Media() { return _media; }
  ZvBoxSeam& Boxes() { return *_boxes; }
  ZvRtOverrides& Overrides() { return _overrides; }
  ZvWidgetTable& Table() { return _table; }
  ZvSprites& Sprites() { return _sprites; }
  ZvSkin& Skin() { return *_skin; }
  ZvEffects& Effects() { return *_effects; }
  ZvStateDisplay& Display() { return *_display; }
  // Any thread: the current maximum of a built slider or progress bar, else designMax.
  float MaxValueOf(std::string_view id, float designMax) const { return _table.MaxValueOf(id, designMax); }

  // A handle that empties when the factory is destroyed; the closures on UI objects hold it, since
  // the objects may outlive the factory by a tick.
  using Handle = ZvHandle<ZvWidgetFactory>;
  Handle Self() const { return _self.Handle(); }
  static ZvWidgetFactory* Lock(const Handle& h) { return h.Get(); }

  // The canvas of the last build; the fade, effect and display steps use its clock.
  void SetCanvas(platform::UiCanvas* canvas) { _canvas = canvas; }

 private:
  void RegisterOrdinaryTypes();
  std::shared_ptr<const ZvWidget> Keep(const ZvWidget& w) const;

  ZvPanelState& _state;
  ZvPanelHost& _host;
  ZvMediaViews& _media;
  ZvBoxSeam* _boxes;
  ZvSelf<ZvWidgetFactory> _self{this};
  ZvRtOverrides _overrides;
  ZvWidgetTable _table;
  ZvSprites _sprites;
  std::unique_ptr<ZvSkin> _skin;
  std::unique_ptr<ZvEffects> _effects;
  std::unique_ptr<ZvStateDisplay> _display;
  std::array<Builder, kZvWidgetTypeCount> _builders;  // by type
  Builder _mediaGrid;
  platform::UiCanvas* _canvas = nullptr;
};
