/*
 * Computes a box at the object's position from its mesh bounds, keeping no state.
 */
#include "game/scene/world/GetRadius.h"

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace tarn {

engine::Bounds GetRadius::EditorBox() const {
  const engine::Transform* t = transform();
  const engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (filter == nullptr || filter->sharedMesh() == nullptr)
    return engine::Bounds(t->position(), glm::vec3(0.0f));
  // Multiplied axis by axis: a size of (2, 1, 1) at local scale (3, 1, 1) gives (6, 1, 1).
  return engine::Bounds(t->position(), filter->sharedMesh()->bounds().size() * t->localScale());
}

}  // namespace tarn
