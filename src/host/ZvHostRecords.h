// Records of the run host: one link peer and one reply window after a send (the echo records
// live with the echo router).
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
