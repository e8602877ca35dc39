// Widget type texts to types and back.
#include "model/ZvWidgetType.h"

#include "model/ZvNames.h"

namespace {

constexpr std::array<std::string_view, kZvWidgetTypeCount> kTypeNames = {
    "",         "button",    "lockbutton", "label",     "image", "toggle",     "dropdown",
    "slider",   "progress",  "readout",    "indicator", "group", "scrolllist", "clock",
    "date",     "countdown", "wifi",       "tabs",      "timer", "echoview",   "keyboard",
    "echozoom", "echoreset", "echofull",   "vexlo",     "qzora", "vxctl",      "video"};

}  // namespace

ZvWidgetType ZvWidgetTypeOf(std::string_view text) { return ZvEnumOf<ZvWidgetType>(kTypeNames, text); }

std::string_view ZvWidgetTypeName(ZvWidgetType type) { return ZvEnumName(kTypeNames, type); }
