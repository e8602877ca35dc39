// Connects the editor link and discovery to the run host, and hands the link's peers to the
// action engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ZvLinkHost.h"
#include "host/ZvPeerSeam.h"

class ZvHost;
class ZvLink;

class ZvLinkBridge : public ZvLinkHost, public ZvPeerSeam {
 public:
  explicit ZvLinkBridge(ZvHost& host);
  void SetLink(ZvLink* link) { _link = link; }

  // ZvLinkHost
  std::string HostName() override;
  std::string DataDir() override;
  std::string AssetsDir() override;
  std::string ProjectJsonPath() override;
  std::string ProjectJsonText() override;
  void SetProjectJsonText(const std::string& text) override;
  std::shared_ptr<const ZvProject> CurrentProject() override;
  std::string WelcomePageId() override;
  void ApplyProjectOnMain(std::shared_ptr<const ZvProject> project) override;
  void QueueLocalEvent(const std::string& ctl, const std::string& ev, const std::string& val) override;
  void ApplyStateOnMain(const std::string& ctl, ZvStateLook look) override;
  void ApplyReadOnMain(const std::string& ctl, ZvReadLook look) override;
  void RunOnPool(std::function<void()> work) override;
  ZvSendResult SendToTarget(const std::string& targetId, const std::string& data, const std::string& format) override;
  // The host's echo resolution, the same one the panel's echo views use.
  ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int quality, int maxW, int fps) override;
  void LogLine(const std::string& text) override;
  void LogWarning(const std::string& text) override;
  int64_t NowMs() override;

  // ZvPeerSeam
  std::vector<ZvPeerHandle> SnapshotClients(bool readyOnly) override;
  std::vector<ZvPeerEntry> SnapshotEntries() override;
  ZvPeerEntry ClientByPid(const std::string& id) override;
  void SendJson(const ZvPeerHandle& peer, const Json& message) override;

 private:
  ZvHost& _host;
  ZvLink* _link = nullptr;
};
