// The host's network endpoints and their threads: the link listener, the discovery socket, the
// peer table, and the accept, discovery and beacon loops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/ZvHostRecords.h"
#include "platform/net/Socket.h"

// Shared by the host and its network threads, so a thread never outlives what it reads.
struct ZvHostNetState {
  std::atomic<bool> running{false};
  platform::Socket listener;
  platform::Socket udp;
  // Peer table; _lock in the host's terms.
  std::mutex lock;
  std::map<int, std::shared_ptr<ZvHostClient>> clients;
  std::map<std::string, int> byPid;
  std::atomic<int> nextConn{1};
  // Wakes the beacon loop at shut-down.
  std::mutex wakeLock;
  std::condition_variable wake;
};

class ZvHostNet {
 public:
  ZvHostNet();
  ~ZvHostNet();

  // Opens the TCP listener; false with the reason when the port cannot be bound.
  bool OpenListener(int port, int backlog, std::string* err);
  // Opens the discovery socket; false with the reason on failure.
  bool OpenUdp(int port, std::string* err);
  bool HasUdp() const { return _state->udp.Valid(); }

  // Marks the network running and starts the threads (discovery and beacon only with a socket).
  void StartThreads();
  // Wakes every thread (shutdown on the sockets), joins them, closes the sockets and the peers.
  void Shutdown();

  const std::shared_ptr<ZvHostNetState>& State() const { return _state; }

 private:
  std::shared_ptr<ZvHostNetState> _state;
  std::thread _accept, _discovery, _beacon;
};

// Thread bodies; each ends once `running` is false or its socket is shut down.
void AcceptLoop(std::shared_ptr<ZvHostNetState> state);
void UdpLoop(std::shared_ptr<ZvHostNetState> state);
void BeaconLoop(std::shared_ptr<ZvHostNetState> state);
