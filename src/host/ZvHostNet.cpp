// Opens and closes the host's sockets and runs the accept, discovery and beacon loops.
#include "host/ZvHostNet.h"

#include "platform/net/Tcp.h"
#include "platform/net/Udp.h"

ZvHostNet::ZvHostNet() : _state(std::make_shared<ZvHostNetState>()) {}

ZvHostNet::~ZvHostNet() { Shutdown(); }

bool ZvHostNet::OpenListener(int port, int backlog, std::string* err) {
  _state->listener = platform::TcpListen(port, backlog, err);
  return _state->listener.Valid();
}

bool ZvHostNet::OpenUdp(int port, std::string* err) {
  _state->udp = platform::UdpOpen(port, true, err);
  return _state->udp.Valid();
}

void ZvHostNet::StartThreads() {
  _state->running = true;
  _accept = std::thread(AcceptLoop, _state);
  if (_state->udp.Valid()) {
    _discovery = std::thread(UdpLoop, _state);
    _beacon = std::thread(BeaconLoop, _state);
  }
}

void ZvHostNet::Shutdown() {
  _state->running = false;
  {
    std::lock_guard lock(_state->wakeLock);
    _state->wake.notify_all();
  }
  _state->listener.Shutdown();
  _state->udp.Shutdown();
  for (std::thread* t : {&_accept, &_discovery, &_beacon})
    if (t->joinable()) t->join();
  _state->listener.Close();
  _state->udp.Close();
  std::lock_guard lock(_state->lock);
  // Shut down only: a peer's reader thread may still be inside a call on its socket; the
  // socket closes when the last holder of the peer lets go.
  for (auto& [conn, peer] : _state->clients) peer->sock.Shutdown();
  _state->clients.clear();
  _state->byPid.clear();
}

void AcceptLoop(std::shared_ptr<ZvHostNetState> state) {
  while (state->running) {
    std::string ip;
    platform::Socket peer = platform::TcpAccept(state->listener, &ip);
    if (!peer.Valid()) return;
    // The editor link takes accepted connections over; until then each one is closed at once.
    peer.Close();
  }
}

void UdpLoop(std::shared_ptr<ZvHostNetState> state) {
  while (state->running) {
    platform::UdpPacket packet;
    std::string err;
    platform::IoStatus st = platform::UdpRecvFrom(state->udp, 200, &packet, &err);
    if (st == platform::IoStatus::Error || (st == platform::IoStatus::Closed && !state->running)) return;
    // Probes are answered by the discovery code once it is wired; until then they are ignored.
  }
}

void BeaconLoop(std::shared_ptr<ZvHostNetState> state) {
  std::unique_lock lock(state->wakeLock);
  while (state->running) state->wake.wait_for(lock, std::chrono::milliseconds(100));
}
