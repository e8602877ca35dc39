// Device-control log lines go through the project logger (pattern "{0}" keeps braces as written).
#include "devices/detail/DevLog.h"

#include "model/ZvLog.h"

namespace zv_devices_detail {

void DevWarn(std::string_view line) { ZvLog::W("{0}", line); }
void DevInfo(std::string_view line) { ZvLog::I("{0}", line); }

}  // namespace zv_devices_detail
