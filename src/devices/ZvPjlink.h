// Projector power over PJLink class 1: one short TCP exchange per call, optional MD5 login.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/Result.h"

namespace platform {
class Socket;
}

// Every call blocks its (pool) thread for at most connect + greeting + reply limits and never
// throws; a failure comes back with its kind and a Chinese text, and with the reply line in its
// `reply` when one came. Nothing here logs, so the password stays out of every log line.
class ZvPjlink {
 public:
  static constexpr int kPort = 4352;
  static constexpr int kConnectMs = 1500;
  static constexpr int kGreetingMs = 600;
  static constexpr int kReplyMs = 1500;
  static constexpr int kSendMs = 1500;
  static constexpr size_t kReadChunk = 512;
  // A longer line is refused and text without a line end past this is dropped: a peer that never
  // sends CR cannot grow memory.
  static constexpr size_t kMaxLineBytes = 4096;

  // One command (without CR) and its reply line. Fails with the connection's kind when no
  // connection came, Closed when the command could not be written, Timeout when no line came
  // back, Rejected for the projector's own error line.
  static platform::Result<std::string> PjSession(const std::string& ip, const std::string& pwd,
                                                 const std::string& baseCmd);
  // Power on or off: the reply line. Beyond the session's failures: BadReply for a line without
  // "=", Rejected for an error code or a state that contradicts the command.
  static platform::Result<std::string> PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on);
  // 0 off, 1 on, 2 cooling, 3 warming up. Beyond the session's failures: BadReply for a line
  // without "=" or without a state, Rejected for an error code.
  static platform::Result<int> PjlinkQueryPower(const std::string& ip, const std::string& pwd);

  // One line ended by CR or LF (a pair of line-end characters ends one line), read through
  // *carry within timeoutMs; none on time-out, end of stream, failure or an over-long line.
  static std::optional<std::string> ReadPjLine(platform::Socket& stream, std::string* carry, int timeoutMs);
  // MD5 of the bytes as 32 lower-case hex digits.
  static std::string Md5Hex(std::string_view text);
  // The Chinese text of a projector error code ("ERR1" ... "ERRA", others generic).
  static std::string PjErrText(std::string_view code);
};
