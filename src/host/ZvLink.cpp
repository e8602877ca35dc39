// The editor link transport: accept loop, per-peer reader loops, the peer table and broadcasts.
#include "host/ZvLink.h"

#include "host/ZvFrame.h"
#include "host/ZvLinkHost.h"
#include "host/ZvLinkMessages.h"
#include "host/ZvProto.h"
#include "platform/net/FrameCodec.h"
#include "platform/net/Tcp.h"

namespace {
constexpr size_t kReadChunk = 65536;
}

ZvLink::ZvLink(ZvLinkHost& host, ZvLinkLimits limits)
    : _host(host), _limits(limits), _messages(std::make_unique<ZvLinkMessages>(*this, host)) {}

ZvLink::~ZvLink() { Stop(); }

void ZvLink::Start(platform::Socket listener) {
  if (_running.load() || _stopped.load()) return;
  _listener = std::move(listener);
  _running = true;
  _acceptThread = std::thread([this] { AcceptLoop(); });
}

void ZvLink::Stop() {
  if (_stopped.exchange(true)) return;
  _running = false;
  _listener.Shutdown();
  if (_acceptThread.joinable()) _acceptThread.join();
  _listener.Close();

  std::map<int, ZvLinkPeerPtr> peers, closing;
  {
    std::lock_guard<std::mutex> g(_lock);
    peers.swap(_clients);
    closing.swap(_closing);
    _byPid.clear();
  }
  for (auto& [conn, peer] : peers) peer->Shutdown();
  for (auto& [conn, peer] : closing) peer->Shutdown();

  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> g(_threadsLock);
    for (auto& [conn, t] : _readers) threads.push_back(std::move(t));
    _readers.clear();
    for (auto& t : _finished) threads.push_back(std::move(t));
    _finished.clear();
  }
  for (auto& t : threads) {
    if (t.joinable()) t.join();
  }
}

void ZvLink::AcceptLoop() {
  while (_running.load()) {
    std::string ip;
    platform::Socket s = platform::TcpAccept(_listener, &ip);
    if (!s.Valid()) break;  // the listener was shut down or failed
    JoinFinished();
    size_t open = 0;
    {
      std::lock_guard<std::mutex> g(_threadsLock);
      open = _readers.size();
    }
    if (open >= static_cast<size_t>(_limits.maxConnections)) {
      _host.LogWarning("连接数已达上限 " + std::to_string(_limits.maxConnections) + "，已关闭新连接: " + ip);
      continue;  // the socket closes here
    }
    AddPeer(std::move(s), ip);
  }
}

ZvLinkPeerPtr ZvLink::AddPeer(platform::Socket sock, const std::string& ip) {
  if (_stopped.load()) return nullptr;
  int conn = ++_nextConn;
  auto peer = std::make_shared<ZvLinkPeer>(std::move(sock), conn, ip, _limits);
  {
    std::lock_guard<std::mutex> g(_lock);
    _clients[conn] = peer;
  }
  // The reader moves its own handle to _finished on its way out, which waits for this lock.
  std::lock_guard<std::mutex> g(_threadsLock);
  _readers[conn] = std::thread([this, peer] { ClientLoop(peer); });
  return peer;
}

void ZvLink::JoinFinished() {
  std::vector<std::thread> done;
  {
    std::lock_guard<std::mutex> g(_threadsLock);
    done.swap(_finished);
  }
  for (auto& t : done) {
    if (t.joinable()) t.join();
  }
}

void ZvLink::ClientLoop(ZvLinkPeerPtr peer) {
  platform::FrameReader reader(static_cast<uint32_t>(ZvProto::MaxFrame));
  bool peerClosed = false;  // an orderly end of stream from the peer, not a fault or a shutdown
  try {
    while (_running.load() || !_stopped.load()) {
      std::span<char> room = reader.WriteRoom(kReadChunk);
      size_t got = 0;
      std::string err;
      platform::IoStatus st = platform::RecvSome(peer->Sock(), room.data(), room.size(), -1, &got, &err);
      if (st != platform::IoStatus::Ok || got == 0) {
        peerClosed = st == platform::IoStatus::Closed && !peer->Sock().IsShutdown();
        break;
      }
      reader.Commit(got);
      bool tooLong = false;
      for (;;) {
        platform::FrameReader::Frame f;
        auto r = reader.Next(&f);
        if (r == platform::FrameReader::Result::NeedMore) break;
        if (r == platform::FrameReader::Result::TooLong) {
          tooLong = true;  // "帧长度非法": the stream cannot be followed any further
          break;
        }
        if (f.kind == ZvFrameKind::kJson) {
          _messages->HandleJson(peer, f.payload);
        } else if (f.kind == ZvFrameKind::kRaw) {
          _messages->HandleBinary(peer, f.payload);
        }
      }
      if (tooLong) break;
    }
  } catch (const ZvLinkFault&) {
  } catch (const std::exception&) {
  } catch (...) {
  }
  // Replies of finished uploads are queued before the writer is told to stop.
  _messages->PeerGone(peer);
  if (peerClosed) {
    // A peer that half-closed after its requests still reads: its replies go out first, as long
    // as it keeps taking bytes (Stop cuts this short).
    {
      std::lock_guard<std::mutex> g(_lock);
      _closing[peer->Conn()] = peer;
    }
    Unregister(peer);
    peer->StopWriter();
    peer->Shutdown();
    std::lock_guard<std::mutex> g(_lock);
    _closing.erase(peer->Conn());
  } else {
    DropClient(peer);
    peer->StopWriter();
  }

  std::lock_guard<std::mutex> g(_threadsLock);
  auto it = _readers.find(peer->Conn());
  if (it != _readers.end()) {
    _finished.push_back(std::move(it->second));
    _readers.erase(it);
  }
}

void ZvLink::SendRaw(const ZvLinkPeerPtr& peer, uint8_t kind, std::string payload) {
  if (!peer) return;
  peer->SendRaw(kind, std::move(payload));
}

void ZvLink::SendJson(const ZvLinkPeerPtr& peer, const Json& msg) {
  if (!peer) return;
  peer->SendRaw(ZvFrameKind::kJson, ZvJson::Dump(msg));
}

void ZvLink::DropClient(const ZvLinkPeerPtr& peer) {
  if (!peer) return;
  peer->Shutdown();
  Unregister(peer);
}

void ZvLink::Unregister(const ZvLinkPeerPtr& peer) {
  bool wasReady = false;
  std::string name;
  {
    std::lock_guard<std::mutex> g(_lock);
    auto it = _clients.find(peer->Conn());
    if (it != _clients.end() && it->second == peer) {
      _clients.erase(it);
      if (!peer->info.id.empty()) {
        auto b = _byPid.find(peer->info.id);
        if (b != _byPid.end() && b->second == peer->Conn()) _byPid.erase(b);
      }
      wasReady = peer->info.ready;
      name = peer->info.name;
    }
  }
  // Peers closed by Stop leave without a word, also a reader that ends while Stop runs.
  if (wasReady && !_stopped.load()) {
    _host.LogLine("客户端断开: " + name);
    BroadcastClients();
  }
}

std::vector<ZvLinkPeerPtr> ZvLink::SnapshotClients(bool readyOnly) {
  std::vector<ZvLinkPeerPtr> out;
  std::lock_guard<std::mutex> g(_lock);
  out.reserve(_clients.size());
  for (auto& [conn, peer] : _clients) {
    if (!readyOnly || peer->info.ready) out.push_back(peer);
  }
  return out;
}

std::vector<std::pair<ZvLinkPeerPtr, ZvLinkPeerInfo>> ZvLink::SnapshotWithInfo() {
  std::vector<std::pair<ZvLinkPeerPtr, ZvLinkPeerInfo>> out;
  std::lock_guard<std::mutex> g(_lock);
  out.reserve(_clients.size());
  for (auto& [conn, peer] : _clients) out.emplace_back(peer, peer->info);
  return out;
}

ZvLinkPeerPtr ZvLink::ClientByPid(const std::string& id) {
  std::lock_guard<std::mutex> g(_lock);
  auto b = _byPid.find(id);
  if (b == _byPid.end()) return nullptr;
  auto it = _clients.find(b->second);
  return it == _clients.end() ? nullptr : it->second;
}

ZvLinkPeerInfo ZvLink::InfoOf(const ZvLinkPeerPtr& peer) {
  std::lock_guard<std::mutex> g(_lock);
  return peer->info;
}

Json ZvLink::ClientEntries(bool online) {
  Json list = Json::array();
  std::lock_guard<std::mutex> g(_lock);
  for (auto& [conn, peer] : _clients) {
    const ZvLinkPeerInfo& i = peer->info;
    if (!i.ready) continue;
    Json e = {{"conn", i.conn}, {"id", i.id}, {"name", i.name},         {"kind", i.kind},    {"ip", i.ip},
              {"w", i.w},       {"h", i.h},   {"echoPort", i.echoPort}, {"editor", i.editor}};
    if (online) e["online"] = true;
    e["rtt"] = 0;
    list.push_back(std::move(e));
  }
  return list;
}

void ZvLink::BroadcastClients() {
  Json msg = {{"t", ZvLinkMsg::kClients}, {"list", ClientEntries(true)}};
  std::string frame = ZvJson::Dump(msg);
  for (auto& peer : SnapshotClients(true)) peer->SendRaw(ZvFrameKind::kJson, frame);
}

void ZvLink::Register(const ZvLinkPeerPtr& peer, const ZvLinkPeerInfo& info) {
  std::lock_guard<std::mutex> g(_lock);
  ZvLinkPeerInfo& i = peer->info;
  if (!i.id.empty() && i.id != info.id) {
    auto prev = _byPid.find(i.id);
    if (prev != _byPid.end() && prev->second == peer->Conn()) _byPid.erase(prev);
  }
  i.id = info.id;
  i.name = info.name;
  i.kind = info.kind;
  i.w = info.w;
  i.h = info.h;
  i.echoPort = info.echoPort;
  i.editor = info.editor;
  i.ready = true;
  auto b = _byPid.find(i.id);
  if (b != _byPid.end() && b->second != peer->Conn()) {
    auto old = _clients.find(b->second);
    if (old != _clients.end()) old->second->Shutdown();
  }
  _byPid[i.id] = peer->Conn();
}
