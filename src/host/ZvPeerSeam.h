// The link peers the run host reaches (echo messages): what each said in hello, a snapshot of
// the table, a lookup by id, and one send.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ZvProto.h"
#include "model/ZvJson.h"

// What a peer told about itself in hello; the link reads and writes it under its table lock.
struct ZvLinkPeerInfo {
  int conn = 0;
  std::string id;
  std::string name;
  std::string kind = "unknown";
  std::string ip;
  int w = 0;
  int h = 0;
  int echoPort = ZvProto::PortEcho;
  bool editor = false;
  bool ready = false;
};

// A link peer as the host sees it: a handle the seam hands out and takes back. The link's own
// peer pointers convert to it as they are.
using ZvPeerHandle = std::shared_ptr<const void>;

// A peer with a copy of its hello facts, taken together.
struct ZvPeerEntry {
  ZvPeerHandle peer;
  ZvLinkPeerInfo info;
};

class ZvPeerSeam {
 public:
  virtual ~ZvPeerSeam() = default;
  // The peers at this moment (only those that said hello when readyOnly); safe from any thread.
  virtual std::vector<ZvPeerHandle> SnapshotClients(bool readyOnly) = 0;
  // Every connected peer with its facts, in connection order, from one look at the table.
  virtual std::vector<ZvPeerEntry> SnapshotEntries() = 0;
  // The connected peer registered under a hello id; an empty entry when none.
  virtual ZvPeerEntry ClientByPid(const std::string& id) = 0;
  // Writes one JSON message to the peer; failures are swallowed.
  virtual void SendJson(const ZvPeerHandle& peer, const Json& message) = 0;
};

// Until the link is wired: nobody to send to.
class ZvNullPeerSeam : public ZvPeerSeam {
 public:
  std::vector<ZvPeerHandle> SnapshotClients(bool) override { return {}; }
  std::vector<ZvPeerEntry> SnapshotEntries() override { return {}; }
  ZvPeerEntry ClientByPid(const std::string&) override { return {}; }
  void SendJson(const ZvPeerHandle&, const Json&) override {}
};
