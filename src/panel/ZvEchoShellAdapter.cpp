// Each call goes straight to the run host's echo router or to the panel object's parts.
#include "panel/ZvEchoShellAdapter.h"

#include "host/ZvEchoRouter.h"
#include "host/ZvHost.h"
#include "host/ZvPeerSeam.h"
#include "panel/ZvClient.h"
#include "panel/ZvPages.h"
#include "panel/ZvPerfDiag.h"
#include "panel/ZvTabBars.h"

// Forwards the echo views' questions and requests to the run host or to the client's parts, and
// keeps no state besides the client reference. Targets are looked up through the client at call
// time, so no pointer to a part is held between calls. Only the perf note bypasses the client,
// through a static call.
std::string ZvEchoShellAdapter::EchoSrcFor(const std::string& widgetId, const std::string& own) {
  return _client.Host().Echo().EchoSrcFor(widgetId, own);
}

bool ZvEchoShellAdapter::EchoOffFor(const std::string& widgetId) { return _client.Host().Echo().EchoOffFor(widgetId); }

int ZvEchoShellAdapter::EchoQualityFor(const std::string& widgetId, int own) {
  return _client.Host().Echo().EchoQualityFor(widgetId, own);
}

int ZvEchoShellAdapter::EchoFpsFor(const std::string& widgetId, int own) {
  return _client.Host().Echo().EchoFpsFor(widgetId, own);
}

bool ZvEchoShellAdapter::EchoViewOn() { return _client.Host().EchoViewOn(); }

ZvEchoEndpoint ZvEchoShellAdapter::ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) {
  return _client.Host().ResolveEcho(target, on, quality, maxW, fps);
}

bool ZvEchoShellAdapter::IsAgentId(const std::string& text) {
  // Empty text is answered here, without a peer lookup.
  if (text.empty()) return false;
  ZvPeerEntry peer = _client.Host().Peers().ClientByPid(text);
  // Two conditions must hold: a peer was found under this id, and it is not an editor. An unknown
  // id and an editor's id both give false.
  return peer.peer && !peer.info.editor;
}

platform::UiObject* ZvEchoShellAdapter::PageRoot() { return _client.Pages().PageRoot(); }

void ZvEchoShellAdapter::ApplyTabVisibility() { _client.Tabs().ApplyTabVisibility(_client.State().CurrentPage()); }

void ZvEchoShellAdapter::Toast(const std::string& text, float seconds) { _client.Toast(text, seconds); }

void ZvEchoShellAdapter::PerfNote(std::string_view note) { ZvPerfDiag::PerfNote(note); }
