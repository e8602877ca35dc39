// The one log line route of platform/gfx and platform/ui: standard error unless a sink is set.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using GfxLogSink = std::function<void(std::string_view)>;
void SetGfxLogSink(GfxLogSink sink);  // empty restores standard error
void GfxLog(std::string_view line);

}  // namespace platform
