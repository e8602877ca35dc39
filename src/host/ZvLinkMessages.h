// The messages of the editor link: one handler per message type, run on the sending peer's reader.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "host/ZvAssetUpload.h"
#include "model/ZvJson.h"

class ZvLink;
class ZvLinkHost;
class ZvLinkPeer;

// Message names of the link.
namespace ZvLinkMsg {
inline constexpr const char* kHello = "hello";
inline constexpr const char* kWelcome = "welcome";
inline constexpr const char* kHb = "hb";
inline constexpr const char* kHbAck = "hb.ack";
inline constexpr const char* kEvt = "evt";
inline constexpr const char* kProjGet = "proj.get";
inline constexpr const char* kProjData = "proj.data";
inline constexpr const char* kProjPut = "proj.put";
inline constexpr const char* kProjOk = "proj.ok";
inline constexpr const char* kProjErr = "proj.err";
inline constexpr const char* kAssetMeta = "asset.meta";
inline constexpr const char* kAssetOk = "asset.ok";
inline constexpr const char* kAssetReq = "assetreq";
inline constexpr const char* kAsset = "asset";
inline constexpr const char* kEchoReq = "echo.req";
inline constexpr const char* kEchoInfo = "echo.info";
inline constexpr const char* kClientsReq = "clients.req";
inline constexpr const char* kClients = "clients";
inline constexpr const char* kStatePush = "state.push";
inline constexpr const char* kState = "state";
inline constexpr const char* kTest = "test";
inline constexpr const char* kTestResult = "test.result";
inline constexpr const char* kPush = "push";
inline constexpr const char* kPushOk = "push.ok";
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
  Json BuildClientsMsg();

  // The stored project as an object, or null when there is none or it does not parse.
  Json StoredProject();

 private:
  ZvLink& _link;
  ZvLinkHost& _host;
  ZvAssetStore _store;
  std::mutex _projPutLock;  // two uploads of a project are applied one after the other
};
