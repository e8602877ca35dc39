// The run host as the panel's parts see it: each call goes straight to ZvHost.
#pragma once

#include "panel/kit/ZvPanelHost.h"

// Lets panel code written against the ZvPanelHost interface drive a ZvHost. The forward
// declaration is enough for a stored reference, so code that includes this does not depend on the
// host's own header.
class ZvHost;

class ZvPanelHostAdapter : public ZvPanelHost {
 public:
  explicit ZvPanelHostAdapter(ZvHost& host) : _host(host) {}

  void SetCurrentPage(const std::string& pageId) override;
  void RunPageEnter(const ZvPage& page) override;
  void RunTabActs(const ZvPage& page, const std::string& tabId) override;
  void HandleLocalEvent(const std::string& widgetId, const std::string& event, const std::string& value) override;
  void NotePopupOpened(const std::string& pageId) override;
  void NotePopupClosed(const std::string& pageId) override;
  std::string AssetsDir() const override;
  void DiagRun(const std::string& text) override;
  void RequestMediaForPage() override;
  std::shared_ptr<const std::vector<std::string>> MediaOf(const std::string& gridId) const override;
  void SendMedia(const std::string& gridId, const std::string& mediaName) override;

 private:
  // Not owned: the host must outlive the adapter.
  ZvHost& _host;
};
