// The panel's parts: made in dependency order, then the two links that point back up (tab bars to
// the boxes they reset, the widget builder to the boxes and tab bars it builds for).
#include "panel/ZvPanelParts.h"

#include "panel/kit/WidgetUI.h"

ZvPanelParts::ZvPanelParts(platform::UiCanvas& canvas, ZvPanelState& state, ZvPanelHost& host, ZvEchoViews& echo,
                           ZvMediaViews& media, ZvPerfDiag& diag)
    : _widgets(state, host, media),
      _tabs(canvas, state, host, _widgets, echo, _fling),
      _boxes(canvas, state, _fling, _tabs),
      _layout(canvas, state, _widgets, diag),
      _pages(canvas, state, host, _widgets, _layout, _tabs, _boxes, _fling, echo, media) {
  _widgets.SetCanvas(&canvas);
  _widgets.SetBoxSeam(_boxes);
  _tabs.SetBoxes(_boxes);
  _widgets.RegisterBuilder(ZvWidgetType::Tabs, [&tabs = _tabs](WidgetUI& rec) { tabs.BuildTabsWidget(rec); });
}
