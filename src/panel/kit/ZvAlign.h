// Maps a widget's align and valign codes to one of the nine text anchors.
#pragma once

#include "platform/ui/UiText.h"

using ZvTextAnchor = platform::TextAnchor;

class ZvAlign {
 public:
  // align: <= 0 left, 1 centre, >= 2 right; valign: <= 0 upper, 1 middle, >= 2 lower.
  static ZvTextAnchor ToTextAnchor(int align, int valign);
};
