// Builds the QFont that a family, pixel size and style stand for (platform code only).
#pragma once

#include <QFont>
#include <string>

#include "platform/gfx/Fonts.h"

namespace platform::detail {
QFont MakeQFont(const std::string& family, float pixelSize, FontStyle style);
}
