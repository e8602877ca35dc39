// Where an echo view's pictures come from, as the run host's echo resolution gives it: shared by
// the host, which resolves it, and the views, which connect their streams to it.
#pragma once

#include <string>

struct ZvEchoEndpoint {
  std::string host;
  int port = 24692;
  std::string name;
  bool remote = false;
  bool on = false;
  std::string note;
};
