// Builds and draws triangle meshes; each triangle takes the mean of its vertex colours.
#include "platform/ui/UiMesh.h"

#include <QPainterPath>
#include <map>

#include "platform/ui/UiObject.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform {

void UiMesh::SetMeshDirty() {
  _meshDirty = true;
  MarkDirty();
}

void UiMesh::SetPopulate(std::function<void(UiMeshData&, const Rect&)> populate) {
  _populate = std::move(populate);
  SetMeshDirty();
}

void UiMesh::OnPopulateMesh(UiMeshData& mesh, const Rect& r) const {
  mesh.Clear();
  Color w = Color::White();
  mesh.AddVertex(r.Min(), w);
  mesh.AddVertex({r.x, r.YMax()}, w);
  mesh.AddVertex(r.Max(), w);
  mesh.AddVertex({r.XMax(), r.y}, w);
  mesh.AddTriangle(0, 1, 2);
  mesh.AddTriangle(2, 3, 0);
}

const UiMeshData& UiMesh::Mesh() const {
  Rect r = Object() ? Object()->LocalRect() : Rect();
  if (r.Size() != _builtSize && !_meshDirty) const_cast<UiMesh*>(this)->OnRectSizeChanged();
  if (_meshDirty) {
    _mesh.Clear();
    if (_populate)
      _populate(_mesh, r);
    else
      OnPopulateMesh(_mesh, r);
    _builtSize = r.Size();
    _meshDirty = false;
  }
  return _mesh;
}

namespace {
float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }
}  // namespace

bool UiMesh::ShapeContains(Vec2 p, const Rect&) const {
  const UiMeshData& m = Mesh();
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
    if (ia >= m.vertices.size() || ib >= m.vertices.size() || ic >= m.vertices.size()) continue;
    Vec2 a = m.vertices[ia].position, b = m.vertices[ib].position, c = m.vertices[ic].position;
    float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

void UiMesh::Paint(detail::PaintArgs& a) const {
  Color tint = GetColor();
  if (tint.a * a.opacity <= 0) return;
  const UiMeshData& m = Mesh();
  // Triangles of one colour are filled as one path, so shared edges leave no seams.
  std::map<uint32_t, QPainterPath> byColor;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t idx[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
    if (idx[0] >= m.vertices.size() || idx[1] >= m.vertices.size() || idx[2] >= m.vertices.size()) continue;
    Color c(0, 0, 0, 0);
    for (uint32_t k : idx) {
      const Color& v = m.vertices[k].color;
      c = Color(c.r + v.r / 3, c.g + v.g / 3, c.b + v.b / 3, c.a + v.a / 3);
    }
    c = c * tint;
    c.a *= a.opacity;
    QPainterPath& path = byColor[c.ToArgb32()];
    path.setFillRule(Qt::WindingFill);
    path.moveTo(a.ToDevice(m.vertices[idx[0]].position));
    path.lineTo(a.ToDevice(m.vertices[idx[1]].position));
    path.lineTo(a.ToDevice(m.vertices[idx[2]].position));
    path.closeSubpath();
  }
  QPainter& p = *a.painter;
  p.setOpacity(1.0);
  for (auto& [argb, path] : byColor) {
    if ((argb >> 24) == 0) continue;
    p.fillPath(path, QColor::fromRgba(argb));
  }
}

}  // namespace platform
