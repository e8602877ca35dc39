// What the widget builders need from the panel: project, assets, event sink, overrides and seams.
// Times come from the canvas of the objects built: its frame time is the unscaled time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

struct ZvProject;
namespace platform {
class UiObject;
}  // namespace platform
class WidgetUI;

// A widget event: widget id, event name, value text.
using ZvEventSink = std::function<void(const std::string& id, const std::string& event, const std::string& value)>;

// Filled and owned by the panel object; the builders read it on the UI thread.
struct ZvPanelContext {
  std::shared_ptr<const ZvProject> project;
  // The run host's asset folder; empty without a run host (then no pictures load).
  std::string assetsDir;
  // The run host's HandleLocalEvent; empty without a run host (then events are dropped).
  ZvEventSink onEvent;
  // Run-time show, hide and disable overrides by widget id; cleared when a project is applied.
  std::map<std::string, bool, std::less<>> rtHide, rtShow, rtDisable;
  // Unscaled time of the last scroll-box drag step (or fling-stopping press), written by the scroll
  // boxes; a button click within 0.25 s of it is ignored.
  double boxDraggedAt = -99;
  // Seams for the scroll-box work: called once a viewport's clipped "Content" layer is made (its
  // line and drags), and for each direct child of a scroll list (drags on it scroll the list).
  std::function<void(WidgetUI& viewport)> bindBoxScrollDrag;
  std::function<void(platform::UiObject& obj, WidgetUI& viewport)> bindBoxDragTo;
  // Seams for the media followers of labels and sliders.
  std::function<void(WidgetUI& label)> vxLabelFollow;
  std::function<void(WidgetUI& slider)> vxProgressFollow;
};
