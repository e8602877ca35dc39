// Records of the run host: one link peer, one reply window after a send, one echo-view override.
#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/Socket.h"

// One accepted link connection. Reads and writes go straight through the socket.
struct ZvHostClient {
  platform::Socket sock;
  int conn = 0;
  std::string id;
  std::string name;
  std::string kind = "unknown";
  std::string ip;
  int w = 0, h = 0;
  int echoPort = 24692;
  bool editor = false;
  bool ready = false;
  // Asset upload in progress.
  std::string pendHash;
  std::string pendExt = "png";
  int pendW = 0, pendH = 0;
  int64_t pendTotal = 0;
  int64_t pendGot = 0;
  std::ofstream pendFs;
  std::string pendPath;
  std::string pendTmp;
  // One frame writer at a time.
  std::mutex sendLock;
};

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
