// The messages of the editor link: one handler per message type, run on the sending peer's reader.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/ZvAssetUpload.h"
#include "host/ZvProto.h"
#include "model/ZvJson.h"

class ZvLink;
class ZvLinkHost;
class ZvLinkPeer;

// Message names of the link (the ones of ZvProto and the rest).
namespace ZvLinkMsg {
inline constexpr std::string_view kHello = ZvProto::Hello;
inline constexpr std::string_view kWelcome = ZvProto::Welcome;
inline constexpr std::string_view kHb = ZvProto::Hb;
inline constexpr std::string_view kHbAck = "hb.ack";
inline constexpr std::string_view kEvt = ZvProto::Evt;
inline constexpr std::string_view kProjGet = "proj.get";
inline constexpr std::string_view kProjData = "proj.data";
inline constexpr std::string_view kProjPut = "proj.put";
inline constexpr std::string_view kProjOk = "proj.ok";
inline constexpr std::string_view kProjErr = "proj.err";
inline constexpr std::string_view kAssetMeta = "asset.meta";
inline constexpr std::string_view kAssetOk = "asset.ok";
inline constexpr std::string_view kAssetReq = ZvProto::AssetReq;
inline constexpr std::string_view kAsset = ZvProto::Asset;
inline constexpr std::string_view kEchoReq = ZvProto::EchoReq;
inline constexpr std::string_view kEchoInfo = ZvProto::EchoInfo;
inline constexpr std::string_view kClientsReq = "clients.req";
inline constexpr std::string_view kClients = ZvProto::Clients;
inline constexpr std::string_view kStatePush = "state.push";
inline constexpr std::string_view kState = ZvProto::State;
inline constexpr std::string_view kTest = "test";
inline constexpr std::string_view kTestResult = "test.result";
inline constexpr std::string_view kPush = ZvProto::Push;
inline constexpr std::string_view kPushOk = "push.ok";

inline constexpr std::string_view kHubVer = "1.0.0";
inline constexpr std::string_view kKind = "android";  // the editor relies on it
}  // namespace ZvLinkMsg

// Thrown by a handler whose message cannot be served (a member of the wrong type, a project the
// model reader refuses); the reader loop catches it and ends that connection only.
struct ZvLinkFault {
  std::string what;
};

class ZvLinkMessages {
 public:
  using PeerPtr = std::shared_ptr<ZvLinkPeer>;

  ZvLinkMessages(ZvLink& link, ZvLinkHost& host);

  void HandleJson(const PeerPtr& peer, std::string_view text);
  void HandleBinary(const PeerPtr& peer, std::string_view bytes);
  // The peer's connection ended: its unfinished upload is closed and deleted.
  void PeerGone(const PeerPtr& peer);

  void OnHello(const PeerPtr& peer, const Json& m);
  void OnHeartbeat(const PeerPtr& peer, const Json& m);
  void OnEvt(const PeerPtr& peer, const Json& m);
  void OnProjGet(const PeerPtr& peer, const Json& m);
  void OnProjPut(const PeerPtr& peer, const Json& m);
  void OnAssetMeta(const PeerPtr& peer, const Json& m);
  void OnAssetReq(const PeerPtr& peer, const Json& m);
  void OnEchoReq(const PeerPtr& peer, const Json& m);
  void OnStatePush(const PeerPtr& peer, const Json& m);
  void OnTest(const PeerPtr& peer, const Json& m);
  void OnPush(const PeerPtr& peer, const Json& m);
  void OnClientsReq(const PeerPtr& peer, const Json& m);
  Json BuildClientsMsg();

  // The stored project as an object, or null when there is none or it does not parse.
  Json StoredProject();

 private:
  // The handler of each message type, by its "t" text (exact; any other type is ignored).
  using Handler = void (ZvLinkMessages::*)(const PeerPtr& peer, const Json& m);
  using HandlerTable = std::unordered_map<std::string_view, Handler>;
  static const HandlerTable& Handlers();

  ZvLink& _link;
  ZvLinkHost& _host;
  ZvAssetStore _store;
  std::mutex _projPutLock;  // two uploads of a project are applied one after the other
};
