// The editor link transport: the listener, one reader thread per peer, the peer table and sending.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/ZvLinkPeer.h"
#include "model/ZvJson.h"
#include "platform/net/Socket.h"

class ZvLinkHost;
class ZvLinkMessages;

using ZvLinkPeerPtr = std::shared_ptr<ZvLinkPeer>;

class ZvLink {
 public:
  explicit ZvLink(ZvLinkHost& host, ZvLinkLimits limits = {});
  ~ZvLink();
  ZvLink(const ZvLink&) = delete;
  ZvLink& operator=(const ZvLink&) = delete;

  // Takes a listening socket and starts the accept thread.
  void Start(platform::Socket listener);
  // Closes the listener and every peer, then joins the accept, reader and writer threads.
  void Stop();
  bool Running() const { return _running.load(); }

  // Serves one already connected socket as a peer (the accept loop's step; also used by tests).
  ZvLinkPeerPtr AddPeer(platform::Socket sock, const std::string& ip);

  void SendRaw(const ZvLinkPeerPtr& peer, uint8_t kind, std::string payload);
  void SendJson(const ZvLinkPeerPtr& peer, const Json& msg);
  // Unregisters and shuts one peer down; a ready peer's leave is logged and broadcast.
  void DropClient(const ZvLinkPeerPtr& peer);
  const ZvLinkLimits& Limits() const { return _limits; }
  // The peers in the table now (only ready ones when asked), in connection order.
  std::vector<ZvLinkPeerPtr> SnapshotClients(bool readyOnly);
  // Every peer in the table with a copy of its facts, taken under one hold of the table lock.
  std::vector<std::pair<ZvLinkPeerPtr, ZvLinkPeerInfo>> SnapshotWithInfo();
  // The connected peer registered under a hello id, or null.
  ZvLinkPeerPtr ClientByPid(const std::string& id);
  // Sends the list of ready peers to every ready peer.
  void BroadcastClients();
  // A copy of what the peer told about itself.
  ZvLinkPeerInfo InfoOf(const ZvLinkPeerPtr& peer);

  // Entries of the "clients" message; with online, each gets "online": true before "rtt".
  Json ClientEntries(bool online);
  // Records hello: stores the info, marks the peer ready and maps its id to it; shuts down an
  // older connection that registered the same id.
  void Register(const ZvLinkPeerPtr& peer, const ZvLinkPeerInfo& info);

  ZvLinkMessages& Messages() { return *_messages; }
  ZvLinkHost& Host() { return _host; }

 private:
  void AcceptLoop();
  void ClientLoop(ZvLinkPeerPtr peer);
  void JoinFinished();
  // Removes the peer from the table (logged and broadcast for a ready peer) without closing it.
  void Unregister(const ZvLinkPeerPtr& peer);

  ZvLinkHost& _host;
  const ZvLinkLimits _limits;
  std::unique_ptr<ZvLinkMessages> _messages;
  std::atomic<bool> _running{false};
  std::atomic<bool> _stopped{false};

  std::mutex _lock;  // guards _clients, _byPid and _closing (and each peer's info)
  std::map<int, ZvLinkPeerPtr> _clients;
  // Peers that closed their side: out of the table, their writer still sending what was queued.
  std::map<int, ZvLinkPeerPtr> _closing;
  std::map<std::string, int> _byPid;
  std::atomic<int> _nextConn{1};

  platform::Socket _listener;
  std::thread _acceptThread;

  std::mutex _threadsLock;  // guards _readers and _finished
  std::map<int, std::thread> _readers;
  std::vector<std::thread> _finished;
};
