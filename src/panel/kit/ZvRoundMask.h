// A mesh graphic shaped as a rounded rectangle; with a mask component it clips children to it.
#pragma once

#include "platform/ui/UiMesh.h"

class ZvRoundMask : public platform::UiMesh {
 public:
  static constexpr int kArcSeg = 24;  // segments per corner

  const char* KindName() const override { return "RoundMask"; }
  float Radius() const { return _radius; }
  // A radius about equal to the current one changes nothing; otherwise the mesh is rebuilt.
  void SetRadius(float radius);
  // Only 0, the whole rounded rectangle, is used.
  int CornerMode() const { return _cornerMode; }
  void SetCornerMode(int mode) { _cornerMode = mode; }

  // The fan of a rounded rectangle: vertex 0 the centre, then the outline counter-clockwise from
  // the bottom left; empty for a rectangle of width or height 0.01 or less.
  static void BuildMesh(platform::UiMeshData& mesh, const platform::Rect& rect, float radius);

 protected:
  void OnPopulateMesh(platform::UiMeshData& mesh, const platform::Rect& rect) const override;

 private:
  float _radius = 0;
  int _cornerMode = 0;
};
