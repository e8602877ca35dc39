// Reachability and projector-power probes that state polling calls; filled in by later work.
#pragma once

#include <string>

class ZvPollProbes {
 public:
  virtual ~ZvPollProbes() = default;
  // True when the host answered within timeoutMs. Runs on a pool thread.
  virtual bool PingHost(const std::string& host, int timeoutMs) = 0;
  // Power state 0 off, 1 on, 2 cooling, 3 warm-up; negative on failure with the reason in *err.
  virtual int PjlinkQueryPower(const std::string& ip, const std::string& pwd, std::string* err) = 0;
};

// Until the ping and PJLink clients exist: every probe fails quietly, so such widgets show off.
class ZvNoProbes : public ZvPollProbes {
 public:
  bool PingHost(const std::string&, int) override { return false; }
  int PjlinkQueryPower(const std::string&, const std::string&, std::string* err) override {
    if (err) err->clear();
    return -1;
  }
};
