// The library panel of a media player ("vexlo", "qzora"): background and status line, the kind
// bar with its group list, the window and category bar, and the scrolling grid of file cards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "model/ZvJson.h"
#include "panel/kit/ZvColor.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
}
class WidgetUI;
class ZvVxPanels;
class ZvWidgetFactory;

// UI thread only. Every part is destroyed and rebuilt whole; a builder whose panel object is gone
// builds nothing, but the grid is found by widget id, so a panel rebuilt under the same id gets it.
class ZvVxLibrary {
 public:
  static constexpr int kMaxCards = 60;
  static constexpr const char* kStartStatus = "Vexlo 播控（重画版）";
  using Action = std::function<void()>;

  explicit ZvVxLibrary(ZvVxPanels& panels) : _p(panels) {}

  // Builds a panel widget and starts its boot.
  void BuildVxPlayer(ZvWidgetFactory& f, WidgetUI& ui);
  // groups: a JSON array of texts, or nullptr.
  void BuildVxKindBar(const std::shared_ptr<WidgetUI>& ui, const std::string& baseUrl, const Json* groups);
  void BuildVxWinDrop(const std::shared_ptr<WidgetUI>& ui, const std::string& baseUrl);
  // files: a JSON array of file entries, or nullptr.
  void BuildVxFileList(const std::shared_ptr<WidgetUI>& ui, const std::string& baseUrl, const Json* files);
  void ToggleWinList(WidgetUI& ui);
  void ToggleGroupList(WidgetUI& ui);

  // A rounded text button at the parent's top-left corner (y up, so a negative y goes down).
  static platform::UiObject* VxMakeBtn(platform::UiObject& parent, const std::string& label, int fs, const ZvRgba& bg,
                                       const ZvRgba& fg, platform::Vec2 pos, platform::Vec2 size, Action onClick);
  // The same stretched over anchors with offsets; its text may overflow its box.
  static platform::UiObject* VxMakeBtnR(platform::UiObject& parent, const std::string& label, int fs, const ZvRgba& bg,
                                        const ZvRgba& fg, platform::Vec2 aMin, platform::Vec2 aMax,
                                        platform::Vec2 offMin, platform::Vec2 offMax, Action onClick);

  // The scroll content of a panel's grid, or nullptr.
  platform::UiObject* ListRootOf(const std::string& panelId) const;

 private:
  ZvVxPanels& _p;
  std::map<std::string, platform::UiRef<platform::UiObject>, std::less<>> _vxListRoots;
};
