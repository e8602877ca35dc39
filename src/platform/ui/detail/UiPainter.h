// Paints a canvas's tree into a picture, applying alpha groups, clips and stencil masks.
#pragma once

class QImage;

namespace platform {
class UiCanvas;
}

namespace platform::detail {
void PaintTree(UiCanvas& canvas, QImage& target);
}
