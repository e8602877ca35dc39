// Full screen of one echo view: the view fills the page, the sub-buttons that serve it sit in a
// row along the top, everything else is switched off, and all goes back to its place afterwards.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/ZvWidgetType.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
}
class WidgetUI;
class ZvEchoPanel;

// UI thread only.
class ZvEchoFullScreen {
 public:
  static constexpr float kRowY = 10;
  static constexpr float kButtonSize = 50;
  static constexpr float kSlotStep = 58;
  static constexpr float kRowLeftOfCentre = 83;
  static constexpr float kFullRightOfCentre = 133;
  static constexpr float kRowAlpha = 0.62f;

  // Layout of one widget before it was detached.
  struct FullSnap {
    platform::UiRef<platform::UiObject> parent;
    int sib = 0;
    platform::Vec2 aMin, aMax, oMin, oMax;
  };

  explicit ZvEchoFullScreen(ZvEchoPanel& panel) : _panel(panel) {}

  // The row slot of a sub-button type: keyboard 0, echozoom 1, echoreset 2, echofull 3, else -1.
  static int EchoSubSlot(ZvWidgetType type);
  // The widget is one of the four sub-button types and serves that view.
  bool IsEchoSubOf(const WidgetUI& rec, const std::string& viewId) const;

  void SetFull(const std::string& viewId, bool on);
  // The "echofull" button: the served view full screen, or back.
  void EchoFullToggle(const std::string& ctrlId);
  // The "echoreset" button: the served view's zoom and pan reset (zoom mode ends).
  void EchoResetView(const std::string& ctrlId);
  void UnselectZoomButtons(const std::string& viewId);
  void SetFullButtonState(const std::string& viewId, bool on);

  // A page rebuild: everything is forgotten, nothing restored (the widgets are rebuilt anyway).
  void ClearForRebuild();
  // A popup layer closes: full screen of a view among its widgets ends first.
  void LeaveIfAmong(const std::vector<std::string>& ids);

  bool On() const { return _fullOn; }
  const std::string& EchoId() const { return _fullEchoId; }
  platform::UiObject* CloseButton() const { return _xBtn.Get(); }

 private:
  // Calls fn with the handler of every built button of that type serving the view.
  template <class Handler, class Fn>
  void ForButtonsOf(const std::string& viewId, ZvWidgetType type, Fn fn);
  void FullDetach(const std::string& id, WidgetUI& rec, platform::UiObject& root);
  void FullRestore();
  void EnsureXButton(platform::UiObject& root, float x, float y, float size);
  void Enter(const std::string& viewId);
  void Leave();

  ZvEchoPanel& _panel;
  bool _fullOn = false;
  std::string _fullEchoId;
  std::map<std::string, FullSnap> _fullSnap;
  std::vector<std::string> _fullOrder;
  platform::UiRef<platform::UiObject> _xBtn;
};
