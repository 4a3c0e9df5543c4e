#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/physics/Collision.h"

namespace tarn::engine {

enum class MeshTopology { Triangles = 0, Quads = 2, Lines = 3, LineStrip = 4, Points = 5 };

// Where one sub-mesh's indices lie in the mesh's triangle list.
struct SubMeshDescriptor {
  int indexStart = 0;
  int indexCount = 0;
  MeshTopology topology = MeshTopology::Triangles;
  bool operator==(const SubMeshDescriptor&) const = default;
};

// Geometry shared by renderers and mesh colliders: vertex streams and a triangle list
// of indices, three per triangle, whose front face is the one from which the
// vertices run clockwise (its normal is cross(v1 - v0, v2 - v0)). Shared by pointer;
// a collider rebuilds its shape when given a mesh again.
//
// The streams are plain fields. `triangles` holds every sub-mesh's indices in order;
// with several sub-meshes, change it through SetTriangles so the ranges follow.
struct Mesh {
  std::string name;
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  bool isReadable = true;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> tangents;
  std::vector<glm::vec2> uv;
  std::vector<glm::vec2> uv2;
  std::vector<Color> colors;

  int vertexCount() const { return static_cast<int>(vertices.size()); }

  void SetVertices(std::vector<glm::vec3> v);
  void SetNormals(std::vector<glm::vec3> n) { normals = std::move(n); }
  void SetColors(std::vector<Color> c) { colors = std::move(c); }
  // Channel 0 is `uv`, 1 is `uv2`; others are ignored.
  void SetUVs(int channel, std::vector<glm::vec2> coordinates);

  int subMeshCount() const { return subMeshes_.empty() ? 1 : static_cast<int>(subMeshes_.size()); }
  // Fewer sub-meshes drop the indices of those removed; new ones start empty.
  void SetSubMeshCount(int count);
  SubMeshDescriptor GetSubMesh(int index) const;
  std::vector<int> GetTriangles(int subMesh = 0) const;
  // Replaces one sub-mesh's triangles. A list that is not whole triangles, refers
  // to a missing vertex or names a missing sub-mesh is refused with the error logged.
  void SetTriangles(std::vector<int> indices, int subMesh = 0, bool calculateBounds = true);

  // The set bounds, else the box around the vertices (empty at the origin without
  // vertices), in the mesh's own space.
  Bounds bounds() const;
  void SetBounds(const Bounds& b) { bounds_ = b; }
  // Drops set bounds, so they follow the vertices again.
  void RecalculateBounds() { bounds_.reset(); }
  // Smooth normals: each vertex gets the area-weighted mean of its faces' normals.
  void RecalculateNormals();

  // A hint that the mesh is rewritten often; headless only recorded.
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }
  void UploadMeshData(bool markNoLongerReadable) { isReadable = isReadable && !markNoLongerReadable; }
  // Empties every stream and sub-mesh (the name stays).
  void Clear();

 private:
  std::vector<SubMeshDescriptor> subMeshes_;  // empty: one sub-mesh over all of `triangles`
  std::optional<Bounds> bounds_;
  bool dynamic_ = false;
};

using MeshPtr = std::shared_ptr<Mesh>;

// A box of `size` centred on the origin, outward faces clockwise as the engine draws them.
MeshPtr CreateBoxMesh(const std::string& name, glm::vec3 size);
// The same box with each face a grid of square-ish cells no larger than `maxCellSize`
// along either side, every face with vertices of its own (flat normals, and a body
// fine enough to dent). A cell size that is not a positive number gives one cell a face.
MeshPtr CreateBoxMesh(const std::string& name, glm::vec3 size, float maxCellSize);

}  // namespace tarn::engine
