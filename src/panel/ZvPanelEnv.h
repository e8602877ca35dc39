// What the page, popup, tab-bar and scroll-box code needs from the panel around it, as plain calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Sprite;
class UiCanvas;
class UiObject;
class UiText;
}  // namespace platform

struct ZvPage;
struct ZvProject;
struct ZvWidget;

// The panel shell fills this with its own fields and the host's calls; tests fill it with fakes.
// Every call may be left empty: an empty one is skipped (a query then gives its neutral answer).
struct ZvPanelEnv {
  platform::UiCanvas* canvas = nullptr;

  // Fields of the shell, shared with its canvas layout code.
  std::shared_ptr<const ZvProject>* proj = nullptr;
  std::string* curPageId = nullptr;
  platform::UiObject** pageRoot = nullptr;
  int* designW = nullptr;
  int* designH = nullptr;
  // Where the widget builder reads the time of the last scroll-box drag step (may be null).
  double* boxDraggedAt = nullptr;

  // Shell.
  std::function<void()> applyCanvasScale;  // lays the canvas out again now
  std::function<void()> invalidateScreenSize;
  std::function<void()> applyPageScale;
  std::function<void(const ZvPage*)> applyScreenBackground;

  // Run host.
  std::function<void(const std::string&)> setCurrentPage;
  std::function<void(const ZvPage*)> runPageEnter;
  std::function<void(const ZvPage*, const std::string&)> runTabActs;
  std::function<void(const std::string&, const std::string&, const std::string&)> handleLocalEvent;
  std::function<void(const std::string&)> notePopupOpened;
  std::function<void(const std::string&)> notePopupClosed;
  std::function<void(const std::string&)> diagRun;
  std::function<std::string()> assetsDir;  // empty result: no run host

  // Widget building (the built-widget table belongs to the widget builder).
  std::function<void()> projectApplied;  // the builder takes the project now in proj
  std::function<void(platform::UiObject* parent, const ZvWidget& w, int refW, int refH)> buildWidget;
  std::function<std::shared_ptr<platform::Sprite>(const std::string& hash)> spriteOf;
  std::function<void()> clearSprites;
  std::function<void()> clearOverrides;  // the run-time show, hide and disable overrides
  std::function<void()> clearBuilt;      // the whole built-widget table
  std::function<void(const std::string& widgetId)> removeBuilt;
  // Visits each built widget whose object still exists (page and popups alike).
  std::function<void(const std::function<void(const ZvWidget&, platform::UiObject*)>&)> forEachBuilt;
  // The label text child of a widget; nullptr when the builder has none.
  std::function<platform::UiText*(platform::UiObject* parent, const ZvWidget& w, const std::string& text)> addLabelText;
  std::function<void()> refreshAllSliderLabels;
  std::function<void()> restartSliderLabelTick;  // the slider-label routine, on the new page root

  // Later subsystems (echo views, media players), do-nothing until they land.
  std::function<void(const ZvPage*)> requestMediaForPage;
  std::function<void()> ensureVxPollAll;
  std::function<void()> echoSweepOnRebuild;
  std::function<void(const std::vector<std::string>& closedIds)> echoSweepOnClose;
  std::function<void()> resetEchoFullScreen;
  std::function<void()> syncEchoViews;

  // The design size in force: 1920 x 1200 where the shell has none.
  int DW() const { return designW && *designW > 0 ? *designW : 1920; }
  int DH() const { return designH && *designH > 0 ? *designH : 1200; }
  const ZvProject* Project() const { return proj ? proj->get() : nullptr; }
  const std::string& CurPageId() const;
  const ZvPage* CurrentPage() const;
};
