// Connects the widget builder to the page, tab-bar and scroll-box code in both directions.
#pragma once

struct ZvPanelContext;
struct ZvPanelEnv;
class ZvScrollBoxes;
class ZvTabBars;
class ZvWidgetFactory;

// Fills env's widget-building calls from the factory, and the factory's tab-bar and scroll-box
// seams (the "tabs" builder, content layers, drags on viewports and list children, the drag time).
void ZvWirePageWidgets(ZvPanelEnv& env, ZvPanelContext& ctx, ZvWidgetFactory& factory, ZvTabBars& tabs,
                       ZvScrollBoxes& boxes);
