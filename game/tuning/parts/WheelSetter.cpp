/*
 * Applies tyre size and width to one wheel model and measures the radius that results. The
 * diameter and the width act on separate nodes, so neither overwrites the other's scale.
 */
#include "game/tuning/parts/WheelSetter.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace tarn {

void WheelSetter::UpdateDiameter(const engine::MeshPtr& mesh, float scale) {
  if (engine::MeshFilter* filter = _meshFilter.Get()) filter->SetSharedMesh(mesh);
  if (engine::Transform* slot = _rimsSlot.Get()) slot->SetLocalScale({1.0F, scale, scale});
}

void WheelSetter::UpdateWidth(float value) {
  _width = value;
  if (engine::Transform* poser = _scalePoser.Get()) poser->SetLocalScale({value, 1.0F, 1.0F});
}

float WheelSetter::CalculateRadius() const {
  const engine::MeshFilter* filter = _meshFilter.Get();
  if (filter == nullptr || !filter->sharedMesh()) return 0.0F;
  // With half-extents (0.12, 0.3, 0.3) and a model scale of (1, 1.1, 1.1), the default X and Y
  // axes give max(0.12, 0.33) = 0.33. Scales above this node, such as the poser's width, are left
  // out.
  glm::vec3 e = filter->sharedMesh()->bounds().extents * transform()->localScale();
  const engine::Transform* self = transform();
  const engine::Transform* node = filter->transform();
  if (node != self && node->IsChildOf(self)) {
    for (; node != nullptr && node != self; node = node->parent()) e *= node->localScale();
  }
  // A mirrored node flips the sign, not the size.
  e = glm::abs(e);
  float radius = 0.0F;
  if ((_radiusAxis & X) != 0) radius = std::max(radius, e.x);
  if ((_radiusAxis & Y) != 0) radius = std::max(radius, e.y);
  if ((_radiusAxis & Z) != 0) radius = std::max(radius, e.z);
  return radius;
}

void WheelSetter::OnWheelPivotCreated() {
  engine::Transform* poser = _scalePoser.Get();
  if (poser == nullptr) return;
  // Read before any reparenting: afterwards the model's parent is the poser. The poser must also
  // leave the model before the model can go under it.
  engine::Transform* pivot = transform()->parent();
  // The poser sits on the pivot itself, so the width stretches the wheel about the hub.
  poser->SetParent(pivot, false);
  poser->SetLocalPosition(glm::vec3(0.0F));
  poser->SetLocalRotation(glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
  poser->SetLocalScale(glm::vec3(1.0F));
  transform()->SetParent(poser, true);
  // Puts back the kept width, which the reset to unit scale has just wiped.
  UpdateWidth(_width);
}

}  // namespace tarn
