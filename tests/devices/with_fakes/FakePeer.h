// One Python fake peer from tests/fakes (projector, PC agent, wake-on-LAN receiver).
#pragma once

#include "support/FakeProcess.h"

class FakePeer : public FakeProcess {
 public:
  FakePeer(const std::string& script, std::vector<std::string> args) : FakeProcess(script, std::move(args), 10000) {}

  // As FakeProcess::WaitLine, but *line gets only the rest of the line after prefix.
  bool WaitLine(const std::string& prefix, int timeoutMs, std::string* line) {
    std::string whole;
    if (!FakeProcess::WaitLine(prefix, timeoutMs, &whole)) return false;
    if (line) *line = whole.substr(prefix.size());
    return true;
  }
};

// True inside the private namespace that netns_run.sh made.
inline bool InPrivateNetns() {
  const char* v = std::getenv("ZV_NETNS");
  return v && std::string(v) == "1";
}
