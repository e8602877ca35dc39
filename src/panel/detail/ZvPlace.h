// Design placement shared by pages, popups and the stand-in builder.
#pragma once

namespace platform {
class UiObject;
}

namespace zvpage {

// Anchors from a design rectangle (x, y, w, h, y down) against a reference size; zero offsets.
void SetRect(platform::UiObject* o, float x, float y, float w, float h, int sw, int sh);

}  // namespace zvpage
