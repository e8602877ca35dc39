// Lists network interfaces through getifaddrs and tells wireless ones apart.
#include "platform/net/Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <unordered_map>

namespace platform {
namespace {

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string AddressText(const sockaddr* addr) {
  if (!addr || addr->sa_family != AF_INET) return {};
  char text[INET_ADDRSTRLEN] = {};
  const auto* in = reinterpret_cast<const sockaddr_in*>(addr);
  return ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? std::string(text) : std::string();
}

}  // namespace

bool IsWirelessInterface(const std::string& name) {
  std::string base = name.substr(0, name.find(':'));
  if (base.empty() || base == "." || base == ".." || base.find('/') != std::string::npos) return false;
  if (base.rfind("wl", 0) == 0) return true;  // wlan0, wlp2s0, wlx...
  std::string sys = "/sys/class/net/" + base;
  return PathExists(sys + "/wireless") || PathExists(sys + "/phy80211");
}

std::vector<NetInterface> ListInterfaces() {
  std::vector<NetInterface> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  // Interfaces in first-seen order; each gets its IPv4 entries, or one bare entry.
  std::vector<std::string> order;
  std::unordered_map<std::string, NetInterface> bare;
  std::unordered_map<std::string, std::vector<NetInterface>> withIpv4;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    if (!it->ifa_name) continue;
    std::string name = it->ifa_name;
    if (!bare.count(name)) {
      NetInterface base;
      base.name = name;
      base.up = (it->ifa_flags & IFF_UP) != 0;
      base.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
      base.wireless = IsWirelessInterface(name);
      bare.emplace(name, base);
      order.push_back(name);
    }
    if (it->ifa_addr && it->ifa_addr->sa_family == AF_INET) {
      NetInterface entry = bare[name];
      entry.up = (it->ifa_flags & IFF_UP) != 0;
      entry.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
      entry.ipv4 = AddressText(it->ifa_addr);
      entry.mask = AddressText(it->ifa_netmask);
      withIpv4[name].push_back(std::move(entry));
    }
  }
  ::freeifaddrs(list);
  for (const auto& name : order) {
    auto found = withIpv4.find(name);
    if (found == withIpv4.end()) {
      out.push_back(bare[name]);
    } else {
      for (auto& entry : found->second) out.push_back(std::move(entry));
    }
  }
  return out;
}

}  // namespace platform
