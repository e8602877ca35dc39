// Connects the editor link and discovery to the run host.
#include "host/ZvLinkBridge.h"

#include "host/ZvDeviceSeam.h"
#include "host/ZvHost.h"
#include "host/ZvHostLife.h"
#include "host/ZvLink.h"
#include "host/ZvProto.h"
#include "model/ZvLog.h"
#include "model/ZvProject.h"
#include "platform/sys/Scheduler.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

ZvLinkBridge::ZvLinkBridge(ZvHost& host) : _host(host) {}

std::string ZvLinkBridge::HostName() { return _host.hostName; }
std::string ZvLinkBridge::DataDir() { return _host.dataDir; }
std::string ZvLinkBridge::AssetsDir() { return _host.AssetsDir(); }
std::string ZvLinkBridge::ProjectJsonPath() { return _host.ProjectJsonPath(); }
std::string ZvLinkBridge::ProjectJsonText() { return _host.ProjectJson(); }
void ZvLinkBridge::SetProjectJsonText(const std::string& text) { _host.SetProjectJson(text); }
std::shared_ptr<const ZvProject> ZvLinkBridge::CurrentProject() { return _host.Project(); }

std::string ZvLinkBridge::WelcomePageId() {
  std::string page = _host.CurrentPageSnapshot();
  return page.empty() ? _host.HomePageId() : page;
}

void ZvLinkBridge::ApplyProjectOnMain(std::shared_ptr<const ZvProject> project) {
  _host.ApplyProjectOnMain(std::move(project), "");
}

void ZvLinkBridge::QueueLocalEvent(const std::string& ctl, const std::string& ev, const std::string& val) {
  ZvHost* h = &_host;
  _host.PostMain([h, ctl, ev, val] { h->HandleLocalEvent(ctl, ev, val); });
}

void ZvLinkBridge::ApplyStateOnMain(const std::string& ctl, bool on, const std::string& text, const std::string& fill,
                                    const std::string& image) {
  _host.ApplyStateOnMain(ctl, on, text, fill, image);
}

void ZvLinkBridge::ApplyReadOnMain(const std::string& ctl, const std::string& text, const std::string& tc, bool hasVal,
                                   double val, bool hasSpan, double span) {
  _host.ApplyReadOnMain(ctl, text, tc, hasVal, val, hasSpan, span);
}

void ZvLinkBridge::RunOnPool(std::function<void()> work) {
  auto life = _host.Life();
  if (life->Stopped()) return;
  _host.Pool().Post([life, work = std::move(work)] {
    auto lease = life->Enter();
    if (!lease) return;
    try {
      work();
    } catch (const std::exception& e) {
      ZvLog::E("{0}", std::string("链路任务异常: ") + e.what());
    } catch (...) {
      ZvLog::E("{0}", "链路任务异常");
    }
  });
}

ZvLinkSendResult ZvLinkBridge::SendToTarget(const std::string& targetId, const std::string& data,
                                            const std::string& format) {
  ZvDeviceSeam::SendResult r = _host.Devices().SendToTarget(targetId, data, format);
  ZvLinkSendResult out;
  out.ok = r.ok;
  out.text = r.text;
  out.error = r.error;
  return out;
}

ZvLinkEchoEndpoint ZvLinkBridge::ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) {
  ZvHost::EchoEndpoint r = _host.ResolveEcho(target, on, quality, maxW, fps);
  if (r.on || !r.host.empty() || !r.note.empty()) {
    ZvLinkEchoEndpoint ep;
    ep.on = r.on;
    ep.host = r.host;
    ep.port = r.port;
    ep.remote = r.remote;
    ep.name = r.name;
    ep.note = r.note;
    return ep;
  }
  return ResolveEchoFromPeers(target, on);
}

ZvLinkEchoEndpoint ZvLinkBridge::ResolveEchoFromPeers(const std::string& target, bool on) {
  ZvLinkEchoEndpoint ep;
  ep.port = ZvProto::PortEcho;
  if (!on) {
    ep.note = "已停止";
    return ep;
  }
  std::string id = Trim(target);
  if (id.empty() || id == "local" || id == "hub" || id == "host") {
    ep.note = "未指定回显目标（请在编辑器为回显控件选择被控端或填写 IP）";
    LogLine("回显请求缺少目标 —— 不显示画面（本机回显已移除）");
    return ep;
  }
  if (auto p = _host.Project()) {
    for (const auto& t : p->targets) {
      if (t.id == id) {
        if (!t.ip.empty()) id = t.ip;
        break;
      }
    }
  }
  std::string suffix;
  if (auto peer = _link ? _link->ClientByPid(id) : nullptr) {
    ZvLinkPeerInfo info = _link->InfoOf(peer);
    if (!info.editor) {
      ep.host = info.ip;
      ep.port = info.echoPort > 0 ? info.echoPort : ZvProto::PortEcho;
      ep.name = info.name;
      ep.remote = ep.on = true;
      suffix = ") [远端被控端]";
    }
  }
  if (!ep.on) {
    size_t colon = id.rfind(':');
    std::string hostPart = colon == std::string::npos ? id : id.substr(0, colon);
    int port = ZvProto::PortEcho;
    if (colon != std::string::npos) {
      try {
        size_t used = 0;
        int p = std::stoi(id.substr(colon + 1), &used);
        if (used == id.size() - colon - 1 && p >= 1 && p <= 65535) port = p;
      } catch (...) {
      }
    }
    hostPart = Trim(hostPart);
    if (hostPart.empty() || hostPart.find_first_of(" \t\r\n/\\") != std::string::npos) {
      ep.note = "回显目标无效：" + id;
      LogLine("回显目标无效: " + id);
      return ep;
    }
    if (_link) {
      for (auto& peer : _link->SnapshotClients(false)) {
        ZvLinkPeerInfo info = _link->InfoOf(peer);
        if (info.editor || info.ip != hostPart) continue;
        if (!info.name.empty()) ep.name = info.name;
        if (info.echoPort > 0) port = info.echoPort;
        break;
      }
    }
    ep.host = hostPart;
    ep.port = port;
    ep.remote = ep.on = true;
    if (ep.name.empty()) ep.name = hostPart;
    suffix = ") [按 IP 直连]";
  }
  ZvHost::DiagRun("回显请求 -> " + ep.name + " (" + ep.host + ":" + std::to_string(ep.port) + suffix);
  return ep;
}

void ZvLinkBridge::LogLine(const std::string& text) { _host.LogLine(text); }
void ZvLinkBridge::LogWarning(const std::string& text) { ZvLog::W("{0}", text); }
int64_t ZvLinkBridge::NowMs() { return ZvHost::NowMs(); }

std::vector<ZvPeerHandle> ZvLinkBridge::SnapshotClients(bool readyOnly) {
  std::vector<ZvPeerHandle> out;
  if (!_link) return out;
  for (auto& peer : _link->SnapshotClients(readyOnly)) out.push_back(peer);
  return out;
}

void ZvLinkBridge::SendJson(const ZvPeerHandle& peer, const Json& message) {
  // Every handle this seam gives out is one of the link's peers.
  if (!_link || !peer) return;
  auto p = std::const_pointer_cast<ZvLinkPeer>(std::static_pointer_cast<const ZvLinkPeer>(peer));
  _link->SendJson(p, message);
}
