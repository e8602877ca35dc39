// A connected TCP pair on 127.0.0.1 for the network tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/net/Tcp.h"

namespace looptest {

struct Pair {
  platform::Socket listener, client, server;
  std::string peerIp;
};

// Listens on 127.0.0.1 (free port), connects and accepts; check Valid() on the results.
inline Pair MakePair() {
  Pair p;
  std::string err;
  p.listener = platform::TcpListenOn("127.0.0.1", 0, 4, &err);
  if (!p.listener.Valid()) {
    ADD_FAILURE() << "listen: " << err;
    return p;
  }
  auto connected = platform::TcpConnect("127.0.0.1", p.listener.LocalPort(), 5000);
  if (!connected) {
    ADD_FAILURE() << "connect: " << connected.Err().text;
    return p;
  }
  p.client = std::move(connected).Value();
  // The connection is already queued, so this accept does not wait.
  p.server = platform::TcpAccept(p.listener, &p.peerIp);
  if (!p.server.Valid()) ADD_FAILURE() << "accept failed";
  return p;
}

}  // namespace looptest
