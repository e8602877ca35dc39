// Local stand-in for the widget builder until it lands on main: plain objects with a fill and a label,
// placed in design pixels, with tab bars and scroll viewports handed to their own code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
class UiText;
}  // namespace platform
struct ZvPanelEnv;
struct ZvWidget;
class ZvScrollBoxes;
class ZvTabBars;

class ZvPageStandIn {
 public:
  ZvPageStandIn(ZvPanelEnv& env, ZvTabBars& tabs, ZvScrollBoxes& boxes) : _env(env), _tabs(tabs), _boxes(boxes) {}

  // Fills the env's widget-building calls with this builder's.
  void WireInto(ZvPanelEnv& env);

  void BuildWidget(platform::UiObject* parent, const ZvWidget& w, int refW, int refH);
  platform::UiText* AddLabelText(platform::UiObject* parent, const ZvWidget& w, const std::string& text);
  void ForEachBuilt(const std::function<void(const ZvWidget&, platform::UiObject*)>& fn) const;
  platform::UiObject* Built(const std::string& id) const;
  size_t Count() const { return _ui.size(); }

 private:
  struct Record {
    std::shared_ptr<const ZvWidget> def;
    platform::UiRef<platform::UiObject> go;
  };
  ZvPanelEnv& _env;
  ZvTabBars& _tabs;
  ZvScrollBoxes& _boxes;
  std::map<std::string, Record> _ui;
};
