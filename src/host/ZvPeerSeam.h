// The link peers the action engine reaches ("echo.cmd"): a snapshot of the table and one send.
#pragma once

#include <memory>
#include <vector>

#include "model/ZvJson.h"
#include "host/ZvHostRecords.h"

class ZvPeerSeam {
 public:
  virtual ~ZvPeerSeam() = default;
  // The peers at this moment (only those that said hello when readyOnly); safe from any thread.
  virtual std::vector<std::shared_ptr<ZvHostClient>> SnapshotClients(bool readyOnly) = 0;
  // Writes one JSON message to the peer; failures are swallowed.
  virtual void SendJson(const std::shared_ptr<ZvHostClient>& peer, const Json& message) = 0;
};

// Until the link is wired: nobody to send to.
class ZvNullPeerSeam : public ZvPeerSeam {
 public:
  std::vector<std::shared_ptr<ZvHostClient>> SnapshotClients(bool) override { return {}; }
  void SendJson(const std::shared_ptr<ZvHostClient>&, const Json&) override {}
};
