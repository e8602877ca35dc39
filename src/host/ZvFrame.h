// Frame kinds of the editor link; the frame codec itself is platform/net/FrameCodec.h.
#pragma once

#include <cstdint>

namespace ZvFrameKind {
inline constexpr uint8_t kJson = 1;
inline constexpr uint8_t kRaw = 2;
}  // namespace ZvFrameKind
