// Builds and draws triangle meshes, interpolating per-vertex colours across each triangle.
#include "platform/ui/UiMesh.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/detail/MeshDraw.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform {

// Keeps a triangle mesh built for the object's rectangle and uses it for hit tests, paint bounds
// and drawing. These all go through Mesh(), which calls OnRectChanged when the rectangle differs
// from the one last built for, and rebuilds while the dirty flag is set, by the populate callback
// if there is one and by OnPopulateMesh otherwise. Paint splits the triangles by colour: flat ones
// are filled as paths, and those with differing corners are rasterised into an image drawn after
// them.
void UiMesh::SetMeshDirty() {
  _meshDirty = true;
  MarkDirty(UiDamage::Layout);
}

// An empty function brings back the mesh of OnPopulateMesh.
void UiMesh::SetPopulate(std::function<void(UiMeshData&, const Rect&)> populate) {
  _populate = std::move(populate);
  SetMeshDirty();
}

// The corners run bottom left, top left, top right, bottom right, and the two triangles share the
// diagonal from 0 to 2. White vertices leave the colour to the graphic's tint.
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
  // Bitwise, so that a NaN size does not rebuild the mesh on every use.
  if (std::memcmp(&r, &_builtRect, sizeof r) != 0 && !_meshDirty) const_cast<UiMesh*>(this)->OnRectChanged();
  if (_meshDirty) {
    // Emptied before either builder runs, so a callback may simply add to it.
    _mesh.Clear();
    if (_populate)
      _populate(_mesh, r);
    else
      OnPopulateMesh(_mesh, r);
    // Remembers the rectangle the mesh was built for, which the comparison above needs to leave
    // the mesh alone next time.
    _builtRect = r;
    _meshDirty = false;
  }
  return _mesh;
}

namespace {
// Twice the signed area of a, b, p: positive when p lies left of the line from a to b with y up.
// For (0,0), (4,0) and (1,1) it is 4.
float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }
}  // namespace

bool UiMesh::ShapeContains(Vec2 p, const Rect&) const {
  const UiMeshData& m = Mesh();
  // One or two indices left over at the end form no triangle and are ignored.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
    if (ia >= m.vertices.size() || ib >= m.vertices.size() || ic >= m.vertices.size()) continue;
    Vec2 a = m.vertices[ia].position, b = m.vertices[ib].position, c = m.vertices[ic].position;
    float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    // A point is inside when no two sides disagree in sign, whichever way the triangle turns; zero
    // means on an edge and counts as inside.
    if (!(neg && pos)) return true;
  }
  return false;
}

namespace {
struct DevTri {
  QPointF p[3];
  Color c[3];  // premultiplied, tint and opacity applied
};

// Fills triangles whose corners differ in colour by interpolating the corner colours per pixel,
// into a layer that is then drawn through the painter (so clips and masks still apply).
void RasterGradients(QPainter& p, const std::vector<DevTri>& tris, QRectF limit) {
  // QRectF takes a rectangle of zero width and height as null and united() ignores it, so each
  // corner goes in as a tiny square.
  QRectF box;
  for (const DevTri& t : tris)
    for (const QPointF& q : t.p)
      box = box.isNull() ? QRectF(q, QSizeF(0.001, 0.001)) : box.united(QRectF(q, QSizeF(0.001, 0.001)));
  // The layer covers only the part within the limit, so a huge mesh does not allocate a huge
  // image.
  QRect area = box.toAlignedRect().intersected(limit.toAlignedRect());
  if (area.isEmpty()) return;
  QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  for (const DevTri& t : tris) {
    const QPointF a = t.p[0] - area.topLeft(), b = t.p[1] - area.topLeft(), c = t.p[2] - area.topLeft();
    // Twice the triangle's signed area and the divisor of the weights below, so a triangle
    // collapsed to a line is skipped.
    const double det = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    if (std::abs(det) < 1e-9) continue;
    int x0 = std::max(0, int(std::floor(std::min({a.x(), b.x(), c.x()}))));
    int x1 = std::min(area.width() - 1, int(std::ceil(std::max({a.x(), b.x(), c.x()}))));
    int y0 = std::max(0, int(std::floor(std::min({a.y(), b.y(), c.y()}))));
    int y1 = std::min(area.height() - 1, int(std::ceil(std::max({a.y(), b.y(), c.y()}))));
    for (int y = y0; y <= y1; ++y) {
      auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
      // Samples at pixel centres.
      const double py = y + 0.5;
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5;
        // Weights of the three corners: w0 is 1 at a and 0 along the side from b to c, and the
        // three add up to 1. At the centroid each is a third.
        double w0 = ((b.y() - c.y()) * (px - c.x()) + (c.x() - b.x()) * (py - c.y())) / det;
        double w1 = ((c.y() - a.y()) * (px - c.x()) + (a.x() - c.x()) * (py - c.y())) / det;
        double w2 = 1 - w0 - w1;
        // The small tolerance keeps rounding from dropping a centre on an edge shared by two
        // triangles, which would show as a gap.
        if (w0 < -1e-6 || w1 < -1e-6 || w2 < -1e-6) continue;
        auto mix = [&](float Color::*ch) { return float(w0 * (t.c[0].*ch) + w1 * (t.c[1].*ch) + w2 * (t.c[2].*ch)); };
        float sa = mix(&Color::a);
        QRgb dst = line[x];
        float keep = 1 - sa;
        // Source-over on premultiplied values: half-transparent white over a channel of 200 gives
        // 127.5 + 100 + 0.5 = 228.
        auto out = [&](float src, int d) { return std::clamp(int(src * 255.0f + d * keep + 0.5f), 0, 255); };
        line[x] = qRgba(out(mix(&Color::r), qRed(dst)), out(mix(&Color::g), qGreen(dst)),
                        out(mix(&Color::b), qBlue(dst)), out(sa, qAlpha(dst)));
      }
    }
  }
  // Opacity is already in the layer's pixels and must not be applied twice.
  p.setOpacity(1.0);
  p.drawImage(area.topLeft(), layer);
}
}  // namespace

bool UiMesh::PaintBounds(const detail::PaintArgs& a, Rect* device) const {
  // x1 below x0 means no corner seen yet; the first one replaces all four values, and a mesh
  // without triangles leaves them so and returns false.
  double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  detail::ForEachDeviceTriangle(Mesh(), a, [&](const uint32_t*, const QPointF* p) {
    for (int k = 0; k < 3; ++k) {
      if (x1 < x0) {
        x0 = x1 = p[k].x();
        y0 = y1 = p[k].y();
      }
      x0 = std::min(x0, p[k].x());
      x1 = std::max(x1, p[k].x());
      y0 = std::min(y0, p[k].y());
      y1 = std::max(y1, p[k].y());
    }
  });
  if (x1 < x0) return false;
  // Paths are rasterised at 1/64 pixel, so an edge on a whole pixel may touch the next one.
  *device = Rect::MinMax(float(x0 - 1), float(y0 - 1), float(x1 + 1), float(y1 + 1));
  return true;
}

void UiMesh::Paint(detail::PaintArgs& a) const {
  Color tint = EffectiveColor();
  if (!(tint.a * a.opacity > 0)) return;
  const UiMeshData& m = Mesh();
  // Triangles of one colour are filled as one path, so shared edges leave no seams; triangles
  // whose corners differ are interpolated.
  std::map<uint32_t, QPainterPath> byColor;
  std::vector<DevTri> gradients;
  detail::ForEachDeviceTriangle(m, a, [&](const uint32_t* idx, const QPointF* dp) {
    Color c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = m.vertices[idx[k]].color * tint;
      c[k].a *= a.opacity;
    }
    // Compared as packed colours, the same value that keys the paths, so differences too small to
    // change it still count as flat.
    if (c[0].ToArgb32() != c[1].ToArgb32() || c[0].ToArgb32() != c[2].ToArgb32()) {
      DevTri t;
      for (int k = 0; k < 3; ++k) {
        t.p[k] = dp[k];
        // Premultiplied before mixing, so a fully transparent corner adds none of its hidden
        // colour to the blend.
        t.c[k] = Color(c[k].r * c[k].a, c[k].g * c[k].a, c[k].b * c[k].a, c[k].a);
      }
      gradients.push_back(t);
      return;
    }
    QPainterPath& path = byColor[c[0].ToArgb32()];
    // Under Qt's default odd-even rule, two overlapping triangles in one path would leave a hole;
    // with winding fill, those turning the same way stay solid.
    path.setFillRule(Qt::WindingFill);
    path.moveTo(dp[0]);
    path.lineTo(dp[1]);
    path.lineTo(dp[2]);
    path.closeSubpath();
  });
  QPainter& p = *a.painter;
  p.setOpacity(1.0);
  for (auto& [argb, path] : byColor) {
    if ((argb >> 24) == 0) continue;
    p.fillPath(path, QColor::fromRgba(argb));
  }
  if (!gradients.empty()) RasterGradients(p, gradients, a.limit);
}

}  // namespace platform
