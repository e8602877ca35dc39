// The triangles of a mesh on the device, as the mesh painter and the mesh stencil both use them.
#pragma once

#include <QPointF>
#include <cstddef>
#include <cstdint>

#include "platform/ui/UiMesh.h"
#include "platform/ui/detail/UiPaint.h"

namespace platform::detail {

// Calls fn(indices, devicePoints) for each triangle with valid indices and drawable corners.
template <class F>
void ForEachDeviceTriangle(const UiMeshData& m, const PaintArgs& a, F&& fn) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const uint32_t idx[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
    if (idx[0] >= m.vertices.size() || idx[1] >= m.vertices.size() || idx[2] >= m.vertices.size()) continue;
    QPointF p[3];
    bool sane = true;
    for (int k = 0; k < 3; ++k) {
      p[k] = a.ToDevice(m.vertices[idx[k]].position);
      sane = sane && Sane(p[k]);
    }
    if (sane) fn(idx, p);
  }
}

}  // namespace platform::detail
