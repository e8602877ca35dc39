// The messages of the editor link: hello, heartbeat, events, project and asset transfer, state,
// tests, pushes and client lists.
#include "host/ZvLinkMessages.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "host/ZvDiscovery.h"
#include "host/ZvFrame.h"
#include "host/ZvLink.h"
#include "host/ZvLinkHost.h"
#include "host/ZvLinkPeer.h"
#include "host/ZvProto.h"
#include "model/ZvProject.h"
#include "platform/sys/Files.h"

namespace {

// Members are read by name with conversion: a number given as text is accepted; a value that
// cannot be converted fails the handler, which ends the connection.
const Json* Member(const Json& m, const char* key) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void Fault(const char* key) { throw ZvLinkFault{std::string("成员类型错误: ") + key}; }

std::string Text(const Json& m, const char* key, const std::string& def) {
  const Json* v = Member(m, key);
  if (!v) return def;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  if (v->is_number()) return ZvJson::Dump(*v);
  Fault(key);
}

std::optional<double> ParseNumber(const std::string& s) {
  double d = 0;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  if (b < e && *b == '+') ++b;
  auto r = std::from_chars(b, e, d);
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(d)) return std::nullopt;
  return d;
}

int64_t Int(const Json& m, const char* key, int64_t def, int64_t lo, int64_t hi) {
  const Json* v = Member(m, key);
  if (!v) return def;
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) Fault(key);
    return static_cast<int64_t>(u);
  }
  if (v->is_number_integer()) {
    int64_t i = v->get<int64_t>();
    if (i < lo || i > hi) Fault(key);
    return i;
  }
  std::optional<double> d;
  if (v->is_number_float()) d = v->get<double>();
  if (v->is_string()) d = ParseNumber(v->get<std::string>());
  if (!d || !std::isfinite(*d)) Fault(key);
  double r = std::round(*d);
  if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) Fault(key);
  return static_cast<int64_t>(r);
}

int Int32(const Json& m, const char* key, int def) {
  return static_cast<int>(Int(m, key, def, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t Int64(const Json& m, const char* key, int64_t def) {
  // Doubles represent integers exactly only up to 2^53; beyond, only integer JSON values are taken.
  return Int(m, key, def, std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::max() / 2);
}

double Float(const Json& m, const char* key, double def) {
  const Json* v = Member(m, key);
  if (!v) return def;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    if (auto d = ParseNumber(v->get<std::string>())) return *d;
  }
  Fault(key);
}

bool Bool(const Json& m, const char* key, bool def) {
  const Json* v = Member(m, key);
  if (!v) return def;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_string()) {
    std::string s = v->get<std::string>();
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
  }
  if (v->is_number()) return v->get<double>() != 0;
  Fault(key);
}

std::string NewClientId() {
  static std::mutex lock;
  static std::mt19937_64 rng{std::random_device{}()};
  uint64_t r;
  {
    std::lock_guard<std::mutex> g(lock);
    r = rng();
  }
  static const char* kHex = "0123456789abcdef";
  std::string id = "cli_";
  for (int i = 0; i < 8; ++i) id += kHex[(r >> (60 - 4 * i)) & 0xF];
  return id;
}

void Send(const std::shared_ptr<ZvLinkPeer>& peer, const Json& msg) {
  peer->SendRaw(ZvFrameKind::kJson, ZvJson::Dump(msg));
}

}  // namespace

ZvLinkMessages::ZvLinkMessages(ZvLink& link, ZvLinkHost& host) : _link(link), _host(host) {
  _store.assetsDir = [&host] { return host.AssetsDir(); };
  _store.logLine = [&host](const std::string& t) { host.LogLine(t); };
  _store.logWarning = [&host](const std::string& t) { host.LogWarning(t); };
}

Json ZvLinkMessages::StoredProject() {
  std::string text = _host.ProjectJsonText();
  if (text.empty()) return nullptr;
  std::string err;
  auto j = ZvJson::Parse(text, &err);
  if (!j || !j->is_object()) return nullptr;
  return std::move(*j);
}

void ZvLinkMessages::HandleJson(const PeerPtr& peer, std::string_view text) {
  std::string err;
  auto parsed = ZvJson::Parse(text, &err);
  if (!parsed || !parsed->is_object()) return;
  const Json& m = *parsed;
  const Json* tv = Member(m, "t");
  if (!tv || !tv->is_string()) return;
  const std::string& t = tv->get_ref<const std::string&>();
  // Assets are written behind the reader; anything else waits for them, so its reply and its
  // effects (a project naming those assets) come after their "asset.ok", as the peer sent them.
  if (t != ZvLinkMsg::kAssetMeta) peer->upload.Flush();
  const auto& handlers = Handlers();
  if (auto it = handlers.find(t); it != handlers.end()) (this->*(it->second))(peer, m);
}

const ZvLinkMessages::HandlerTable& ZvLinkMessages::Handlers() {
  static const HandlerTable table = {
      {ZvLinkMsg::kHello, &ZvLinkMessages::OnHello},
      {ZvLinkMsg::kHb, &ZvLinkMessages::OnHeartbeat},
      {ZvLinkMsg::kEvt, &ZvLinkMessages::OnEvt},
      {ZvLinkMsg::kProjGet, &ZvLinkMessages::OnProjGet},
      {ZvLinkMsg::kProjPut, &ZvLinkMessages::OnProjPut},
      {ZvLinkMsg::kAssetMeta, &ZvLinkMessages::OnAssetMeta},
      {ZvLinkMsg::kAssetReq, &ZvLinkMessages::OnAssetReq},
      {ZvLinkMsg::kEchoReq, &ZvLinkMessages::OnEchoReq},
      {ZvLinkMsg::kClientsReq, &ZvLinkMessages::OnClientsReq},
      {ZvLinkMsg::kStatePush, &ZvLinkMessages::OnStatePush},
      {ZvLinkMsg::kTest, &ZvLinkMessages::OnTest},
      {ZvLinkMsg::kPush, &ZvLinkMessages::OnPush},
  };
  return table;
}

void ZvLinkMessages::OnClientsReq(const PeerPtr& peer, const Json&) { Send(peer, BuildClientsMsg()); }

void ZvLinkMessages::HandleBinary(const PeerPtr& peer, std::string_view bytes) {
  // Called on the upload's writer thread, which ends before the peer's reader lets the peer go.
  std::weak_ptr<ZvLinkPeer> weak = peer;
  peer->upload.Binary(_store, bytes, [weak](const ZvAssetDone& done) {
    auto p = weak.lock();
    if (!p) return;
    Json ok = {{"t", ZvLinkMsg::kAssetOk}, {"hash", done.hash}, {"w", done.w}, {"h", done.h},
               {"size", done.size},        {"ok", done.ok}};
    if (!done.ok) ok["err"] = done.err;
    Send(p, ok);
  });
}

void ZvLinkMessages::PeerGone(const PeerPtr& peer) { peer->upload.Close(); }

void ZvLinkMessages::OnHello(const PeerPtr& peer, const Json& m) {
  ZvLinkPeerInfo info = _link.InfoOf(peer);
  info.id = Text(m, "id", "");
  if (info.id.empty()) info.id = NewClientId();
  info.name = Text(m, "name", "");
  info.kind = Text(m, "kind", "unknown");
  info.w = Int32(m, "w", 0);
  info.h = Int32(m, "h", 0);
  info.echoPort = Int32(m, "echoPort", ZvProto::PortEcho);
  const Json* ed = Member(m, "editor");
  info.editor = ed && ed->is_boolean() && ed->get<bool>();
  if (info.name.empty()) info.name = info.kind + " " + peer->Ip();
  _link.Register(peer, info);
  _host.LogLine("客户端上线: " + info.name + "  (" + info.kind + ")");

  std::string ip = ZvDiscovery::LocalIp();
  Json w = {{"t", ZvLinkMsg::kWelcome},
            {"hubName", _host.HostName()},
            {"hubIp", ip},
            {"hubVer", ZvLinkMsg::kHubVer},
            {"protoVer", ZvProto::ProtoVer},
            {"sid", info.id},
            {"controlPort", ZvProto::PortControl},
            {"echoPort", ZvProto::PortEcho},
            {"echoHost", ip},
            {"kind", ZvLinkMsg::kKind},
            {"page", _host.WelcomePageId()}};
  Json project = StoredProject();
  if (!project.is_null()) w["project"] = std::move(project);
  Send(peer, w);
  _link.BroadcastClients();
}

void ZvLinkMessages::OnHeartbeat(const PeerPtr& peer, const Json& m) {
  Send(peer, Json{{"t", ZvLinkMsg::kHbAck}, {"ts", Int64(m, "ts", 0)}, {"now", _host.NowMs()}});
}

void ZvLinkMessages::OnEvt(const PeerPtr&, const Json& m) {
  std::string ctl = Text(m, "ctl", "");
  std::string ev = Text(m, "ev", "");
  std::string val = Text(m, "val", "");
  if (ev.rfind("echo.", 0) == 0) return;
  _host.QueueLocalEvent(ctl, ev, val);
}

void ZvLinkMessages::OnProjGet(const PeerPtr& peer, const Json&) {
  Json d = {{"t", ZvLinkMsg::kProjData}, {"dataDir", _host.DataDir()}};
  Json project = StoredProject();
  if (!project.is_null()) d["project"] = std::move(project);
  Send(peer, d);
}

void ZvLinkMessages::OnProjPut(const PeerPtr& peer, const Json& m) {
  auto it = m.find("project");
  if (it == m.end() || !it->is_object()) {
    Send(peer, Json{{"t", ZvLinkMsg::kProjErr}, {"err", "缺少 project"}});
    return;
  }
  std::string text = ZvJson::Dump(*it);
  std::string err;
  std::shared_ptr<const ZvProject> model = ZvProject::FromJObject(*it, &err);
  if (!model) throw ZvLinkFault{"工程读取失败: " + err};

  {
    std::lock_guard<std::mutex> g(_projPutLock);
    if (!platform::AtomicWriteFile(_host.ProjectJsonPath(), text, &err)) {
      Send(peer, Json{{"t", ZvLinkMsg::kProjErr}, {"err", err}});
      return;
    }
    _host.SetProjectJsonText(text);
    _host.ApplyProjectOnMain(model);
  }
  size_t pages = model->pages.size();
  size_t assets = model->assets.size();
  Send(peer, Json{{"t", ZvLinkMsg::kProjOk}, {"pages", pages}, {"assets", assets}});
  _host.LogLine("工程已保存: " + model->name + " (" + std::to_string(pages) + " 页面, " + std::to_string(assets) +
                " 资源)");
}

void ZvLinkMessages::OnAssetMeta(const PeerPtr& peer, const Json& m) {
  std::string hash = Text(m, "hash", "");
  std::string ext = Text(m, "ext", "png");
  int w = Int32(m, "w", 0);
  int h = Int32(m, "h", 0);
  int64_t total = Int64(m, "total", 0);
  peer->upload.Meta(_store, hash, ext, w, h, total);
}

void ZvLinkMessages::OnAssetReq(const PeerPtr& peer, const Json& m) {
  std::string hash = Text(m, "hash", "");
  if (hash.empty() || !platform::IsPlainFileName(hash)) return;
  std::string ext;
  if (auto project = _host.CurrentProject()) {
    auto a = project->assets.find(hash);
    if (a != project->assets.end()) ext = a->second.ext;
  }
  if (ext.empty()) ext = "png";
  std::string name = hash + "." + ext;
  if (!platform::IsPlainFileName(ext) || !platform::IsPlainFileName(name)) return;
  std::string path = platform::JoinPath(_host.AssetsDir(), name);
  int64_t size = platform::FileSize(path);
  if (size < 0) return;
  if (size > static_cast<int64_t>(static_cast<size_t>(ZvProto::MaxFrame))) {
    _host.LogWarning("资源过大，无法发送: " + name + " (" + std::to_string(size) + " 字节)");
    return;
  }
  // The writer reads the file when it gets to it; "asset" names the size of what it then sends.
  peer->SendFile(path, static_cast<uint32_t>(ZvProto::MaxFrame), [hash, name, ext](int64_t bytes) {
    return ZvJson::Dump(Json{{"t", ZvLinkMsg::kAsset}, {"hash", hash}, {"name", name}, {"ext", ext}, {"size", bytes}});
  });
}

void ZvLinkMessages::OnEchoReq(const PeerPtr& peer, const Json& m) {
  bool on = Bool(m, "on", true);
  int quality = Int32(m, "quality", 60);
  int maxW = Int32(m, "maxW", 1600);
  int fps = Int32(m, "fps", 25);
  std::string target = Text(m, "target", "");
  ZvEchoEndpoint ep = _host.ResolveEcho(target, on, quality, maxW, fps);
  Json r = {{"t", ZvLinkMsg::kEchoInfo}, {"ok", true},   {"on", ep.on}, {"host", ep.host},     {"port", ep.port},
            {"quality", quality},        {"maxW", maxW}, {"fps", fps},  {"remote", ep.remote}, {"name", ep.name}};
  if (!ep.note.empty()) r["note"] = ep.note;
  Send(peer, r);
}

void ZvLinkMessages::OnStatePush(const PeerPtr&, const Json& m) {
  std::string ctl = Text(m, "ctl", "");
  bool on = Bool(m, "on", false);
  bool read = Bool(m, "read", false);
  std::string text = Text(m, "text", "");
  std::string fill = Text(m, "fill", "");
  std::string image = Text(m, "image", "");
  std::string tc = Text(m, "textColor", "");
  bool hasVal = Bool(m, "hasVal", false);
  double value = Float(m, "value", 0);
  bool hasSpan = Bool(m, "hasSpan", false);
  double span = Float(m, "span", 0);
  if (read) {
    _host.ApplyReadOnMain(ctl, ZvReadLook{text, tc, hasVal, value, hasSpan, span});
  } else {
    _host.ApplyStateOnMain(ctl, ZvStateLook{on, text, fill, image});
  }
  Json s = {{"t", ZvLinkMsg::kState}, {"ctl", ctl}, {"on", on}};
  if (read) {
    s["read"] = true;
    if (hasVal) {
      s["hasVal"] = true;
      s["value"] = value;
    }
    if (hasSpan) {
      s["hasSpan"] = true;
      s["span"] = span;
    }
  }
  if (!text.empty()) s["text"] = text;
  if (!fill.empty()) s["fill"] = fill;
  if (!image.empty()) s["image"] = image;
  if (!tc.empty()) s["textColor"] = tc;
  std::string frame = ZvJson::Dump(s);
  for (auto& p : _link.SnapshotClients(true)) p->SendRaw(ZvFrameKind::kJson, frame);
}

void ZvLinkMessages::OnTest(const PeerPtr& peer, const Json& m) {
  std::string target = Text(m, "target", "");
  std::string data = Text(m, "data", "");
  std::string format = Text(m, "format", "ascii");
  const int cap = _link.Limits().maxPendingTests;
  if (peer->pendingTests.fetch_add(1) >= cap) {
    // A peer that sends tests faster than its devices answer gets told at once instead of
    // filling the worker pool's queue.
    peer->pendingTests.fetch_sub(1);
    Send(peer, Json{{"t", ZvLinkMsg::kTestResult},
                    {"target", target},
                    {"ok", false},
                    {"err", "测试请求过多（同时最多 " + std::to_string(cap) + " 个），请稍后再试"},
                    {"reply", ""},
                    {"replyHex", ""}});
    return;
  }
  // Frees the peer's slot when the item has run, and also when the pool drops it unrun.
  auto slot = std::shared_ptr<void>(nullptr, [peer](void*) { peer->pendingTests.fetch_sub(1); });
  ZvLinkHost* host = &_host;
  host->RunOnPool([host, peer, slot, target, data, format]() mutable {
    ZvSendResult r;
    try {
      r = host->SendToTarget(target, data, format);
    } catch (const std::exception& e) {
      r.ok = false;
      r.error = e.what();
    } catch (...) {
      r.ok = false;
      r.error = "发送异常";
    }
    Json result = {{"t", ZvLinkMsg::kTestResult},
                   {"target", target},
                   {"ok", r.ok},
                   {"err", r.error},
                   {"reply", r.text},
                   {"replyHex", ""}};
    slot.reset();  // an answer sent is an exchange no longer pending
    Send(peer, result);
  });
}

void ZvLinkMessages::OnPush(const PeerPtr& peer, const Json&) {
  Json p = {{"t", ZvLinkMsg::kPush}, {"force", true}};
  Json project = StoredProject();
  if (!project.is_null()) p["project"] = std::move(project);
  std::string frame = ZvJson::Dump(p);
  int count = 0;
  for (auto& other : _link.SnapshotClients(true)) {
    if (other->Conn() == peer->Conn() || _link.InfoOf(other).editor) continue;
    other->SendRaw(ZvFrameKind::kJson, frame);
    ++count;
  }
  Send(peer, Json{{"t", ZvLinkMsg::kPushOk}, {"count", count}});
}

Json ZvLinkMessages::BuildClientsMsg() {
  return Json{{"t", ZvLinkMsg::kClients}, {"list", _link.ClientEntries(false)}};
}
