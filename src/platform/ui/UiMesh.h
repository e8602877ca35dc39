// A graphic made of triangles with per-vertex colour, rebuilt on demand; also a mask shape.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/UiGraphic.h"

namespace platform {

struct UiVertex {
  Vec2 position;  // local space, pivot-relative
  Color color;
};

struct UiMeshData {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  void AddVertex(Vec2 position, Color color) { vertices.push_back({position, color}); }
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};

class UiMesh : public UiGraphic {
 public:
  const char* KindName() const override { return "Mesh"; }
  // The mesh is rebuilt before its next use.
  void SetMeshDirty();
  // The current mesh, rebuilt first when marked dirty or when the rectangle changed.
  const UiMeshData& Mesh() const;
  // Alternative to subclassing: fills the mesh for a rectangle.
  void SetPopulate(std::function<void(UiMeshData&, const Rect&)> populate);

  bool ShapeContains(Vec2 local, const Rect& localRect) const override;
  void Paint(detail::PaintArgs& args) const override;
  bool PaintBounds(const detail::PaintArgs& args, Rect* device) const override;

 protected:
  // Default: the rectangle as two triangles in white.
  virtual void OnPopulateMesh(UiMeshData& mesh, const Rect& rect) const;
  // Called when the rectangle changed since the last build, in size or, through the pivot, in
  // place (the change itself already counted as damage); default rebuilds.
  virtual void OnRectChanged() { _meshDirty = true; }

 private:
  std::function<void(UiMeshData&, const Rect&)> _populate;
  mutable UiMeshData _mesh;
  mutable bool _meshDirty = true;
  mutable Rect _builtRect{0, 0, -1, -1};
};

}  // namespace platform
