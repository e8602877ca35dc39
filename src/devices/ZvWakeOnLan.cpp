// Magic packets to UDP 9090 of 255.255.255.255, the given address and its /24 broadcast.
#include "devices/ZvWakeOnLan.h"

#include <arpa/inet.h>

#include <exception>

#include "devices/ZvDeviceHost.h"
#include "devices/ZvDeviceTransport.h"
#include "devices/detail/DevLog.h"
#include "devices/detail/DevText.h"
#include "platform/net/Udp.h"

using namespace zv_devices_detail;

namespace {

bool IsIpv6Literal(const std::string& text) {
  unsigned char buf[16];
  return ::inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

}  // namespace

std::string ZvWakeOnLan::MagicPacket(const std::array<uint8_t, 6>& mac) {
  std::string packet(6, '\xFF');
  for (int i = 0; i < 16; ++i) packet.append(reinterpret_cast<const char*>(mac.data()), mac.size());
  return packet;
}

std::vector<std::string> ZvWakeOnLan::Destinations(std::string_view ip, bool* ignored) {
  std::vector<std::string> out{"255.255.255.255"};
  if (ignored) *ignored = false;
  if (ip.empty()) return out;
  std::string trimmed(TrimWhite(ip));
  if (ZvDeviceTransport::IsIpLiteral(trimmed)) {
    out.push_back(trimmed);
    size_t dot = trimmed.rfind('.');
    std::string last = trimmed.substr(dot + 1);
    int value = std::stoi(last);  // a literal's part: 0..255 digits
    if (value != 0 && value != 255) out.push_back(trimmed.substr(0, dot + 1) + "255");
  } else if (IsIpv6Literal(trimmed)) {
    out.push_back(trimmed);
  } else if (ignored) {
    *ignored = true;
  }
  return out;
}

void ZvWakeOnLan::WakeOnLan(ZvDeviceHost& host, const std::string& mac, const std::string& ip, const std::string& tag) {
  try {
    auto bytes = ZvDeviceTransport::ParseMac(mac);
    if (!bytes) {
      DevWarn(tag + "：MAC 格式错误 " + mac);
      return;
    }
    std::string packet = MagicPacket(*bytes);
    bool ignored = false;
    std::vector<std::string> destinations = Destinations(ip, &ignored);
    if (ignored) DevWarn(tag + "：目标 IP 格式不对，已忽略 " + ip);

    std::string err;
    platform::Socket sock = platform::UdpOpen(0, false, &err);
    if (!sock.Valid()) {
      DevWarn(tag + "失败: " + err);
      return;
    }
    if (!platform::UdpAllowBroadcast(sock, &err)) DevWarn(tag + "：设置广播选项失败（忽略） " + err);
    std::string sent;
    for (const auto& dest : destinations) {
      std::string why;
      if (platform::UdpSendTo(sock, dest, kPort, packet, &why)) {
        if (!sent.empty()) sent += " / ";
        sent += dest;
      } else {
        DevWarn(tag + "：发往 " + dest + " 失败 " + why);
      }
    }
    host.LogLine(tag + "已发送 " + mac + " → " + sent + " 端口 9090");
  } catch (const std::exception& e) {
    DevWarn(tag + "失败: " + e.what());
  }
}
