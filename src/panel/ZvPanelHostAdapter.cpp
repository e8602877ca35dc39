// The panel's host calls, forwarded to the run host.
#include "panel/ZvPanelHostAdapter.h"

#include "host/ZvHost.h"

// Hands the panel's calls about pages, popups, widget events and media on to the run host. Nothing
// is stored, queued or checked here: each call runs on the caller's thread and ends before control
// returns, so ZvHost sees the calls in the order the panel makes them.
void ZvPanelHostAdapter::SetCurrentPage(const std::string& pageId) { _host.SetCurrentPage(pageId); }
// The host takes a page pointer; it is never null here because it comes from a reference.
void ZvPanelHostAdapter::RunPageEnter(const ZvPage& page) { _host.RunPageEnter(&page); }
void ZvPanelHostAdapter::RunTabActs(const ZvPage& page, const std::string& tabId) { _host.RunTabActs(&page, tabId); }

void ZvPanelHostAdapter::HandleLocalEvent(const std::string& widgetId, const std::string& event,
                                          const std::string& value) {
  _host.HandleLocalEvent(widgetId, event, value);
}

void ZvPanelHostAdapter::NotePopupOpened(const std::string& pageId) { _host.NotePopupOpened(pageId); }
void ZvPanelHostAdapter::NotePopupClosed(const std::string& pageId) { _host.NotePopupClosed(pageId); }
std::string ZvPanelHostAdapter::AssetsDir() const { return _host.AssetsDir(); }
void ZvPanelHostAdapter::DiagRun(const std::string& text) { ZvHost::DiagRun(text); }
void ZvPanelHostAdapter::RequestMediaForPage() { _host.RequestMediaForPage(); }
std::shared_ptr<const std::vector<std::string>> ZvPanelHostAdapter::MediaOf(const std::string& gridId) const {
  return _host.MediaOf(gridId);
}
void ZvPanelHostAdapter::SendMedia(const std::string& gridId, const std::string& mediaName) {
  _host.SendMedia(gridId, mediaName);
}
