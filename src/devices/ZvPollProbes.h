// Reachability and projector-power probes that state polling calls; filled in by later work.
#pragma once

#include <string>

#include "platform/sys/Result.h"

class ZvPollProbes {
 public:
  virtual ~ZvPollProbes() = default;
  // True when the host answered within timeoutMs. Runs on a pool thread.
  virtual bool PingHost(const std::string& host, int timeoutMs) = 0;
  // Power state 0 off, 1 on, 2 cooling, 3 warm-up. Runs on a pool thread.
  virtual platform::Result<int> PjlinkQueryPower(const std::string& ip, const std::string& pwd) = 0;
};

// Until the ping and PJLink clients exist: every probe fails quietly (a failure without a text),
// so such widgets show off.
class ZvNoProbes : public ZvPollProbes {
 public:
  bool PingHost(const std::string&, int) override { return false; }
  platform::Result<int> PjlinkQueryPower(const std::string&, const std::string&) override {
    return platform::Fail(platform::ErrorKind::Failed, "");
  }
};
