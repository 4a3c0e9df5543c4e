#pragma once

#include <glm/glm.hpp>

namespace tarn::engine {
class GameObject;
class MeshFilter;
}  // namespace tarn::engine

namespace tarn {

// Measurements of a car's visual size from its renderers and meshes.
class Kestro_GetBounds {
 public:
  Kestro_GetBounds() = delete;

  // Centre of the combined bounds of every renderer under the object (the object's
  // position when it has none).
  static glm::vec3 GetBoundsCenter(const engine::GameObject* obj);
  // The largest half-size of those combined bounds (0 without renderers).
  static float MaxBoundsExtent(const engine::GameObject* obj);
  // The largest half-size of the mesh's bounds times the node's local scale.
  static float MaxBoundsExtentSecond(const engine::MeshFilter* filter);
  // The mesh component under the object whose mesh bounds are the largest.
  static engine::MeshFilter* GetBiggestMesh(const engine::GameObject* obj);
};

}  // namespace tarn
