// Echo routing: per-view overrides, the endpoint resolution of echo targets, "echo.cfg" and
// "echo.cmd".
#include "host/ZvEchoRouter.h"

#include <stdexcept>

#include "host/ZvHost.h"
#include "host/ZvProto.h"
#include "model/ZvProject.h"

namespace {

// Text of blanks alone gives "", which callers treat as no target or no host.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The port after the last ":" when all of it reads as a whole number 1..65535 (leading blanks
// and a sign allowed), else the default echo port.
int PortPart(const std::string& text) {
  // stoi throws on text without a number and on overflow, and both end at the default port. The
  // check of used rejects trailing characters, so "7000x" gives the default and not 7000.
  try {
    size_t used = 0;
    int port = std::stoi(text, &used);
    if (used == text.size() && port >= 1 && port <= 65535) return port;
  } catch (...) {
  }
  return ZvProto::PortEcho;
}

}  // namespace

// Null means the view keeps its own settings. The pointer refers into the map, so it is for use on
// the UI thread and not for keeping.
const ZvHostEchoOv* ZvEchoRouter::OverrideOf(const std::string& widgetId) const {
  if (widgetId.empty()) return nullptr;
  auto it = _echoOv.find(widgetId);
  return it == _echoOv.end() ? nullptr : &it->second;
}

std::string ZvEchoRouter::EchoSrcFor(const std::string& widgetId, const std::string& own) const {
  const Ov* ov = OverrideOf(widgetId);
  if (!ov) return own;
  // The switch wins over a source in the same override.
  if (ov->off) return "";
  return ov->src.empty() ? own : ov->src;
}

bool ZvEchoRouter::EchoOffFor(const std::string& widgetId) const {
  const Ov* ov = OverrideOf(widgetId);
  return ov && ov->off;
}

int ZvEchoRouter::EchoQualityFor(const std::string& widgetId, int own) const {
  const Ov* ov = OverrideOf(widgetId);
  return ov && ov->quality > 0 ? ov->quality : own;
}

int ZvEchoRouter::EchoFpsFor(const std::string& widgetId, int own) const {
  const Ov* ov = OverrideOf(widgetId);
  return ov && ov->fps > 0 ? ov->fps : own;
}

// Tries the forms of a target in turn: project target, agent id, then address with optional port.
// On failure the endpoint has on unset and the reason in note.
ZvEchoEndpoint ZvEchoRouter::ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) {
  Endpoint ep;
  // Switching off ends here: no peer is told and no log line is written.
  if (!on) {
    ep.note = "已停止";
    return ep;
  }
  std::string id = Trim(target);
  if (id.empty() || id == "local" || id == "hub" || id == "host") {
    ep.note = "未指定回显目标（请在编辑器为回显控件选择被控端或填写 IP）";
    _host.LogLine("回显请求缺少目标 —— 不显示画面（本机回显已移除）");
    return ep;
  }
  if (auto project = _host.Project()) {
    // A project target is replaced by its address before the peer lookup, so the steps below see
    // the address. A target without one keeps its id and is tried as an agent id or host name.
    if (const ZvTarget* t = project->FindTarget(id); t && !t->ip.empty()) id = t->ip;
  }
  ZvPeerSeam& peers = _host.Peers();
  std::string suffix;
  if (ZvPeerEntry agent = peers.ClientByPid(id); agent.peer && !agent.info.editor) {
    // The endpoint uses the address and port known from the link; 0 means the agent named no port.
    ep.host = agent.info.ip;
    ep.port = agent.info.echoPort > 0 ? agent.info.echoPort : ZvProto::PortEcho;
    ep.name = agent.info.name;
    ep.remote = ep.on = true;
    SendEchoCfg(agent, true, quality, maxW, fps);
    suffix = ") [远端被控端]";
  } else {
    size_t colon = id.rfind(':');
    int port = colon == std::string::npos ? ZvProto::PortEcho : PortPart(id.substr(colon + 1));
    std::string hostPart = Trim(colon == std::string::npos ? id : id.substr(0, colon));
    if (hostPart.empty() || hostPart.find_first_of(" \t\r\n/\\") != std::string::npos) {
      ep.note = "回显目标无效：" + id;
      _host.LogLine("回显目标无效: " + id);
      return ep;
    }
    // The address may still belong to a connected agent. The first such peer that is not an editor
    // supplies the name, gets the settings, and its reported port replaces the one written in the
    // target.
    for (const ZvPeerEntry& p : peers.SnapshotEntries()) {
      if (p.info.editor || p.info.ip != hostPart) continue;
      if (!p.info.name.empty()) ep.name = p.info.name;
      SendEchoCfg(p, true, quality, maxW, fps);
      if (p.info.echoPort > 0) port = p.info.echoPort;
      break;
    }
    ep.host = hostPart;
    ep.port = port;
    ep.remote = ep.on = true;
    if (ep.name.empty()) ep.name = hostPart;
    suffix = ") [按 IP 直连]";
  }
  // The suffix begins with the bracket that closes the one opened before the host.
  ZvHost::DiagRun("回显请求 -> " + ep.name + " (" + ep.host + ":" + std::to_string(ep.port) + suffix);
  return ep;
}

void ZvEchoRouter::SendEchoCfg(const ZvPeerEntry& peer, bool on, int quality, int maxW, int fps) {
  // An entry that matched by address may not be ready yet; its endpoint is still used, just
  // without the settings message.
  if (!peer.peer || !peer.info.ready) return;
  Json m = Json::object();
  m["t"] = "echo.cfg";
  m["on"] = on;
  m["quality"] = quality;
  m["maxW"] = maxW;
  m["fps"] = fps;
  _host.Peers().SendJson(peer.peer, m);
}

// One message is built and sent unchanged to all peers. Empty texts and zeros are left out, so the
// receiver sees no such key instead of a blank value.
void ZvEchoRouter::SendEchoCmd(bool on, const std::string& widgetId, const std::string& src, int quality, int fps) {
  Json m = Json::object();
  m["t"] = "echo.cmd";
  m["on"] = on;
  if (!widgetId.empty()) m["widget"] = widgetId;
  if (!src.empty()) m["src"] = src;
  if (quality > 0) m["quality"] = quality;
  if (fps > 0) m["fps"] = fps;
  ZvPeerSeam& peers = _host.Peers();
  for (const auto& peer : peers.SnapshotClients(true)) peers.SendJson(peer, m);
}
