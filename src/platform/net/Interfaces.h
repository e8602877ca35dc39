// The device's network interfaces with their IPv4 addresses.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct NetInterface {
  std::string name, ipv4, mask;
  bool up = false, loopback = false, wireless = false;
};

// In the order the system lists them, one entry per IPv4 address (an interface with several
// addresses appears once for each, in order); an interface without an IPv4 address appears once
// with empty address and mask. Wireless: the system marks the interface as wireless
// (/sys/class/net/<name>/wireless or /phy80211 exists) or its name begins with "wl" or "wlan".
// Empty when the system cannot list interfaces.
std::vector<NetInterface> ListInterfaces();

// The wireless rule above, for one interface name (an alias "wlan0:1" counts as "wlan0").
bool IsWirelessInterface(const std::string& name);

}  // namespace platform
