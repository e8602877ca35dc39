// Where echo views get their pictures: the per-view overrides and the global switch that "echo"
// actions set, the endpoint of an echo target, and the echo messages to link peers.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "echo/stream/ZvEchoEndpoint.h"
#include "host/ZvPeerSeam.h"

class ZvHost;

// Settings an "echo" action gave one echo view; they replace the view's own when set.
struct ZvHostEchoOv {
  std::string src;
  bool off = false;
  int quality = 0;
  int fps = 0;
};

class ZvEchoRouter {
 public:
  using Ov = ZvHostEchoOv;
  using Endpoint = ZvEchoEndpoint;

  // Project targets and link peers come from the host each time (its seams may be replaced
  // before Start).
  explicit ZvEchoRouter(ZvHost& host) : _host(host) {}

  // Overrides and the switch are UI-thread state: written by main-queue items, read there.
  // The switch is also read, with full ordering, from any thread.
  void SetOverride(const std::string& widgetId, Ov ov) { _echoOv[widgetId] = std::move(ov); }
  const std::map<std::string, Ov>& Overrides() const { return _echoOv; }
  bool EchoViewOn() const { return _echoViewOn.load(); }
  void SetEchoViewOn(bool on) { _echoViewOn.store(on); }

  // The view's source: own without an id or an override; "" when switched off; else the
  // override's source when set, else own. UI thread.
  std::string EchoSrcFor(const std::string& widgetId, const std::string& own) const;
  bool EchoOffFor(const std::string& widgetId) const;
  // The override's value when above 0, else own. UI thread.
  int EchoQualityFor(const std::string& widgetId, int own) const;
  int EchoFpsFor(const std::string& widgetId, int own) const;

  // The endpoint of an echo target (a project target, a connected PC agent's id, or an address
  // with an optional port); a connected agent it names is told the settings with "echo.cfg".
  // Writes the run-log line of the outcome. UI thread and link readers.
  Endpoint ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps);
  // "echo.cfg" to a peer that said hello; nothing to any other. Only queues on its writer.
  void SendEchoCfg(const ZvPeerEntry& peer, bool on, int quality, int maxW, int fps);
  // "echo.cmd" to every ready peer; widget and src only when not empty, quality and fps only
  // when above 0.
  void SendEchoCmd(bool on, const std::string& widgetId, const std::string& src, int quality, int fps);

 private:
  const Ov* OverrideOf(const std::string& widgetId) const;

  ZvHost& _host;
  std::map<std::string, Ov> _echoOv;
  std::atomic<bool> _echoViewOn{true};
};
