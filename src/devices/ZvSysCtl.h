// The PC agent's system control: one framed "sys.cmd" out, one framed "sys.ack" back.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/Result.h"

namespace platform {
class Socket;
}

// Independent of host state: every call has its own socket and may run beside any other.
class ZvSysCtl {
 public:
  static constexpr int kPort = 24693;
  static constexpr int kConnectMs = 1500;
  static constexpr int kReadMs = 1500;
  static constexpr int kSendMs = 1500;
  static constexpr size_t kMaxAckBytes = 4096;
  static constexpr int kMinStep = 1;
  static constexpr int kMaxStep = 50;

  // The operations the agent carries out, in the editor's order ("wake" is not one of them).
  static constexpr std::array<std::string_view, 7> kAgentOps = {"shutdown",   "restart", "volup", "voldown",
                                                                "mutetoggle", "mute",    "unmute"};
  static const std::vector<std::string> kSysOps;  // the same words

  // The Chinese name of any operation, "wake" included, for the action's log line.
  static std::string SysOpName(const std::string& op);
  // One operation: the agent's message. Fails Invalid without an address or an agent operation,
  // with the connection's kind when no connection came, Closed when the command could not be
  // written, Timeout when the acknowledgement did not come whole, BadReply when it cannot be
  // understood, Rejected when the agent said no. Blocks at most kConnectMs + kSendMs +
  // 2 * kReadMs; never throws.
  static platform::Result<std::string> SysCtlSend(const std::string& ip, const std::string& op, int step);
  // The command payload: {"t":"sys.cmd","op":OP,"step":STEP}, step clamped to 1..50.
  static std::string CommandPayload(const std::string& op, int step);
  // True when exactly n bytes arrived within timeoutMs.
  static bool ReadFull(platform::Socket& stream, char* buf, size_t n, int timeoutMs);
};
