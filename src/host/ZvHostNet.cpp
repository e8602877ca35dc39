// Opens the host's sockets and hands them to the editor link and discovery.
#include "host/ZvHostNet.h"

#include "host/ZvDiscovery.h"
#include "host/ZvLink.h"
#include "host/ZvLinkBridge.h"
#include "platform/net/Tcp.h"
#include "platform/net/Udp.h"

ZvHostNet::ZvHostNet(ZvHost& host)
    : _bridge(std::make_shared<ZvLinkBridge>(host)),
      _link(std::make_unique<ZvLink>(*_bridge)),
      _discovery(std::make_unique<ZvDiscovery>(*_bridge)) {
  _bridge->SetLink(_link.get());
}

ZvHostNet::~ZvHostNet() { Shutdown(); }

bool ZvHostNet::OpenListener(int port, int backlog, std::string* err) {
  _listener = platform::TcpListen(port, backlog, err);
  return _listener.Valid();
}

bool ZvHostNet::OpenUdp(int port, std::string* err) {
  bool bound = false;
  _udp = platform::UdpOpenKeepUnbound(port, &bound, err);
  return bound;
}

void ZvHostNet::StartThreads() {
  _link->Start(std::move(_listener));
  if (_udp.Valid()) _discovery->Start(std::move(_udp));
}

void ZvHostNet::Shutdown() {
  _discovery->Stop();
  _link->Stop();
  _listener.Close();
  _udp.Close();
}

std::shared_ptr<ZvPeerSeam> ZvHostNet::PeerSeam() const { return _bridge; }
