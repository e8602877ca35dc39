// One Python fake device (tests/fakes/devices.py: "udp", "tcp" or "http" and its options).
#pragma once

#include "support/FakeProcess.h"

class FakeDevice : public FakeProcess {
 public:
  explicit FakeDevice(std::vector<std::string> args) : FakeProcess("devices.py", std::move(args)) {}
};
