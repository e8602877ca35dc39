// The run host as the panel's pages, popups, tab bars and widgets call it. The shell implements it
// over ZvHost; tests record the calls. UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct ZvPage;

class ZvPanelHost {
 public:
  virtual ~ZvPanelHost() = default;

  // A page is on screen now.
  virtual void SetCurrentPage(const std::string& pageId) = 0;
  // The enter actions of a page or popup that was just shown.
  virtual void RunPageEnter(const ZvPage& page) = 0;
  // The actions of a tab that was tapped.
  virtual void RunTabActs(const ZvPage& page, const std::string& tabId) = 0;
  // A widget event: widget id, event name, value text.
  virtual void HandleLocalEvent(const std::string& widgetId, const std::string& event, const std::string& value) = 0;
  // The popup stack follows the layers on screen.
  virtual void NotePopupOpened(const std::string& pageId) = 0;
  virtual void NotePopupClosed(const std::string& pageId) = 0;
  // Where uploaded assets lie; empty without a run host (then no pictures load).
  virtual std::string AssetsDir() const = 0;
  // One line of the run log.
  virtual void DiagRun(const std::string& text) = 0;
  // The page on screen was shown and built: its media grids ask their servers for lists.
  virtual void RequestMediaForPage() = 0;
  // The names last stored for a media grid widget; none before its first list.
  virtual std::shared_ptr<const std::vector<std::string>> MediaOf(const std::string& gridId) const = 0;
  // A media grid cell was tapped: its name goes to the grid's server.
  virtual void SendMedia(const std::string& gridId, const std::string& mediaName) = 0;
};

// No run host: events and notes go nowhere, no assets.
class ZvNullPanelHost : public ZvPanelHost {
 public:
  void SetCurrentPage(const std::string&) override {}
  void RunPageEnter(const ZvPage&) override {}
  void RunTabActs(const ZvPage&, const std::string&) override {}
  void HandleLocalEvent(const std::string&, const std::string&, const std::string&) override {}
  void NotePopupOpened(const std::string&) override {}
  void NotePopupClosed(const std::string&) override {}
  std::string AssetsDir() const override { return {}; }
  void DiagRun(const std::string&) override {}
  void RequestMediaForPage() override {}
  std::shared_ptr<const std::vector<std::string>> MediaOf(const std::string&) const override { return nullptr; }
  void SendMedia(const std::string&, const std::string&) override {}
};
