// The one device exchange per call, by the target's protocol: UDP, TCP, HTTP(S) or Wake-on-LAN.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ZvProject;
struct ZvTarget;

// ok: the command went out (not that a reply came). bytes: the reply bytes, empty when none came.
struct ZvSendResult {
  bool ok = false;
  std::string text;
  std::string bytes;
  std::string error;
};

class ZvDeviceTransport {
 public:
  static constexpr int kUdpReplyMs = 600;
  static constexpr int kTcpConnectMs = 1500;
  static constexpr int kTcpReplyMs = 400;
  static constexpr int kTcpSendMs = 1500;
  static constexpr size_t kTcpReplyCap = 8192;
  static constexpr int kHttpMs = 2500;
  static constexpr size_t kHttpBodyCap = 16777216;
  static constexpr int64_t kWolFileCap = 524288;

  // Blocking; runs on a worker. Never throws; failures come back as ok false with error set.
  // persistentDir is the folder of "wol.txt".
  static ZvSendResult SendToTarget(const ZvProject* project, const std::string& targetId, const std::string& data,
                                   const std::string& fmt, const std::string& persistentDir);

  static const ZvTarget* FindTarget(const ZvProject* project, const std::string& id);
  static std::string ParseData(std::string_view data, std::string_view fmt);
  static std::string BytesToText(std::string_view bytes);
  static std::optional<std::array<uint8_t, 6>> ParseMac(std::string_view text);
  // An IPv4 address literal in dotted form ("a.b.c.d", each part 0-255).
  static bool IsIpLiteral(std::string_view text);
  // The address an HTTP or HTTPS target is fetched at.
  static std::string HttpAddress(const ZvTarget& target);
  // A reply body as text: the encoding from a byte-order mark, UTF-8 otherwise (bad bytes U+FFFD).
  static std::string DecodeBody(std::string_view body);
  // The same, taking over the bytes when they are already plain UTF-8 (a 16 MiB body is not
  // copied once more).
  static std::string DecodeOwnedBody(std::string&& body);

  // What a Wake-on-LAN send did, for the summary and the "wol.txt" record.
  struct WolReport {
    std::string mac;  // as written in the target
    std::vector<std::string> destinations;
    std::vector<int> ports;
    int wolPort = 0;
    int sent = 0;
    bool hasIp = false;  // the trimmed ip was not empty (even when ignored)
  };
  static std::string WolSummary(const WolReport& report);
  // The record lines; interfaces are (name, address, mask) of the up interfaces.
  static std::string WolRecord(const WolReport& report, const std::string& localTime,
                               const std::vector<std::array<std::string, 3>>& interfaces);
};
