// PJLink class 1 client: greeting, MD5 prefix, one command line, its reply line, error texts.
#include "devices/ZvPjlink.h"

#include <openssl/evp.h>

#include <chrono>

#include "devices/detail/DevText.h"
#include "platform/net/Tcp.h"

using namespace zv_devices_detail;

namespace {

using SteadyClock = std::chrono::steady_clock;

bool StartsWithPjlink(std::string_view s) {
  static constexpr std::string_view kWord = "PJLINK";
  if (s.size() < kWord.size()) return false;
  for (size_t i = 0; i < kWord.size(); ++i)
    if (AsciiUpper(s[i]) != kWord[i]) return false;
  return true;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The random of a "PJLINK 1 <random>" greeting; empty for "PJLINK 0" and a bare "PJLINK".
std::string GreetingRandom(std::string_view greeting) {
  std::string_view rest = greeting.size() > 7 ? TrimWhite(greeting.substr(7)) : std::string_view();
  size_t blank = rest.find_first_of(" \t");
  if (blank == std::string_view::npos) return {};
  return std::string(TrimWhite(rest.substr(blank + 1)));
}

}  // namespace

std::optional<std::string> ZvPjlink::ReadPjLine(platform::Socket& stream, std::string* carry, int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[kReadChunk];
  for (;;) {
    size_t end = 0;
    while (end < carry->size() && !IsLineEnd((*carry)[end])) ++end;
    if (end < carry->size()) {
      size_t next = end + 1;
      if (next < carry->size() && IsLineEnd((*carry)[next])) ++next;
      // A line past the bound is refused even when its end came in the same read that crossed
      // the bound, so what is accepted never depends on how the bytes were split.
      std::optional<std::string> line;
      if (end <= kMaxLineBytes) line = carry->substr(0, end);
      carry->erase(0, next);
      return line;
    }
    if (carry->size() > kMaxLineBytes) {
      carry->clear();  // no line will come of it; keep memory bounded
      return std::nullopt;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return std::nullopt;
    size_t got = 0;
    std::string err;
    if (platform::RecvSome(stream, buf, sizeof buf, static_cast<int>(left), &got, &err) != platform::IoStatus::Ok ||
        got == 0)
      return std::nullopt;
    for (size_t i = 0; i < got; ++i) {
      auto u = static_cast<unsigned char>(buf[i]);
      carry->push_back(u > 127 ? '?' : buf[i]);
    }
  }
}

std::string ZvPjlink::Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr) != 1) len = 0;
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

std::string ZvPjlink::PjErrText(std::string_view code) {
  if (code == "ERR1") return "投影机不支持该命令（ERR1，可能不是 Class 1 设备）";
  if (code == "ERR2") return "投影机拒绝了该参数（ERR2：当前状态不接受，如已经是该状态）";
  if (code == "ERR3") return "投影机忙（ERR3：正在冷却/预热）";
  if (code == "ERR4") return "投影机执行失败（ERR4：设备内部错误）";
  if (code == "ERRA") return "认证失败（ERRA：密码不对，或设备设了密码但这里没填）";
  return "投影机返回错误：" + std::string(code);
}

platform::Result<std::string> ZvPjlink::PjSession(const std::string& ip, const std::string& pwd,
                                                  const std::string& baseCmd) {
  using platform::ErrorKind;
  platform::Result<platform::Socket> connected = platform::TcpConnect(ip, kPort, kConnectMs);
  if (!connected) {
    const platform::Error& e = connected.Err();
    bool late = e.kind == ErrorKind::Timeout;
    return platform::Fail(e.kind, "连不上投影机 " + ip + ":4352（" + (late ? std::string("连接超时") : e.text) + "）");
  }
  platform::Socket sock = std::move(connected).Value();
  platform::SetNoDelay(sock, nullptr);  // the command leaves at once; a refusal is harmless
  std::string carry;
  std::string random;
  std::optional<std::string> greeting = ReadPjLine(sock, &carry, kGreetingMs);
  if (greeting && StartsWithPjlink(*greeting)) {
    random = GreetingRandom(*greeting);
  } else if (greeting && !greeting->empty()) {
    carry = *greeting + "\r" + carry;  // no greeting: that line is the reply
  }

  std::string line = baseCmd;
  if (!random.empty() && !pwd.empty()) line = Md5Hex(random + pwd) + baseCmd;
  line += '\r';
  std::string err;
  if (platform::SendAll(sock, line, kSendMs, &err) != platform::IoStatus::Ok)
    return platform::Fail(ErrorKind::Closed, "命令发送失败（连接已断）");

  std::string reply = ReadPjLine(sock, &carry, kReplyMs).value_or("");
  if (reply.empty()) return platform::Fail(ErrorKind::Timeout, "等不到应答（确认 " + ip + " 是投影机、网络控制已开）");
  if (StartsWithPjlink(reply)) {  // the projector's own error line, such as PJLINK ERRA
    std::string code = reply.size() < 8 ? std::string("ERR?") : UpperAscii(std::string_view(reply).substr(7));
    return platform::Fail(ErrorKind::Rejected, PjErrText(code), std::move(reply));
  }
  return reply;
}

platform::Result<std::string> ZvPjlink::PjlinkSetPower(const std::string& ip, const std::string& pwd, bool on) {
  using platform::ErrorKind;
  platform::Result<std::string> session = PjSession(ip, pwd, on ? "%1POWR 1" : "%1POWR 0");
  if (!session) return session;
  std::string reply = std::move(session).Value();
  size_t eq = reply.find('=');
  if (eq == std::string::npos) return platform::Fail(ErrorKind::BadReply, "应答格式不认识：" + reply, reply);
  std::string value = reply.substr(eq + 1);
  if (value == "OK") return reply;
  if (value.rfind("ERR", 0) == 0) return platform::Fail(ErrorKind::Rejected, PjErrText(value), reply);
  if ((value == "1") != on)  // off accepts any state but on; on accepts only 1
    return platform::Fail(ErrorKind::Rejected, "投影机回状态 " + value + "（命令未生效）", reply);
  return reply;
}

platform::Result<int> ZvPjlink::PjlinkQueryPower(const std::string& ip, const std::string& pwd) {
  using platform::ErrorKind;
  platform::Result<std::string> session = PjSession(ip, pwd, "%1POWR ?");
  if (!session) return session.Err();
  const std::string& reply = *session;
  size_t eq = reply.find('=');
  if (eq == std::string::npos) return platform::Fail(ErrorKind::BadReply, "应答格式不认识：" + reply, reply);
  std::string value = reply.substr(eq + 1);
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') return value[0] - '0';
  if (value.rfind("ERR", 0) == 0) return platform::Fail(ErrorKind::Rejected, PjErrText(value), reply);
  return platform::Fail(ErrorKind::BadReply, "查询没回状态值：" + value, reply);
}
