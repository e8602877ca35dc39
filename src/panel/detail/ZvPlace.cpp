// Design placement: a rectangle covers the same fraction of its parent as of the reference size.
#include "panel/detail/ZvPlace.h"

#include "platform/ui/UiObject.h"

namespace zvpage {

void SetRect(platform::UiObject* o, float x, float y, float w, float h, int sw, int sh) {
  const float fw = float(sw), fh = float(sh);
  o->SetAnchors({x / fw, 1 - (y + h) / fh}, {(x + w) / fw, 1 - y / fh});
  o->SetOffsetMin({0, 0});
  o->SetOffsetMax({0, 0});
}

}  // namespace zvpage
