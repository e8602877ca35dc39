// The stand-in device service: every exchange fails with the not-wired text.
#include "devices/ZvDeviceService.h"

ZvSendResult ZvNullDeviceService::SendToTarget(const std::string&, const std::string&, const std::string&) {
  ZvSendResult r;
  r.error = kNotWired;
  return r;
}

platform::Result<std::string> ZvNullDeviceService::PjlinkSetPower(const std::string&, const std::string&, bool) {
  return platform::Fail(platform::ErrorKind::Failed, kNotWired);
}

platform::Result<std::string> ZvNullDeviceService::SysCtlSend(const std::string&, const std::string&, int) {
  return platform::Fail(platform::ErrorKind::Failed, kNotWired);
}
