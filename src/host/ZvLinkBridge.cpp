// Connects the editor link and discovery to the run host.
#include "host/ZvLinkBridge.h"

#include "devices/ZvDeviceService.h"
#include "host/ZvHost.h"
#include "host/ZvHostLife.h"
#include "host/ZvLink.h"
#include "model/ZvLog.h"
#include "platform/sys/Scheduler.h"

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

void ZvLinkBridge::ApplyStateOnMain(const std::string& ctl, ZvStateLook look) {
  _host.ApplyStateOnMain(ctl, std::move(look));
}

void ZvLinkBridge::ApplyReadOnMain(const std::string& ctl, ZvReadLook look) {
  _host.ApplyReadOnMain(ctl, std::move(look));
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

ZvSendResult ZvLinkBridge::SendToTarget(const std::string& targetId, const std::string& data,
                                        const std::string& format) {
  return _host.Devices().SendToTarget(targetId, data, format);
}

ZvEchoEndpoint ZvLinkBridge::ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) {
  return _host.ResolveEcho(target, on, quality, maxW, fps);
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

std::vector<ZvPeerEntry> ZvLinkBridge::SnapshotEntries() {
  std::vector<ZvPeerEntry> out;
  if (!_link) return out;
  for (auto& [peer, info] : _link->SnapshotWithInfo()) out.push_back(ZvPeerEntry{peer, std::move(info)});
  return out;
}

ZvPeerEntry ZvLinkBridge::ClientByPid(const std::string& id) {
  ZvPeerEntry out;
  if (!_link) return out;
  if (auto peer = _link->ClientByPid(id)) {
    out.info = _link->InfoOf(peer);
    out.peer = std::move(peer);
  }
  return out;
}

void ZvLinkBridge::SendJson(const ZvPeerHandle& peer, const Json& message) {
  // Every handle this seam gives out is one of the link's peers.
  if (!_link || !peer) return;
  auto p = std::const_pointer_cast<ZvLinkPeer>(std::static_pointer_cast<const ZvLinkPeer>(peer));
  _link->SendJson(p, message);
}
