// Constants of the editor link and discovery protocol, fixed at build time.
#pragma once

#include <cstdint>
#include <string_view>

struct ZvProto {
  static constexpr uint16_t PortControl = 24690;  // TCP editor link and UDP discovery
  static constexpr uint16_t PortEcho = 24692;     // default echo port of a PC agent
  static constexpr uint16_t PortBeacon = 24694;   // UDP port the beacons go to
  static constexpr int ProtoVer = 1;
  static constexpr int MaxFrame = 67108864;  // largest payload accepted on the link (64 MiB)

  // Discovery words; the reply and the beacon are followed by "|" and the host description.
  static constexpr std::string_view DiscoverProbe = "ZV-FIND?V1";
  static constexpr std::string_view DiscoverReply = "ZV-HUB!V1";
  static constexpr std::string_view DiscoverBeacon = "ZV-BEACON!V1";
  static constexpr std::string_view DiscoverSeparator = "|";

  // Message names of the link.
  static constexpr std::string_view Hello = "hello";
  static constexpr std::string_view Hb = "hb";
  static constexpr std::string_view Evt = "evt";
  static constexpr std::string_view AssetReq = "assetreq";
  static constexpr std::string_view EchoReq = "echo.req";
  static constexpr std::string_view EchoInfo = "echo.info";
  static constexpr std::string_view Welcome = "welcome";
  static constexpr std::string_view Push = "push";
  static constexpr std::string_view State = "state";
  static constexpr std::string_view Clients = "clients";
  static constexpr std::string_view Asset = "asset";
};
