// What the last paint knew about one object: its placement, the pixels it covers and its clip.
#pragma once

#include "platform/ui/UiTypes.h"

namespace platform::detail {

struct UiNodeCache {
  Rect local;                 // local rectangle, pivot-relative
  UiXform world;              // local space to canvas units
  UiPixelRect clip;           // what the masks above it let through
  UiPixelRect childClip;      // clip for its children: clip and its own masks
  UiPixelRect self;           // pixels its own graphics may touch, within clip
  UiPixelRect tree;           // self and the trees of its children
  bool drawable = false;      // active with a finite transform: the painter visits it
  bool drawGraphics = false;  // its graphics pass the painter's tests (on screen, shown)
  bool cutSideways = false;   // its graphics reach past the left or right of clip or screen
  // Scratch of one band's repaint: the object's place in paint order and that of the last
  // object of its subtree.
  mutable int order = 0, orderEnd = 0;
};

}  // namespace platform::detail
