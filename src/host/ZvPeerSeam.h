// The link peers the action engine reaches ("echo.cmd"): a snapshot of the table and one send.
#pragma once

#include <memory>
#include <vector>

#include "model/ZvJson.h"

// A link peer as the engine sees it: a handle the seam hands out and takes back. The link's own
// peer pointers convert to it as they are.
using ZvPeerHandle = std::shared_ptr<const void>;

class ZvPeerSeam {
 public:
  virtual ~ZvPeerSeam() = default;
  // The peers at this moment (only those that said hello when readyOnly); safe from any thread.
  virtual std::vector<ZvPeerHandle> SnapshotClients(bool readyOnly) = 0;
  // Writes one JSON message to the peer; failures are swallowed.
  virtual void SendJson(const ZvPeerHandle& peer, const Json& message) = 0;
};

// Until the link is wired: nobody to send to.
class ZvNullPeerSeam : public ZvPeerSeam {
 public:
  std::vector<ZvPeerHandle> SnapshotClients(bool) override { return {}; }
  void SendJson(const ZvPeerHandle&, const Json&) override {}
};
