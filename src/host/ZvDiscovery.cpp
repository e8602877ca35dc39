// Discovery: the probe answer loop with its socket recovery, the beacon loop and the description.
#include "host/ZvDiscovery.h"

#include "host/ZvLinkHost.h"
#include "host/ZvLinkMessages.h"
#include "host/ZvProto.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/net/Interfaces.h"
#include "platform/net/Udp.h"

namespace {
// The receive waits this long at most, so a lost wake-up can never keep the loop alive.
constexpr int kRecvSliceMs = 1000;
}  // namespace

ZvDiscovery::ZvDiscovery(ZvLinkHost& host, Config config) : _host(host), _config(std::move(config)) {}
ZvDiscovery::ZvDiscovery(ZvLinkHost& host) : ZvDiscovery(host, Config{}) {}

ZvDiscovery::~ZvDiscovery() { Stop(); }

// Has an effect only while the loops are not running and Stop has not been called; otherwise the
// socket passed in is dropped. The socket is in place before either thread exists, so UdpLoop
// finds it on its first pass.
void ZvDiscovery::Start(platform::Socket udp) {
  {
    std::lock_guard<std::mutex> g(_udpLock);
    if (_stopped || _running.load()) return;
    _udp = std::move(udp);
  }
  _running = true;
  _udpThread = std::thread([this] { UdpLoop(); });
  _beaconThread = std::thread([this] { BeaconLoop(); });
}

// The order matters: the flags change first, the shutdown then ends a receive in progress, the
// notify ends a pause, and the close comes after both joins, so UdpLoop does not work on a closed
// socket. A second call returns at once, which lets the destructor follow an explicit Stop.
void ZvDiscovery::Stop() {
  {
    std::lock_guard<std::mutex> g(_udpLock);
    if (_stopped) return;
    _stopped = true;
    _running = false;
    _udp.Shutdown();
  }
  { std::lock_guard<std::mutex> g(_waitLock); }
  // Taking and releasing _waitLock first closes the gap between a waiter's check of _running and
  // its sleep. Without it the notify could fall into that gap, and Stop would wait out the whole
  // beacon interval.
  _waitCv.notify_all();
  if (_udpThread.joinable()) _udpThread.join();
  if (_beaconThread.joinable()) _beaconThread.join();
  std::lock_guard<std::mutex> g(_udpLock);
  _udp.Close();
}

bool ZvDiscovery::WaitFor(int ms) {
  std::unique_lock<std::mutex> g(_waitLock);
  _waitCv.wait_for(g, std::chrono::milliseconds(ms), [&] { return !_running.load(); });
  return _running.load();
}

void ZvDiscovery::UdpLoop() {
  const std::string probe(ZvProto::DiscoverProbe);
  while (_running.load()) {
    platform::UdpPacket pkt;
    std::string err;
    platform::IoStatus st;
    if (_udp.Valid() && _udp.LocalPort() <= 0) {
      st = platform::IoStatus::Error;  // its bind failed: it would wait for datagrams forever
      err = "socket not bound";
    } else {
      st = platform::UdpRecvFrom(_udp, kRecvSliceMs, &pkt, &err);
    }
    // The shutdown in Stop also makes the receive return, so _running is checked before the
    // status; otherwise an ordinary stop would be logged as a receive error.
    if (!_running.load()) break;
    if (st == platform::IoStatus::Timeout) continue;
    if (st != platform::IoStatus::Ok) {
      if (err.empty()) err = "接收失败";
      _host.LogWarning("UDP 发现接收异常：" + err + " ⇒ 重建套接字后继续");
      // The pause keeps a lasting error from spinning the loop: with 1000 ms it makes about one
      // attempt, and one warning, per second.
      if (!WaitFor(_config.rebuildPauseMs)) break;
      std::string openErr;
      platform::Socket fresh = platform::UdpOpen(_config.port, false, &openErr);
      {
        std::lock_guard<std::mutex> g(_udpLock);
        // Stop may have come during the pause or the open. Leaving here lets fresh close itself
        // instead of replacing the socket Stop has already shut down.
        if (_stopped) break;  // never rebuilt after Stop
        _udp.Close();
        _udp = std::move(fresh);
      }
      // Counts failed openings too. The invalid socket then fails the next receive, which leads
      // back here after another pause.
      _rebuilds.fetch_add(1);
      if (_udp.Valid()) {
        _host.LogLine("UDP 发现套接字已重建");
      } else {
        _host.LogWarning("UDP 发现套接字重建失败：" + openErr);
      }
      continue;
    }
    if (pkt.data.empty()) continue;
    // Only the start has to match, so a probe with further text behind it is answered as well; a
    // datagram shorter than the probe is not.
    if (pkt.data.compare(0, probe.size(), probe) != 0) continue;
    std::string reply = std::string(ZvProto::DiscoverReply) + std::string(ZvProto::DiscoverSeparator) + DiscoveryJson();
    std::string sendErr;
    platform::UdpSendTo(_udp, pkt.fromIp, pkt.fromPort, reply, &sendErr);
  }
}

// Sends before it waits, so the first beacon goes out as soon as the thread runs.
void ZvDiscovery::BeaconLoop() {
  while (_running.load()) {
    std::string err;
    if (!SendBeaconOnce(&err)) _host.LogWarning("beacon 发送失败：" + err);
    if (!WaitFor(_config.beaconEveryMs)) break;
  }
}

// Returns false only when no socket could be opened; failures of the two sends are ignored. Each
// beacon opens its own socket and leaves _udp to the receive loop.
bool ZvDiscovery::SendBeaconOnce(std::string* err) {
  std::string payload =
      std::string(ZvProto::DiscoverBeacon) + std::string(ZvProto::DiscoverSeparator) + DiscoveryJson();
  platform::Socket s = platform::UdpOpen(0, true, err);
  if (!s.Valid()) return false;
  std::string ignored;
  platform::UdpSendTo(s, _config.broadcastIp, _config.beaconPort, payload, &ignored);
  std::string ip = AnnouncedIp();
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = ip.find('.', start);
    parts.push_back(ip.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() == 4) {
    std::string net = parts[0] + "." + parts[1] + "." + parts[2] + ".255";
    platform::UdpSendTo(s, net, _config.beaconPort, payload, &ignored);
  }
  s.Close();
  return true;
}

std::string ZvDiscovery::AnnouncedIp() { return _config.localIp ? _config.localIp() : LocalIp(); }

std::string ZvDiscovery::ProjectName() {
  auto p = _host.CurrentProject();
  return p ? p->name : std::string();
}

// Built anew for each reply and beacon, so a changed address or project name shows in the next
// one.
std::string ZvDiscovery::DiscoveryJson() {
  Json d = {{"name", _host.HostName()},      {"ip", AnnouncedIp()},           {"port", ZvProto::PortControl},
            {"echoPort", ZvProto::PortEcho}, {"protoVer", ZvProto::ProtoVer}, {"kind", ZvLinkMsg::kKind},
            {"project", ProjectName()}};
  return ZvJson::Dump(d);
}

// Takes the first match in list order and falls back to loopback, so the result is never empty.
std::string ZvDiscovery::LocalIpOf(const std::vector<platform::NetInterface>& interfaces) {
  for (const auto& i : interfaces) {
    if (!i.up || i.ipv4.empty()) continue;
    if (i.ipv4.rfind("127.", 0) == 0) continue;
    return i.ipv4;
  }
  return "127.0.0.1";
}

std::string ZvDiscovery::LocalIp() { return LocalIpOf(platform::ListInterfaces()); }
