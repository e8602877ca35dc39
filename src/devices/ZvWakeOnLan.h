// Wake-on-LAN of the "sysctl" action: magic packets to UDP 9090 of the broadcast and the PC.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZvDeviceHost;

// Unlike the "wol" target protocol of the transport, this sends to port 9090 only, adds the
// subnet broadcast of the given address and writes no "wol.txt". Reports only through log lines.
class ZvWakeOnLan {
 public:
  static constexpr int kPort = 9090;
  static constexpr size_t kPacketBytes = 102;

  // Sends the packets and logs what went where; lines start with tag. Any thread; never throws.
  static void WakeOnLan(ZvDeviceHost& host, const std::string& mac, const std::string& ip, const std::string& tag);

  // 6 bytes 0xFF, then the MAC 16 times.
  static std::string MagicPacket(const std::array<uint8_t, 6>& mac);
  // 255.255.255.255, then the trimmed address when it parses, then its a.b.c.255 when it is
  // IPv4 and its last byte is neither 0 nor 255. *ignored: an address was given but did not parse.
  static std::vector<std::string> Destinations(std::string_view ip, bool* ignored);
};
