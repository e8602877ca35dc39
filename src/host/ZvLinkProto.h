// Protocol constants of the editor link and discovery, as the editor expects them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZvLinkProto {
inline constexpr uint16_t kPortControl = 24690;
inline constexpr uint16_t kPortEcho = 24692;
inline constexpr uint16_t kPortBeacon = 24694;
inline constexpr int kProtoVer = 1;
inline constexpr size_t kMaxFrame = 67108864;
inline constexpr const char* kDiscoverProbe = "ZV-FIND?V1";
inline constexpr const char* kDiscoverReply = "ZV-HUB!V1";
inline constexpr const char* kDiscoverBeacon = "ZV-BEACON!V1";
inline constexpr const char* kHubVer = "1.0.0";
inline constexpr const char* kKind = "android";
}  // namespace ZvLinkProto
