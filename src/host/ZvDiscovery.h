// Discovery: answers the editor's UDP probe and sends a beacon every 3 seconds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Socket.h"

class ZvLinkHost;
namespace platform {
struct NetInterface;
}

class ZvDiscovery {
 public:
  struct Config {
    int port = 24690;        // probe port, bound again after a receive error
    int beaconPort = 24694;  // where beacons go
    std::string broadcastIp = "255.255.255.255";
    int beaconEveryMs = 3000;
    int rebuildPauseMs = 1000;
    std::function<std::string()> localIp;  // empty: LocalIp()
  };

  ZvDiscovery(ZvLinkHost& host, Config config);
  explicit ZvDiscovery(ZvLinkHost& host);
  ~ZvDiscovery();
  ZvDiscovery(const ZvDiscovery&) = delete;
  ZvDiscovery& operator=(const ZvDiscovery&) = delete;

  // Takes the discovery socket and starts the discovery and beacon threads. A socket that is not
  // bound, or not valid, fails its first receive, so the loop rebuilds it.
  void Start(platform::Socket udp);
  // Ends both threads and joins them; the socket is never rebuilt after this.
  void Stop();

  // Compact JSON description of the host sent in replies and beacons.
  std::string DiscoveryJson();
  std::string ProjectName();
  // One beacon to the broadcast address and to a.b.c.255 of the announced address.
  bool SendBeaconOnce(std::string* err);

  // The IPv4 address announced: the first one not in 127.* of the interfaces that are up.
  static std::string LocalIp();
  static std::string LocalIpOf(const std::vector<platform::NetInterface>& interfaces);
  // Counter of rebuilt sockets (tests).
  int Rebuilds() const { return _rebuilds.load(); }

 private:
  void UdpLoop();
  void BeaconLoop();
  std::string AnnouncedIp();
  // Waits up to ms unless Stop comes first; false once stopped.
  bool WaitFor(int ms);

  ZvLinkHost& _host;
  Config _config;
  std::atomic<bool> _running{false};
  std::atomic<int> _rebuilds{0};

  std::mutex _udpLock;  // guards replacing _udp against Stop
  platform::Socket _udp;
  bool _stopped = false;

  std::mutex _waitLock;
  std::condition_variable _waitCv;

  std::thread _udpThread;
  std::thread _beaconThread;
};
