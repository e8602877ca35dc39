// The one place where device control writes its own warnings and info lines.
#pragma once

#include <string_view>

namespace zv_devices_detail {

void DevWarn(std::string_view line);
void DevInfo(std::string_view line);

}  // namespace zv_devices_detail
