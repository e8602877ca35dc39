// The stand-in device seam: value substitution and percent conversion only; exchanges fail.
#include "host/ZvDeviceSeam.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Number.h"

namespace {

const char* const kNotWired = "设备控制未接入";

}  // namespace

std::string ZvDefaultDeviceSeam::SubstValue(std::string_view text, std::string_view value) {
  // One pass: an inserted value is never searched again.
  std::string out;
  for (size_t i = 0; i < text.size();) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with("{value}")) {
      out.append(value);
      i += 7;
    } else if (rest.starts_with("{v}")) {
      out.append(value);
      i += 3;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

bool ZvDefaultDeviceSeam::ValueToPercent(std::string_view value, double min, double max, std::string* percentText) {
  auto v = platform::ParseDouble(value);
  double lo = std::min(min, max), hi = std::max(min, max);
  if (!v || !(lo < hi)) return false;
  double p = std::clamp((*v - lo) / (hi - lo) * 100.0, 0.0, 100.0);
  if (percentText) *percentText = std::to_string(static_cast<int>(std::floor(p + 0.5)));
  return true;
}

ZvDeviceSeam::SendResult ZvDefaultDeviceSeam::SendToTarget(const std::string&, const std::string&, const std::string&) {
  SendResult r;
  r.error = kNotWired;
  return r;
}

std::string ZvDefaultDeviceSeam::PjlinkSetPower(const std::string&, const std::string&, bool, std::string*) {
  return kNotWired;
}

std::string ZvDefaultDeviceSeam::SysCtlSend(const std::string&, const std::string&, int, std::string*) {
  return kNotWired;
}

const std::vector<std::string>& ZvDefaultDeviceSeam::SysOps() {
  static const std::vector<std::string> kOps = {"shutdown",   "restart", "volup", "voldown",
                                                "mutetoggle", "mute",    "unmute"};
  return kOps;
}
