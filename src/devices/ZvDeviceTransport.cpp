// Device transport: command bytes, one socket or request per call, bounded waits, "wol.txt".
#include "devices/ZvDeviceTransport.h"

#include <mutex>

#include "devices/detail/DevLog.h"
#include "devices/detail/DevText.h"
#include "model/ZvProject.h"
#include "platform/http/HttpClient.h"
#include "platform/net/Interfaces.h"
#include "platform/net/Tcp.h"
#include "platform/net/Udp.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"
#include "platform/text/Utf8.h"

using namespace zv_devices_detail;

namespace {

std::mutex& WolFileLock() {
  static std::mutex lock;
  return lock;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out += parts[i];
  }
  return out;
}

std::string JoinPorts(const std::vector<int>& ports) {
  std::vector<std::string> parts;
  for (int p : ports) parts.push_back(std::to_string(p));
  return Join(parts, ",");
}

ZvSendResult Fail(std::string error) {
  ZvSendResult r;
  r.error = std::move(error);
  return r;
}

ZvSendResult SendUdp(const ZvTarget& t, const std::string& bytes) {
  if (!ZvDeviceTransport::IsIpLiteral(t.ip)) return Fail("invalid IP address: " + t.ip);
  std::string err;
  platform::Socket sock = platform::UdpOpen(0, true, &err);
  if (!sock.Valid()) return Fail(err);
  int port = t.port > 1 ? t.port : 1;
  if (!platform::UdpSendTo(sock, t.ip, port, bytes, &err)) return Fail(err);
  ZvSendResult r;
  r.ok = true;
  platform::UdpPacket packet;
  if (platform::UdpRecvFrom(sock, ZvDeviceTransport::kUdpReplyMs, &packet, &err) == platform::IoStatus::Ok) {
    r.bytes = std::move(packet.data);
    r.text = ZvDeviceTransport::BytesToText(r.bytes);
  }
  return r;
}

ZvSendResult SendTcp(const ZvTarget& t, const std::string& bytes) {
  int port = t.port > 1 ? t.port : 1;
  platform::Result<platform::Socket> connected = platform::TcpConnect(t.ip, port, ZvDeviceTransport::kTcpConnectMs);
  if (!connected) return Fail(connected.Is(platform::ErrorKind::Timeout) ? "连接超时" : connected.Err().text);
  platform::Socket sock = std::move(connected).Value();
  std::string err;
  platform::SetNoDelay(sock, nullptr);  // the command leaves at once; a refusal is harmless
  if (platform::SendAll(sock, bytes, ZvDeviceTransport::kTcpSendMs, &err) != platform::IoStatus::Ok) return Fail(err);
  ZvSendResult r;
  r.ok = true;
  std::string buf(ZvDeviceTransport::kTcpReplyCap, '\0');
  size_t got = 0;
  auto st = platform::RecvSome(sock, buf.data(), buf.size(), ZvDeviceTransport::kTcpReplyMs, &got, &err);
  if (st == platform::IoStatus::Ok && got > 0) {
    buf.resize(got);
    r.bytes = std::move(buf);
    r.text = ZvDeviceTransport::BytesToText(r.bytes);
  }
  return r;
}

ZvSendResult SendHttp(const ZvTarget& t) {
  platform::HttpRequest req;
  req.url = ZvDeviceTransport::HttpAddress(t);
  req.timeoutMs = ZvDeviceTransport::kHttpMs;
  req.maxBodyBytes = ZvDeviceTransport::kHttpBodyCap;
  req.followRedirects = false;
  platform::HttpResponse res = platform::HttpFetch(req);
  if (!res.transferOk) return Fail(res.error);
  if (res.status >= 400) return Fail("HTTP " + std::to_string(res.status));
  ZvSendResult r;
  r.ok = true;
  r.text = ZvDeviceTransport::DecodeOwnedBody(std::move(res.body));
  r.bytes = r.text;
  return r;
}

void AppendWolRecord(const std::string& dir, const std::string& record) {
  if (dir.empty()) {  // never the working folder
    DevWarn("写 wol.txt 失败: no persistent data folder");
    return;
  }
  std::string path = platform::JoinPath(dir, "wol.txt");
  std::lock_guard lock(WolFileLock());
  // Capped like "run.txt": a file past the cap is deleted before the append.
  if (platform::FileSize(path) > ZvDeviceTransport::kWolFileCap) platform::RemoveFile(path);
  if (!platform::AppendFile(path, record)) DevWarn("写 wol.txt 失败: cannot append to " + path);
}

ZvSendResult SendWol(const ZvTarget& t, const std::string& persistentDir) {
  if (t.mac.empty()) return Fail("未配置 MAC");
  auto mac = ZvDeviceTransport::ParseMac(t.mac);
  if (!mac) return Fail("MAC 格式错误");
  std::string packet(6, '\xFF');
  for (int i = 0; i < 16; ++i) packet.append(reinterpret_cast<const char*>(mac->data()), 6);

  ZvDeviceTransport::WolReport rep;
  rep.mac = t.mac;
  rep.wolPort = t.wolPort;
  rep.destinations.push_back("255.255.255.255");
  std::string ip(TrimWhite(t.ip));
  rep.hasIp = !ip.empty();
  if (rep.hasIp) {
    if (ZvDeviceTransport::IsIpLiteral(ip))
      rep.destinations.push_back(ip);
    else
      DevWarn("WOL 目标 IP 格式不对，已忽略: " + ip);
  }
  if (t.wolPort == 0 || t.wolPort == 9)
    rep.ports = {9, 7};
  else
    rep.ports = {t.wolPort};

  std::string err;
  platform::Socket sock = platform::UdpOpen(0, false, &err);
  if (!sock.Valid()) return Fail("UDP 套接字打开失败: " + err);
  // Without the option the broadcast sends fail one by one; the unicast ones may still go out.
  if (!platform::UdpAllowBroadcast(sock, &err)) DevWarn("WOL 设置广播选项失败（忽略）: " + err);
  for (const auto& dest : rep.destinations) {
    for (int port : rep.ports) {
      std::string why;
      if (platform::UdpSendTo(sock, dest, port, packet, &why)) {
        ++rep.sent;
      } else {
        DevWarn("WOL 发送失败 " + dest + ":" + std::to_string(port) + " — " + why);
      }
    }
  }
  sock.Close();

  ZvSendResult r;
  r.text = ZvDeviceTransport::WolSummary(rep);
  DevInfo(r.text);
  std::vector<std::array<std::string, 3>> nics;
  for (const auto& n : platform::ListInterfaces())
    if (n.up && !n.ipv4.empty()) nics.push_back({n.name, n.ipv4, n.mask});
  std::string when = platform::FormatLocalTime(platform::GetClock().UtcMs(), "%m-%d %H:%M:%S");
  AppendWolRecord(persistentDir, ZvDeviceTransport::WolRecord(rep, when, nics));
  if (rep.sent == 0) {
    r.error = "一个魔术包都没发出去（网络不可用）";
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace

const ZvTarget* ZvDeviceTransport::FindTarget(const ZvProject* project, const std::string& id) {
  return project ? project->FindTarget(id) : nullptr;
}

std::string ZvDeviceTransport::ParseData(std::string_view data, std::string_view fmt) {
  if (!fmt.empty() && ToLowerAscii(fmt) == "hex") {
    std::string bytes;
    int high = -1;
    for (char c : data) {
      if (!IsHexDigit(c)) continue;
      if (high < 0) {
        high = HexValue(c);
      } else {
        bytes.push_back(char(high * 16 + HexValue(c)));
        high = -1;
      }
    }
    return bytes;  // a lone last digit is dropped
  }
  return std::string(data);
}

std::string ZvDeviceTransport::BytesToText(std::string_view bytes) {
  if (bytes.empty() || !platform::IsValidUtf8(bytes)) return {};
  return EscapeControlBytes(bytes);
}

std::optional<std::array<uint8_t, 6>> ZvDeviceTransport::ParseMac(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (IsHexDigit(c)) digits.push_back(c);
  if (digits.size() != 12) return std::nullopt;
  std::array<uint8_t, 6> mac{};
  for (size_t i = 0; i < 6; ++i) mac[i] = uint8_t(HexValue(digits[2 * i]) * 16 + HexValue(digits[2 * i + 1]));
  return mac;
}

bool ZvDeviceTransport::IsIpLiteral(std::string_view text) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t start = i;
    int value = 0;
    while (i < text.size() && IsAsciiDigit(text[i]) && i - start < 3) value = value * 10 + (text[i++] - '0');
    if (i == start || value > 255) return false;
    // "01" is refused, as the socket layer refuses it (elsewhere it would read as octal).
    if (i - start > 1 && text[start] == '0') return false;
    ++parts;
    if (i == text.size()) return parts == 4;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
}

std::string ZvDeviceTransport::HttpAddress(const ZvTarget& target) {
  std::string url = target.ip.rfind("http", 0) == 0 ? target.ip : "http://" + target.ip;
  if (target.port < 1) return url;
  // The port belongs to the host: after the authority, before any path, query or fragment.
  size_t scheme = url.find("://");
  size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = url.size();
  std::string_view authority = std::string_view(url).substr(hostStart, hostEnd - hostStart);
  std::string_view hostPort =
      authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
  size_t bracket = hostPort.rfind(']');
  size_t colon = hostPort.rfind(':');
  // An address that names its own port keeps it; a second port would make it no address at all.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) return url;
  url.insert(hostEnd, ":" + std::to_string(target.port));
  return url;
}

std::string ZvDeviceTransport::DecodeBody(std::string_view body) {
  auto starts = [&](std::string_view bom) { return body.substr(0, bom.size()) == bom; };
  auto utf32 = [&](bool little) {
    std::string out;
    for (size_t i = 4; i + 4 <= body.size(); i += 4) {
      auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(body[i + k])); };
      uint32_t cp =
          little ? (b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24) : (b(3) | b(2) << 8 | b(1) << 16 | b(0) << 24);
      platform::AppendUtf8(out, (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ? 0xFFFD : char32_t(cp));
    }
    if (body.size() % 4) platform::AppendUtf8(out, 0xFFFD);
    return out;
  };
  auto utf16 = [&](bool little) {
    std::u16string units;
    for (size_t i = 2; i + 2 <= body.size(); i += 2) {
      auto lo = static_cast<unsigned char>(body[i + (little ? 0 : 1)]);
      auto hi = static_cast<unsigned char>(body[i + (little ? 1 : 0)]);
      units.push_back(char16_t(lo | hi << 8));
    }
    std::string out = platform::FromUtf16(units);
    if (body.size() % 2) platform::AppendUtf8(out, 0xFFFD);
    return out;
  };
  if (starts("\xEF\xBB\xBF")) return platform::DecodeUtf8Lossy(body.substr(3));
  if (starts(std::string_view("\xFF\xFE\x00\x00", 4))) return utf32(true);
  if (starts(std::string_view("\x00\x00\xFE\xFF", 4))) return utf32(false);
  if (starts("\xFF\xFE")) return utf16(true);
  if (starts("\xFE\xFF")) return utf16(false);
  return platform::DecodeUtf8Lossy(body);
}

std::string ZvDeviceTransport::DecodeOwnedBody(std::string&& body) {
  if (body.empty()) return {};
  const auto first = static_cast<unsigned char>(body[0]);
  // Every byte-order mark starts with one of these bytes; such bodies take the full path.
  const bool mayHaveBom = first == 0xEF || first == 0xFF || first == 0xFE || first == 0x00;
  if (!mayHaveBom && platform::IsValidUtf8(body)) return std::move(body);
  return DecodeBody(std::string_view(body));
}

std::string ZvDeviceTransport::WolSummary(const WolReport& r) {
  return "魔术包已发送 " + r.mac + " → " + Join(r.destinations, " / ") + " 端口 " + JoinPorts(r.ports) + "（" +
         (r.ports.size() == 2 ? "自动" : "指定") + "）· 共 " + std::to_string(r.sent) + " 个包 / " +
         std::to_string(r.sent * 102) + " 字节" +
         (r.hasIp ? "（广播 + 目标 IP 各一份）" : "（只发广播 255.255.255.255，同参考代码）");
}

std::string ZvDeviceTransport::WolRecord(const WolReport& r, const std::string& localTime,
                                         const std::vector<std::array<std::string, 3>>& interfaces) {
  std::string out;
  out += "[" + localTime + "] 唤醒 " + r.mac + "\n";
  out += "  发送目标: " + Join(r.destinations, " / ") + "\n";
  out += "  端口: " + JoinPorts(r.ports) + "（" + (r.ports.size() == 2 ? "自动" : "指定") + "）  共发出 " +
         std::to_string(r.sent) + " 个包（1 轮）\n";
  out += "  唤醒端口设置: " + std::to_string(r.wolPort) + "（0/9 = 自动发 9 与 7；其它值 = 只发该端口）\n";
  out += std::string("  发送方式: ") +
         (r.hasIp ? "受限广播 255.255.255.255 + 目标 IP 各一份（只在目标 IP 上多补一份单播）"
                  : "**只发受限广播 255.255.255.255**（同现场参考代码）") +
         "\n";
  out += "  pad 本机网卡:\n";
  for (const auto& n : interfaces) out += "    " + n[0] + "  " + n[1] + "  掩码 " + n[2] + "\n";
  out += "  说明: 主路径是**受限广播 255.255.255.255**（与现场参考代码一致）；\n";
  out += "        它要求 pad 与目标机**同一网段**（跨网段 / AP 隔离时广播到不了）。\n";
  out += "\n";
  return out;
}

ZvSendResult ZvDeviceTransport::SendToTarget(const ZvProject* project, const std::string& targetId,
                                             const std::string& data, const std::string& fmt,
                                             const std::string& persistentDir) {
  try {
    const ZvTarget* t = FindTarget(project, targetId);
    if (!t) return Fail("通讯库中没有该目标");
    std::string bytes = ParseData(data, fmt);
    std::string proto = ToLowerAscii(t->proto);  // the reader gives "udp" when the key is missing
    if (proto == "udp") return SendUdp(*t, bytes);
    if (proto == "tcp") return SendTcp(*t, bytes);
    if (proto == "http" || proto == "https") return SendHttp(*t);
    if (proto == "wol") return SendWol(*t, persistentDir);
    return Fail("不支持的协议: " + proto);
  } catch (const std::exception& e) {
    return Fail(e.what());
  } catch (...) {
    return Fail("unknown failure");
  }
}
