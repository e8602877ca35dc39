// The shell as the echo views see it: the run host's echo router, the page root, tab visibility,
// the toast and the field notes of the panel object.
#pragma once

#include "echo/view/ZvEchoShell.h"

class ZvClient;

class ZvEchoShellAdapter : public ZvEchoShell {
 public:
  // The panel object outlives this; its parts are reached when called, not when made.
  explicit ZvEchoShellAdapter(ZvClient& client) : _client(client) {}

  bool HasHost() const override { return true; }
  std::string EchoSrcFor(const std::string& widgetId, const std::string& own) override;
  bool EchoOffFor(const std::string& widgetId) override;
  int EchoQualityFor(const std::string& widgetId, int own) override;
  int EchoFpsFor(const std::string& widgetId, int own) override;
  bool EchoViewOn() override;
  ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) override;
  bool IsAgentId(const std::string& text) override;

  platform::UiObject* PageRoot() override;
  void ApplyTabVisibility() override;
  void Toast(const std::string& text, float seconds) override;
  void PerfNote(std::string_view note) override;

 private:
  ZvClient& _client;
};
