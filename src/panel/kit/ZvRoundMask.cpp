// A mesh graphic shaped as a rounded rectangle; with a mask component it clips children to it.
#include "panel/kit/ZvRoundMask.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

void ZvRoundMask::SetRadius(float radius) {
  float larger = std::max(std::fabs(radius), std::fabs(_radius));
  float tolerance = std::max(1e-6f * larger, std::numeric_limits<float>::epsilon() * 8);
  if (std::fabs(radius - _radius) < tolerance) return;
  _radius = radius;
  SetMeshDirty();
}

void ZvRoundMask::OnPopulateMesh(platform::UiMeshData& mesh, const platform::Rect& rect) const {
  BuildMesh(mesh, rect, _radius);
}

void ZvRoundMask::BuildMesh(platform::UiMeshData& mesh, const platform::Rect& r, float radius) {
  mesh.Clear();
  if (!(r.width > 0.01f) || !(r.height > 0.01f)) return;
  // The graphic's colour tints the whole mesh when it is drawn, so the vertices stay white.
  const platform::Color white = platform::Color::White();
  const float rho = std::clamp(std::isfinite(radius) ? radius : 0.0f, 0.0f, std::min(r.width, r.height) / 2);
  mesh.AddVertex(r.Center(), white);
  if (rho <= 0.01f) {
    mesh.AddVertex({r.XMin(), r.YMin()}, white);
    mesh.AddVertex({r.XMax(), r.YMin()}, white);
    mesh.AddVertex({r.XMax(), r.YMax()}, white);
    mesh.AddVertex({r.XMin(), r.YMax()}, white);
  } else {
    struct Corner {
      float cx, cy, from;
    };
    const Corner corners[] = {
        {r.XMin() + rho, r.YMin() + rho, 180},  // bottom left
        {r.XMax() - rho, r.YMin() + rho, 270},  // bottom right
        {r.XMax() - rho, r.YMax() - rho, 0},    // top right
        {r.XMin() + rho, r.YMax() - rho, 90},   // top left
    };
    for (const Corner& c : corners)
      for (int k = 0; k <= kArcSeg; ++k) {
        double a = (c.from + 90.0 * k / kArcSeg) * std::numbers::pi / 180;
        mesh.AddVertex({c.cx + rho * float(std::cos(a)), c.cy + rho * float(std::sin(a))}, white);
      }
  }
  const uint32_t outline = uint32_t(mesh.vertices.size() - 1);
  for (uint32_t k = 1; k <= outline; ++k) mesh.AddTriangle(0, k, k == outline ? 1 : k + 1);
}
