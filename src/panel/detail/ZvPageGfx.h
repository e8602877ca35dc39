// Generated pictures of pages, popups and tab bars: rounded fill and ring sprites, a rounded mask.
#pragma once

#include <memory>

#include "platform/ui/UiMesh.h"

namespace platform {
class Sprite;
}

namespace zvpage {

// Nine-sliced white sprites of the rounded shapes, cached by their rounded keys.
std::shared_ptr<platform::Sprite> RoundFill(float radius);
std::shared_ptr<platform::Sprite> RoundRing(float radius, float border);

// A mask graphic shaped as a rounded rectangle of a settable corner radius.
class RoundMask : public platform::UiMesh {
 public:
  const char* KindName() const override { return "RoundMask"; }
  float Radius() const { return _radius; }
  void SetRadius(float r);

 protected:
  void OnPopulateMesh(platform::UiMeshData& mesh, const platform::Rect& rect) const override;

 private:
  float _radius = 0;
};

// Anchors from a design rectangle (x, y, w, h, y down) against a reference size; zero offsets.
void SetRect(platform::UiObject* o, float x, float y, float w, float h, int sw, int sh);

}  // namespace zvpage
