// The panel's page, popup, tab-bar and scroll-box parts: made once and wired to the shell and host.
#include "host/ZvHost.h"
#include "model/ZvPage.h"
#include "panel/ZvClient.h"
#include "panel/ZvFling.h"
#include "panel/ZvPageWiring.h"
#include "panel/ZvPages.h"
#include "panel/ZvPanelContext.h"
#include "panel/ZvPanelEnv.h"
#include "panel/ZvPopups.h"
#include "panel/ZvScrollBoxes.h"
#include "panel/ZvTabBars.h"
#include "panel/kit/ZvWidgetFactory.h"

// Builds the panel's page machinery in dependency order around one shared ZvPanelEnv. The env gets
// pointers to the client's own fields, so later changes to the project or page id are seen through
// it, and callbacks that lead back to the client or to the run host. The host has to exist before
// this runs, because its raw pointer is captured here for later calls. The tab-bar, box, popup and
// page parts are then built on the env, and the widget factory is joined to them last.
void ZvClient::WirePages() {
  _env = std::make_unique<ZvPanelEnv>();
  ZvPanelEnv& e = *_env;
  e.canvas = &_canvas;
  e.proj = &_proj;
  e.curPageId = &_curPageId;
  e.pageRoot = &_pageRoot;
  e.designW = &designW;
  e.designH = &designH;
  e.applyCanvasScale = [this] { ApplyCanvasScale(); };
  e.invalidateScreenSize = [this] { InvalidateScreenSize(); };
  e.applyPageScale = [this] { ApplyPageScale(); };
  e.applyScreenBackground = [this](const ZvPage* page) { ApplyScreenBackground(page); };
  e.syncEchoViews = [this] { SyncEchoViews(); };

  ZvHost* h = _host.get();
  e.setCurrentPage = [h](const std::string& id) { h->SetCurrentPage(id); };
  e.runPageEnter = [h](const ZvPage* page) { h->RunPageEnter(page); };
  e.runTabActs = [h](const ZvPage* page, const std::string& tabId) { h->RunTabActs(page, tabId); };
  e.handleLocalEvent = [h](const std::string& id, const std::string& ev, const std::string& v) {
    h->HandleLocalEvent(id, ev, v);
  };
  e.notePopupOpened = [h](const std::string& id) { h->NotePopupOpened(id); };
  e.notePopupClosed = [h](const std::string& id) { h->NotePopupClosed(id); };
  e.diagRun = [](const std::string& text) { ZvHost::DiagRun(text); };
  e.assetsDir = [h] { return h->AssetsDir(); };

  _fling = std::make_unique<ZvFling>();
  _tabs = std::make_unique<ZvTabBars>(e, *_fling);
  _boxes = std::make_unique<ZvScrollBoxes>(e, *_fling, *_tabs);
  // Tab bars and boxes need each other, so the tab bars are built first and given the boxes
  // afterwards.
  _tabs->SetBoxes(_boxes.get());
  _popups = std::make_unique<ZvPopups>(e);
  _pages = std::make_unique<ZvPages>(e, *_popups, *_tabs, *_boxes, *_fling);
  _widgetCtx = std::make_unique<ZvPanelContext>();
  _widgetCtx->onEvent = [h](const std::string& id, const std::string& ev, const std::string& v) {
    h->HandleLocalEvent(id, ev, v);
  };
  _widgets = std::make_unique<ZvWidgetFactory>(*_widgetCtx);
  _widgets->SetCanvas(&_canvas);
  ZvWirePageWidgets(e, *_widgetCtx, *_widgets, *_tabs, *_boxes);
  // The asset folder is known once the host has started; it is read again for every project.
  e.projectApplied = [take = e.projectApplied, ctx = _widgetCtx.get(), h] {
    // Wraps the callback that ZvWirePageWidgets has just set: the old one is copied into take
    // before the assignment replaces it. Run before the wiring, take would be empty and calling it
    // would throw.
    take();
    ctx->assetsDir = h->AssetsDir();
  };
}
