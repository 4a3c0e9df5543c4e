#pragma once

// The grounds both car benchmarks drive on, for the engine's cars and for Bullet's
// raycast vehicle alike, so the two sides of a comparison see the same triangles: a
// gently rolling road of 2 m cells, where the engine's cache of the triangles under each
// wheel saves it most of Bullet's tree walks, and flat ground of coarse cells, where a
// ray finds its triangle at once and that saving is small, as on most of a real map.

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <memory>

#include "engine/render/Mesh.h"

namespace tarn::bench {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// The side of every ground unless a larger grid of cars needs more.
constexpr float kGroundSpan = 400.0f;

// A gently rolling road `span` metres square (400 m: 200 × 200 quads of two triangles each).
inline engine::MeshPtr RoadMesh(float span = kGroundSpan) {
  constexpr float kCell = 2.0f;
  const int cells = static_cast<int>(span / kCell);
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Road";
  const float origin = -0.5f * static_cast<float>(cells) * kCell;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      const float px = origin + static_cast<float>(x) * kCell, pz = origin + static_cast<float>(z) * kCell;
      mesh->vertices.emplace_back(px, 0.15f * std::sin(px / 13.0f) * std::cos(pz / 17.0f), pz);
    }
  auto at = [cells](int x, int z) { return z * (cells + 1) + x; };
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // Clockwise seen from above: the front faces up.
      mesh->triangles.insert(mesh->triangles.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->triangles.insert(mesh->triangles.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  return mesh;
}

// A flat square `span` metres wide of 20 m quads (400 m: 20 × 20), two triangles each, at height 0.
inline engine::MeshPtr FlatMesh(float span = kGroundSpan) {
  constexpr float kCell = 20.0f;
  const int cells = static_cast<int>(span / kCell);
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Flat";
  const float origin = -0.5f * static_cast<float>(cells) * kCell;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      mesh->vertices.emplace_back(origin + static_cast<float>(x) * kCell, 0.0f,
                                  origin + static_cast<float>(z) * kCell);
  auto at = [cells](int x, int z) { return z * (cells + 1) + x; };
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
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
inline std::unique_ptr<btTriangleMesh> RoadTriangles(float span = kGroundSpan) {
  return BulletTriangles(RoadMesh(span));
}
inline std::unique_ptr<btTriangleMesh> FlatTriangles(float span = kGroundSpan) {
  return BulletTriangles(FlatMesh(span));
}

// Car i's start on a grid of `columns` columns (and up to `capacity` / columns rows)
// centred on the road, `spacing` metres apart, `height` above it.
inline glm::vec3 CarStart(int i, float spacing, float height, int columns = 7, int capacity = 70) {
  const int rowCount = (capacity + columns - 1) / columns;  // whole rows: the grid's cells
  const int row = i / columns;
  const auto rows = static_cast<float>(rowCount);
  return {(static_cast<float>(i % columns) - 0.5f * static_cast<float>(columns - 1)) * spacing, height,
          (static_cast<float>(row) - 0.5f * (rows - 1.0f)) * spacing};
}

// The start grid of `cars` cars `spacing` metres apart and the ground it needs: up to 70
// cars, the 7 columns on the 400 m ground that every earlier figure drove; past that a
// square grid on a square ground as much larger as the grid is, plus room to circle.
struct CarGrid {
  int columns = 7;
  int capacity = 70;
  float span = kGroundSpan;
};
inline CarGrid GridFor(int cars, float spacing) {
  if (cars <= 70) return {};
  CarGrid grid;
  grid.columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cars))));
  grid.capacity = cars;
  const int rows = (cars + grid.columns - 1) / grid.columns;
  const float extent = static_cast<float>(std::max(grid.columns, rows) - 1) * spacing;
  // Whole 20 m cells (the flat ground's), with the margin the 70-car grid's ten rows have.
  const float margin = kGroundSpan - 9.0f * spacing;
  grid.span = 20.0f * std::ceil((extent + margin) / 20.0f);
  return grid;
}

}  // namespace tarn::bench
