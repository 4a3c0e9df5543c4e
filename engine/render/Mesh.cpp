/*
 * Edits and measures triangle meshes and builds box meshes. Sub-meshes are ranges lying back to
 * back in one index list, so resizing one range means moving those after it; with no ranges
 * stored, the whole list counts as sub-mesh 0. Build in the order the box functions use: vertices
 * first, since SetTriangles checks indices against them, then triangles, then normals, which need
 * both.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/math/Math.h"

namespace tarn::engine {

// Drops set bounds so that bounds() follows the new positions. Triangles and normals are left
// alone and may no longer match the vertex count.
void Mesh::SetVertices(std::vector<glm::vec3> v) {
  vertices = std::move(v);
  bounds_.reset();
}

void Mesh::SetUVs(int channel, std::vector<glm::vec2> coordinates) {
  if (channel == 0) {
    uv = std::move(coordinates);
  } else if (channel == 1) {
    uv2 = std::move(coordinates);
  }
}

void Mesh::SetSubMeshCount(int count) {
  count = std::max(count, 1);
  // Turns the implicit single sub-mesh into a stored range, so that the existing indices stay in
  // sub-mesh 0 when others are added.
  if (subMeshes_.empty()) subMeshes_.push_back({0, static_cast<int>(triangles.size())});
  if (count < static_cast<int>(subMeshes_.size())) {
    subMeshes_.resize(count);
    const SubMeshDescriptor& last = subMeshes_.back();
    // The ranges are contiguous, so the end of the last one kept is the new list length: cutting
    // ranges {0, 6} and {6, 3} to one leaves 6 indices.
    triangles.resize(last.indexStart + last.indexCount);
  }
  const int end = static_cast<int>(triangles.size());
  while (static_cast<int>(subMeshes_.size()) < count) subMeshes_.push_back({end, 0});
}

// An index out of range gives an empty range and logs nothing, so GetTriangles returns an empty
// list for it.
SubMeshDescriptor Mesh::GetSubMesh(int index) const {
  if (subMeshes_.empty())
    return index == 0 ? SubMeshDescriptor{0, static_cast<int>(triangles.size())} : SubMeshDescriptor{};
  if (index < 0 || index >= static_cast<int>(subMeshes_.size())) return {};
  return subMeshes_[index];
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
  const SubMeshDescriptor d = GetSubMesh(subMesh);
  // Clamped, in case `triangles` was shortened directly.
  const auto size = static_cast<int>(triangles.size());
  // With 8 indices left, a range {6, 6} yields the indices at 6 and 7 only.
  const int start = std::min(d.indexStart, size);
  const int end = std::min(d.indexStart + d.indexCount, size);
  return {triangles.begin() + start, triangles.begin() + end};
}

// Every check comes before the first change, so a refused call leaves the mesh as it was.
void Mesh::SetTriangles(std::vector<int> indices, int subMesh, bool calculateBounds) {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    Debug::LogError("Mesh.SetTriangles: sub-mesh " + std::to_string(subMesh) + " is out of range.");
    return;
  }
  if (indices.size() % 3 != 0) {
    Debug::LogError("Mesh.SetTriangles: the index count is not a multiple of 3.");
    return;
  }
  const int n = vertexCount();
  if (std::any_of(indices.begin(), indices.end(), [n](int i) { return i < 0 || i >= n; })) {
    Debug::LogError("Mesh.SetTriangles: some indices refer to vertices out of bounds.");
    return;
  }
  // Only bounds given through SetBounds are stored, so passing false keeps those; without them
  // bounds() is computed afresh anyway.
  if (calculateBounds) bounds_.reset();
  if (subMeshes_.empty()) {
    triangles = std::move(indices);
    return;
  }
  SubMeshDescriptor& d = subMeshes_[subMesh];
  // Saved before indexCount is overwritten, because the shift of the later ranges needs the
  // difference.
  const int oldCount = d.indexCount;
  const int newCount = static_cast<int>(indices.size());
  triangles.erase(triangles.begin() + d.indexStart, triangles.begin() + d.indexStart + oldCount);
  triangles.insert(triangles.begin() + d.indexStart, indices.begin(), indices.end());
  d.indexCount = newCount;
  // With ranges {0, 6} and {6, 3}, giving sub-mesh 0 three indices moves the second range to {3,
  // 3}.
  for (std::size_t i = subMesh + 1; i < subMeshes_.size(); ++i)
    subMeshes_[i].indexStart += newCount - oldCount;
}

// Scans all vertices on each call unless bounds were set. The result is not cached, so direct
// edits of `vertices` are seen, at a cost for large meshes.
Bounds Mesh::bounds() const {
  if (bounds_) return *bounds_;
  Bounds b;
  if (vertices.empty()) return b;
  // Starting from a vertex rather than zero keeps the origin out of the box when the mesh lies
  // away from it.
  glm::vec3 lo = vertices.front();
  glm::vec3 hi = lo;
  for (const glm::vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  b.SetMinMax(lo, hi);
  return b;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), glm::vec3(0.0F));
  const int n = vertexCount();
  // Written as i + 2 < size because size - 2 would wrap round on an empty list; it also skips an
  // incomplete last triple.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int a = triangles[i];
    const int b = triangles[i + 1];
    const int c = triangles[i + 2];
    // `triangles` can be written directly, past the checks in SetTriangles, so bad indices are
    // skipped here.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    // Unnormalised, so larger faces weigh more.
    const glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (glm::vec3& normal : normals) normal = Normalize(normal);
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  uv.clear();
  uv2.clear();
  colors.clear();
  triangles.clear();
  subMeshes_.clear();
  bounds_.reset();
}

// Uses 8 corners shared by the faces, so RecalculateNormals blends the normals of adjoining faces
// at each corner.
MeshPtr CreateBoxMesh(const std::string& name, glm::vec3 size) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const glm::vec3 h = size * 0.5f;
  std::vector<glm::vec3> v;
  v.reserve(8);
  // The bits of i choose the sides: bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is (+x, -y,
  // +z). The index list below depends on this numbering.
  for (int i = 0; i < 8; ++i)
    v.emplace_back((i & 1) != 0 ? h.x : -h.x, (i & 2) != 0 ? h.y : -h.y, (i & 4) != 0 ? h.z : -h.z);
  mesh->SetVertices(std::move(v));
  mesh->SetTriangles({0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 4, 6, 0, 6, 2,
                      1, 3, 7, 1, 7, 5, 2, 6, 7, 2, 7, 3, 0, 1, 5, 0, 5, 4});
  mesh->RecalculateNormals();
  return mesh;
}

MeshPtr CreateBoxMesh(const std::string& name, glm::vec3 size, float maxCellSize) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const auto cells = [maxCellSize](float length) {
    // The negated comparison also catches NaN, which a plain `<= 0` would let through.
    if (!(maxCellSize > 0.0f) || !std::isfinite(length)) return 1;
    // The small subtraction stops rounding noise from adding a cell: a ratio of 3.00001 gives 3
    // cells, 3.5 gives 4. A zero length still gets one.
    return std::max(1, static_cast<int>(std::ceil(std::abs(length) / maxCellSize - 1e-4f)));
  };
  // Per face: its outward axis and the two along it, ordered so that cross(u, v) points
  // outward, which makes the cells' triangles front-facing.
  struct Face {
    int normal, u, v;
    float sign;
  };
  // Axes are 0 = x, 1 = y, 2 = z. The second entry, for example, has cross(z, y) = -x, matching
  // its sign of -1.
  constexpr Face kFaces[] = {{0, 1, 2, 1.0f},  {0, 2, 1, -1.0f}, {1, 2, 0, 1.0f},
                             {1, 0, 2, -1.0f}, {2, 0, 1, 1.0f},  {2, 1, 0, -1.0f}};
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  for (const Face& face : kFaces) {
    const int nu = cells(size[face.u]);
    const int nv = cells(size[face.v]);
    const int first = static_cast<int>(vertices.size());
    // Inclusive limits, because nu cells in a row need nu + 1 vertices.
    for (int j = 0; j <= nv; ++j) {
      for (int i = 0; i <= nu; ++i) {
        glm::vec3 p(0.0f);
        p[face.normal] = face.sign * size[face.normal] * 0.5f;
        p[face.u] = size[face.u] * (static_cast<float>(i) / static_cast<float>(nu) - 0.5f);
        p[face.v] = size[face.v] * (static_cast<float>(j) / static_cast<float>(nv) - 0.5f);
        vertices.push_back(p);
      }
    }
    for (int j = 0; j < nv; ++j) {
      for (int i = 0; i < nu; ++i) {
        // Each row holds nu + 1 vertices, so d lies one row beyond a, and c one beyond b. With
        // first = 0, nu = 2, j = 1 and i = 0, the corners a, b, c, d are 3, 4, 7, 6.
        const int a = first + j * (nu + 1) + i;
        const int b = a + 1;
        const int c = a + nu + 2;
        const int d = a + nu + 1;
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
      }
    }
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace tarn::engine
