// PC agent exchange on TCP 24693 with the link's frame layout, and the operation names.
#include "devices/ZvSysCtl.h"

#include <algorithm>

#include "model/ZvJson.h"
#include "platform/net/FrameCodec.h"
#include "platform/net/Tcp.h"

namespace {

constexpr uint8_t kCommandKind = 1;

}  // namespace

const std::vector<std::string> ZvSysCtl::kSysOps(kAgentOps.begin(), kAgentOps.end());

std::string ZvSysCtl::SysOpName(const std::string& op) {
  if (op == "shutdown") return "关机";
  if (op == "restart") return "重启";
  if (op == "volup") return "音量 +";
  if (op == "voldown") return "音量 -";
  if (op == "mutetoggle") return "静音切换";
  if (op == "mute") return "静音";
  if (op == "unmute") return "取消静音";
  if (op == "wake") return "开机 / 唤醒";
  return "（未选择操作）";
}

std::string ZvSysCtl::CommandPayload(const std::string& op, int step) {
  step = std::clamp(step, kMinStep, kMaxStep);
  // op is one of kSysOps (plain lower-case words), so it needs no escaping.
  return R"({"t":"sys.cmd","op":")" + op + R"(","step":)" + std::to_string(step) + "}";
}

bool ZvSysCtl::ReadFull(platform::Socket& stream, char* buf, size_t n, int timeoutMs) {
  if (timeoutMs <= 0) return n == 0;
  std::string err;
  return platform::RecvExact(stream, buf, n, timeoutMs, &err) == platform::IoStatus::Ok;
}

platform::Result<std::string> ZvSysCtl::SysCtlSend(const std::string& ip, const std::string& op, int step) {
  using platform::ErrorKind;
  using platform::Fail;
  if (ip.empty()) return Fail(ErrorKind::Invalid, "未填目标 IP");
  if (std::find(kAgentOps.begin(), kAgentOps.end(), op) == kAgentOps.end())
    return Fail(ErrorKind::Invalid, "未选择操作");
  std::string payload = CommandPayload(op, step);

  platform::Result<platform::Socket> connected = platform::TcpConnect(ip, kPort, kConnectMs);
  if (!connected) {
    const platform::Error& e = connected.Err();
    if (e.kind == ErrorKind::Timeout) return Fail(e.kind, "连不上 " + ip + ":24693（超时）");
    return Fail(e.kind, "连不上 " + ip + ":24693（目标机上没跑被控端？" + e.text + "）");
  }
  platform::Socket sock = std::move(connected).Value();
  platform::SetNoDelay(sock, nullptr);  // the command leaves at once; a refusal is harmless
  std::string err;
  if (platform::SendFrame(sock, kCommandKind, payload, kSendMs, &err) != platform::IoStatus::Ok)
    return Fail(ErrorKind::Closed, "发送失败（连接已断）");

  char header[platform::kFrameHeaderSize];
  if (!ReadFull(sock, header, sizeof header, kReadMs)) return Fail(ErrorKind::Timeout, "目标机没回执（超时）");
  platform::FrameHeader h = platform::DecodeFrameHeader(header);  // the kind is not examined
  if (h.length == 0 || h.length > kMaxAckBytes) return Fail(ErrorKind::BadReply, "回执长度非法");
  std::string body(h.length, '\0');
  if (!ReadFull(sock, body.data(), body.size(), kReadMs)) return Fail(ErrorKind::Timeout, "回执不完整（超时）");

  std::optional<Json> ack = ZvJson::Parse(body, nullptr);  // bad UTF-8 bytes read as U+FFFD
  if (!ack || !ack->is_object()) return Fail(ErrorKind::BadReply, "回执不是合法 JSON", body);
  auto t = ack->find("t");
  if (t == ack->end() || !t->is_string() || t->get<std::string>() != "sys.ack")
    return Fail(ErrorKind::BadReply, "回执类型不对", body);
  auto ok = ack->find("ok");
  auto msg = ack->find("msg");
  // An agent that writes "ok" or "msg" as another type is not understood: an error, never a
  // guess that the operation was carried out.
  if ((ok != ack->end() && !ok->is_boolean()) || (msg != ack->end() && !msg->is_string()))
    return Fail(ErrorKind::BadReply, "回执字段类型不对（ok 应为布尔，msg 应为文本）", body);
  std::string text = msg != ack->end() ? msg->get<std::string>() : std::string();
  if (ok != ack->end() && ok->get<bool>()) return text;
  return Fail(ErrorKind::Rejected, text.empty() ? std::string("被控端拒绝了这条操作") : text, body);
}
