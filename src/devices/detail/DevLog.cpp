// Device-control log lines go through the project logger (pattern "{0}" keeps braces as written).
#include "devices/detail/DevLog.h"

#include <cstdio>
#include <string>

namespace zv_devices_detail {

void DevWarn(std::string_view line) { std::fprintf(stderr, "W %.*s\n", int(line.size()), line.data()); }
void DevInfo(std::string_view line) { std::fprintf(stderr, "I %.*s\n", int(line.size()), line.data()); }

}  // namespace zv_devices_detail
