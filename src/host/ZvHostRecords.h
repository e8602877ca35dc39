// Records of the run host: one link peer, one reply window after a send, one echo-view override.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ZvLinkPeer.h"

// One accepted link connection: the link's peer record (socket, hello facts, upload, sender).
using ZvHostClient = ZvLinkPeer;

// One reply window after a "send": replies of the target before the deadline update the widgets.
struct ZvHostBindWait {
  std::string targetId;
  int64_t deadline = 0;
  std::vector<std::string> widgets;
};

// Settings an "echo" action gave one echo view; they replace the view's own when set.
struct ZvHostEchoOv {
  std::string src;
  bool off = false;
  int quality = 0;
  int fps = 0;
};

// Where an echo view's pictures come from, as the echo resolution gives it.
struct ZvHostEchoEndpoint {
  std::string host;
  int port = 24692;
  std::string name;
  bool remote = false;
  bool on = false;
  std::string note;
};
