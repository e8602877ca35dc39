// What the echo views ask of the panel shell above them: the run host's echo settings and endpoint
// resolution, the page root, tab visibility, toasts and field notes. The shell implements it over
// the run host and its parts; tests fake it. UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "echo/stream/ZvEchoEndpoint.h"

namespace platform {
class UiObject;
}

class ZvEchoShell {
 public:
  virtual ~ZvEchoShell() = default;

  // False when there is no run host: then every view's own settings hold and nothing resolves.
  virtual bool HasHost() const = 0;
  // The run host's per-view settings written by "echo" actions, and the global switch.
  virtual std::string EchoSrcFor(const std::string& widgetId, const std::string& own) = 0;
  virtual bool EchoOffFor(const std::string& widgetId) = 0;
  virtual int EchoQualityFor(const std::string& widgetId, int own) = 0;
  virtual int EchoFpsFor(const std::string& widgetId, int own) = 0;
  virtual bool EchoViewOn() = 0;
  // The endpoint of an echo target; may tell a connected agent the settings ("echo.cfg").
  virtual ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) = 0;
  // Whether the text is the id of a connected link peer that is not the editor.
  virtual bool IsAgentId(const std::string& text) = 0;

  // The root of the page on screen, none before the first page.
  virtual platform::UiObject* PageRoot() = 0;
  // The tab visibility of the current page applied again (after full screen).
  virtual void ApplyTabVisibility() = 0;
  virtual void Toast(const std::string& text, float seconds) = 0;
  // One timestamped field note (diagnostics).
  virtual void PerfNote(std::string_view note) = 0;
};
