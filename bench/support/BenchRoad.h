#pragma once

// The grounds both car benchmarks drive on, for the engine's cars and for Bullet's
// raycast vehicle alike, so the two sides of a comparison see the same triangles: a
// gently rolling road of 2 m cells, where the engine's cache of the triangles under each
// wheel saves it most of Bullet's tree walks, and flat ground of coarse cells, where a
// ray finds its triangle at once and that saving is small, as on most of a real map.

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <cmath>
#include <glm/glm.hpp>
#include <memory>

#include "engine/render/Mesh.h"

namespace tarn::bench {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// A gently rolling 400 m road: 200 × 200 quads of two triangles each.
inline engine::MeshPtr RoadMesh() {
  constexpr int kCells = 200;
  constexpr float kCell = 2.0f;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Road";
  const float origin = -0.5f * kCells * kCell;
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x) {
      const float px = origin + x * kCell, pz = origin + z * kCell;
      mesh->vertices.emplace_back(px, 0.15f * std::sin(px / 13.0f) * std::cos(pz / 17.0f), pz);
    }
  auto at = [](int x, int z) { return z * (kCells + 1) + x; };
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      // Clockwise seen from above: the front faces up.
      mesh->triangles.insert(mesh->triangles.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->triangles.insert(mesh->triangles.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  return mesh;
}

// A flat 400 m square of 20 × 20 quads (20 m cells), two triangles each, at height 0.
inline engine::MeshPtr FlatMesh() {
  constexpr int kCells = 20;
  constexpr float kCell = 20.0f;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Flat";
  const float origin = -0.5f * kCells * kCell;
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x)
      mesh->vertices.emplace_back(origin + static_cast<float>(x) * kCell, 0.0f,
                                  origin + static_cast<float>(z) * kCell);
  auto at = [](int x, int z) { return z * (kCells + 1) + x; };
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      mesh->triangles.insert(mesh->triangles.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->triangles.insert(mesh->triangles.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  return mesh;
}

// A mesh's triangles for Bullet.
inline std::unique_ptr<btTriangleMesh> BulletTriangles(const engine::MeshPtr& mesh) {
  auto triangles = std::make_unique<btTriangleMesh>();
  for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3)
    triangles->addTriangle(ToBt(mesh->vertices[mesh->triangles[t]]),
                           ToBt(mesh->vertices[mesh->triangles[t + 1]]),
                           ToBt(mesh->vertices[mesh->triangles[t + 2]]));
  return triangles;
}

// The same road as Bullet triangles.
inline std::unique_ptr<btTriangleMesh> RoadTriangles() { return BulletTriangles(RoadMesh()); }
inline std::unique_ptr<btTriangleMesh> FlatTriangles() { return BulletTriangles(FlatMesh()); }

// Car i's start on a grid of `columns` columns (and up to 70 / columns rows) centred on
// the road, `spacing` metres apart, `height` above it.
inline glm::vec3 CarStart(int i, float spacing, float height, int columns = 7) {
  const int rowCount = (70 + columns - 1) / columns;  // whole rows: the grid's cells
  const int row = i / columns;
  const auto rows = static_cast<float>(rowCount);
  return {(static_cast<float>(i % columns) - 0.5f * static_cast<float>(columns - 1)) * spacing, height,
          (static_cast<float>(row) - 0.5f * (rows - 1.0f)) * spacing};
}

}  // namespace tarn::bench
