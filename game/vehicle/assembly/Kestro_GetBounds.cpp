/*
 * Measures objects by the boxes of their renderers or meshes, inactive children included, to give
 * a centre, a largest extent or the biggest mesh. Null or empty input yields a fallback value
 * instead of failing.
 */
#include "game/vehicle/assembly/Kestro_GetBounds.h"

#include <algorithm>
#include <optional>

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace tarn {

namespace {

// The optional stays empty until the first renderer, because starting from a zero box would drag
// the origin in: renderers spanning x 2 to 4 and 6 to 8 combine to 2 to 8, not 0 to 8.
std::optional<engine::Bounds> CombinedBounds(const engine::GameObject* obj) {
  std::optional<engine::Bounds> combined;
  if (obj == nullptr) return combined;
  for (const engine::Renderer* r : obj->GetComponentsInChildren<engine::Renderer>(true)) {
    const engine::Bounds b = r->bounds();
    if (combined) {
      combined->Encapsulate(b);
    } else {
      combined = b;
    }
  }
  return combined;
}

float MaxComponent(const glm::vec3& v) { return std::max({v.x, v.y, v.z}); }

}  // namespace

glm::vec3 Kestro_GetBounds::GetBoundsCenter(const engine::GameObject* obj) {
  if (auto b = CombinedBounds(obj)) return b->center;
  return obj != nullptr ? obj->transform()->position() : glm::vec3(0.0f);
}

float Kestro_GetBounds::MaxBoundsExtent(const engine::GameObject* obj) {
  auto b = CombinedBounds(obj);
  return b ? MaxComponent(b->extents) : 0.0f;
}

// Applies only the filter's own local scale, not that of its parents.
float Kestro_GetBounds::MaxBoundsExtentSecond(const engine::MeshFilter* filter) {
  if (filter == nullptr || !filter->sharedMesh()) return 0.0f;
  return MaxComponent(filter->sharedMesh()->bounds().extents * filter->transform()->localScale());
}

engine::MeshFilter* Kestro_GetBounds::GetBiggestMesh(const engine::GameObject* obj) {
  if (obj == nullptr) return nullptr;
  engine::MeshFilter* biggest = nullptr;
  // Starting below zero lets a flat mesh of volume 0 win when nothing bigger exists; equal volumes
  // keep the first found.
  float biggestSize = -1.0f;
  for (engine::MeshFilter* f : obj->GetComponentsInChildren<engine::MeshFilter>(true)) {
    if (!f->sharedMesh()) continue;
    const glm::vec3 size = f->sharedMesh()->bounds().size();
    const float volume = size.x * size.y * size.z;
    if (volume > biggestSize) {
      biggest = f;
      biggestSize = volume;
    }
  }
  return biggest;
}

}  // namespace tarn
