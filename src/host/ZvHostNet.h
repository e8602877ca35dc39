// The host's network endpoints: the link listener and the discovery socket, handed to the editor
// link and to discovery when the host starts.
#pragma once

#include <memory>
#include <string>

#include "platform/net/Socket.h"

class ZvDiscovery;
class ZvHost;
class ZvLink;
class ZvLinkBridge;
class ZvPeerSeam;

class ZvHostNet {
 public:
  explicit ZvHostNet(ZvHost& host);
  ~ZvHostNet();

  // Opens the TCP listener; false with the reason when the port cannot be bound.
  bool OpenListener(int port, int backlog, std::string* err);
  // Opens the discovery socket; false with the reason when it cannot be bound. A socket that
  // exists but is not bound is kept: discovery rebuilds it once a second.
  bool OpenUdp(int port, std::string* err);
  // The discovery socket exists (bound or not).
  bool HasUdp() const { return _udp.Valid(); }

  // Starts the accept loop, and the discovery and beacon loops when the discovery socket exists.
  void StartThreads();
  // Closes the sockets and every peer, and joins the threads.
  void Shutdown();

  ZvLink& Link() { return *_link; }
  ZvDiscovery& Discovery() { return *_discovery; }
  // The link's peers for the action engine.
  std::shared_ptr<ZvPeerSeam> PeerSeam() const;

 private:
  std::shared_ptr<ZvLinkBridge> _bridge;
  std::unique_ptr<ZvLink> _link;
  std::unique_ptr<ZvDiscovery> _discovery;
  platform::Socket _listener;
  platform::Socket _udp;
};
