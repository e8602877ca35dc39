// Whether the device is on a Wi-Fi network, from its network interfaces; the answer is replaceable in tests.
#pragma once

#include <functional>
#include <vector>

#include "platform/net/Interfaces.h"

namespace platform {

// True when an active network of the device uses Wi-Fi: a wireless interface that is up and has an
// IPv4 address. False without one, or when the interfaces cannot be listed. May block briefly on
// the system's interface list; callers ask at most about once a second.
bool AnyNetworkUsesWifi();

// The rule above for a given interface list.
bool AnyNetworkUsesWifi(const std::vector<NetInterface>& interfaces);

// Tests: every later AnyNetworkUsesWifi() call returns answer() instead of asking the system; an
// empty function restores the system's answer. Thread-safe.
void SetWifiAnswerForTests(std::function<bool()> answer);

}  // namespace platform
