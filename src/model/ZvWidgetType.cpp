// Widget type texts to types and back.
#include "model/ZvWidgetType.h"

namespace {

constexpr std::string_view kTypeNames[kZvWidgetTypeCount] = {
    "",         "button",    "lockbutton", "label",     "image", "toggle",     "dropdown",
    "slider",   "progress",  "readout",    "indicator", "group", "scrolllist", "clock",
    "date",     "countdown", "wifi",       "tabs",      "timer", "echoview",   "keyboard",
    "echozoom", "echoreset", "echofull",   "vexlo",     "qzora", "vxctl",      "video"};

}  // namespace

ZvWidgetType ZvWidgetTypeOf(std::string_view text) {
  if (text.empty()) return ZvWidgetType::Unknown;
  for (size_t i = 1; i < kZvWidgetTypeCount; ++i)
    if (kTypeNames[i] == text) return static_cast<ZvWidgetType>(i);
  return ZvWidgetType::Unknown;
}

std::string_view ZvWidgetTypeName(ZvWidgetType type) {
  const auto i = static_cast<size_t>(type);
  return i < kZvWidgetTypeCount ? kTypeNames[i] : std::string_view();
}
