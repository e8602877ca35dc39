// Maps a widget's align and valign codes to one of the nine text anchors.
#include "panel/kit/ZvAlign.h"

ZvTextAnchor ZvAlign::ToTextAnchor(int align, int valign) {
  const int col = align <= 0 ? 0 : (align == 1 ? 1 : 2);
  const int row = valign <= 0 ? 0 : (valign == 1 ? 1 : 2);
  return static_cast<ZvTextAnchor>(row * 3 + col);
}
